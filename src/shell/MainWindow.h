// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TfmMain, the main window: the tool bar and menus that open every other window, the two main buttons,
// the three centre panels, the tray icon. It stays thin: the run, the result display and the connection
// monitor hold the logic and tell the window what to show.

#include <QMainWindow>
#include <QPixmap>

#include <array>
#include <exception>
#include <memory>

class AnalysisRun;
class ConnectionLog;
class ConnectionMonitor;
class QAction;
class QLabel;
class QMenu;
class QPainter;
class ResultDisplay;
class TTrayIcon;

namespace Ui {
class TfmMain;
}

namespace MainWindow {

// The caption a second start looks for: the product name and one blank.
inline constexpr char Caption[] = "Quorizer ";
// The tray icon's tip, without the blank.
inline constexpr char TrayTip[] = "Quorizer";
inline constexpr int ClientWidth = 365;
inline constexpr int ClientHeight = 422;

} // namespace MainWindow

// The run, the result display and the connection monitor reach the window through its view
// operations below.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate: reads the settings, creates the dial-up components, loads the groups and sites files,
    // shows the instructions and starts the connection monitor.
    // The window of the program's connection log.
    explicit TfmMain(ConnectionLog& log, QWidget* parent = nullptr);
    // FormDestroy: writes the settings, then frees the dial-up components.
    ~TfmMain() override;

    // 1 download progress, 2 result, anything else the instructions.
    void ShowPanel(int kind);

    // Commands.
    void btnAnalyseClick();
    void btnReportClick();
    void btnConfigureClick();
    void btnTweakClick();
    void btnAboutClick();
    void btnHelpClick();
    void btnDisconnectClick();
    void itemExitClick();
    void itemQuorizerWebClick();
    void lblMailClick();

    // Tray and visibility.
    void HideMainWindow();
    void RestoreMainWindow();
    void AppMinimize();
    void trayiconDblClick();
    void itemShowClick();

    // Other windows open web addresses through the main window's.
    void OpenURL(const QString& address);

    // The logic behind the window, the tray icon and its menu.
    AnalysisRun& run() { return *m_run; }
    ConnectionLog& connectionLog() { return m_log; }
    ResultDisplay& display() { return *m_display; }
    ConnectionMonitor& monitor() { return *m_monitor; }
    TTrayIcon& trayicon() { return *m_trayicon; }
    QMenu& popTray() { return *m_popTray; }
    QAction& itemShow() { return *m_itemShow; }
    QAction& itemTrayExit() { return *m_itemTrayExit; }

    // What the run shows (AnalysisRunView).
    void SetAnalyseEnabled(bool enabled);
    void SetReportEnabled(bool enabled);
    void DownloadProgressChanged(int percent, int barWidth, const QString& caption);
    void ProcessPendingMessages();
    bool AskForSites(const QString& text, const QString& title);
    void OpenConfiguration();
    void ShowRunFailure(const QString& text, const QString& title);
    void ShowLogError(const std::exception& error);
    // The result panel's hint: its tooltip, and read out with the result.
    void SetResultHint(const QString& text);
    // The result has settled: its percent, advice and hint go to screen readers, and the focus to Quorize.
    void AnnounceResult(int percent);
    // "95.7 Mbit/s of 100 Mbit/s": what the last run's line carried beside its connect speed, drawn at the
    // result bar's end once the result has settled; empty before.
    QString RateText() const;

    // What the result display shows (ResultDisplayView).
    void ShowDownloadPicture(int index);
    void ResultBarChanged(int width);
    void SetPerformanceCaption(const QString& text);
    void ShowPerformancePicture(int index);
    void SetAdvice(const QString& text);

    // What the connection monitor asks (ConnectionMonitorView).
    bool ConfirmDisconnect(const QString& text);
    void ShowMonitorError(const std::exception& error);

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    // KeepSettings, its error shown; everySecond: for the monitor's detections, shown once a session.
    void keepSettings(bool everySecond = false);
    void setUpControls();
    void setUpTray();
    void connectCommands();
    void pbDownloadPaint(QPainter& painter);
    void pbPerformancePaint(QPainter& painter);
    void setCaption(QLabel* label, const QString& text);
    void applyTextColours();
    template <class Window> void showModal();
    const QPixmap& smile(int index);

    struct Views;

    // The program's connection log, which the report window loads while it is open.
    ConnectionLog& m_log;
    std::unique_ptr<Ui::TfmMain> ui;
    std::unique_ptr<Views> m_views;
    std::unique_ptr<ResultDisplay> m_display;
    std::unique_ptr<AnalysisRun> m_run;
    std::unique_ptr<ConnectionMonitor> m_monitor;
    std::unique_ptr<QMenu> m_popTray;
    QAction* m_itemShow = nullptr;
    QAction* m_itemTrayExit = nullptr;
    std::unique_ptr<TTrayIcon> m_trayicon;

    std::array<QPixmap, 6> imglstSmile;
    int DownloadBarWidth = 0;
    int ResultBarWidth = 0;
    QString m_resultHint;
    // "95.7 Mbit/s of 100 Mbit/s" on the result bar once a result shows; empty before.
    QString m_rateText;
    bool m_applyingColours = false;
    bool m_keepFailureShown = false;
};
