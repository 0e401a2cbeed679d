// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TfmReport: the connection log as a sortable list with the download site of the row drawn last, the
// tips and the remembered placement. The opener creates one, exec()s it and frees it; while it is open
// it holds the whole log in the ConnectionLog it was given and releases it when it closes.

#include "data/Placement.h"
#include "data/SiteTable.h"

#include <QDialog>
#include <QString>
#include <QtGlobal>

#include <memory>

class QPainter;
class QRect;
class ChartPage;
class ConnectionLog;
class LogListModel;
class TConnectLog;

namespace Ui {
class TfmReport;
}

// Where a report window is placed: its placement file and the screens it fits on.
struct ReportPlacement {
    QString file;                         // empty: WindowPlacement::PlacementFileName()
    const ScreenAreas* screens = nullptr; // none: the desktop's
};

class TfmReport : public QDialog {
    Q_OBJECT
public:
    // The window of the given log (loaded when it opens, released when it closes), placed as given.
    TfmReport(QWidget* owner, ConnectionLog& log, const ReportPlacement& placement = {});
    ~TfmReport() override;

    // The form's own caption and bounds (outer size, as the placement file stores them).
    static constexpr char Caption[] = "Quorizer Report";
    static constexpr PlacementBounds FormBounds{246, 128, 730, 559};

    // Rebuilds the rows from the records and selects the first one.
    void SortListBox();
    // Draws row `index` into rect and shows its site in the detail panel.
    void lstLogDrawItem(QPainter* painter, int index, const QRect& rect, bool selected);
    // Sorts by the clicked column (0 .. 8) and reports the milliseconds in the caption.
    void HeaderControl1SectionClick(int section);
    // Removes the selected record (Delete key in the list and Edit, Delete).
    void DeleteSelected();
    void itemDeleteClick();
    // On the chart page: asks, then removes the lines of the chosen point's run; nothing without one.
    void chartDeleteClick();
    // Asks, then removes every record and deletes the log file.
    void itemClearLogClick();
    // The list received the input focus.
    void lstLogEnter();
    void itemCloseClick();
    // Writes the log as CSV, or on the chart page the chart as PNG or SVG, to a file the user names.
    void itemExportClick();
    // A point of the chart was clicked: the list selects its line.
    void chartRecordClick(const TConnectLog* record);
    void itemAboutClick();
    void itemHelp1Click();

    void ShowTip(int index);
    void StepTip(bool forward);
    void btnNextClick();
    void btnPreviousClick();

    // A copy of the site whose Id equals siteId; the table's first site when none does.
    static SiteRecord SiteDetails(const QByteArray& siteId);
    // Tip 0 .. 3.
    static QString TipText(int index);

    bool logChanged() const { return LogChanged; }
    // The status line's text; empty when it is hidden.
    QString statusText() const;
    QString logFileName() const { return LogFileName; }
    int tipIndex() const { return TipIndex; }

    // FormClose runs once, whichever way the window closes.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void BuildHeading();
    void RestorePlacement();
    // The status line under the detail panel: the damaged lines of the log, when there are any.
    void ShowStatus();
    void SettleFrame(bool firstPaint);
    void ShowDetails(int index);
    void lstLogSelectionChanged();
    void lstLogPainted();

    std::unique_ptr<Ui::TfmReport> ui;
    ConnectionLog& m_log;
    LogListModel* m_model = nullptr;
    ChartPage* m_chart = nullptr;
    WindowPlacement m_placement;
    const ScreenAreas* m_screens;

    bool LogChanged = false;
    QString LogFileName;
    quint8 TipIndex = 0;

    bool m_closed = false;
    // The restored frame position and outer size, made good once the frame's size is known.
    QPoint m_framePosition;
    QSize m_outerSize;
    bool m_frameSettled = false;
    bool m_firstPaintSeen = false;
    // A row whose selection changed is drawn last, as when the list redraws it on a click.
    int m_freshSelection = -1;
    bool m_freshSelectionDrawn = false;
};
