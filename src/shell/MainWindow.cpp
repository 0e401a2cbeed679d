// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/AnalysisRun.h"
#include "measure/ConnectionMonitor.h"
#include "measure/ResultDisplay.h"
#include "measure/SpeedQuestion.h"

#include "shell/MainWindow.h"

#include "config/ConfigureDialog.h"
#include "config/TweakDialog.h"
#include "data/GroupList.h"
#include "data/Maker.h"
#include "data/Settings.h"
#include "data/SiteTable.h"
#include "log/ConnLog.h"
#include "look/About.h"
#include "look/Contrast.h"
#include "look/Fonts.h"
#include "look/Links.h"
#include "look/Pictures.h"
#include "look/QuickHelp.h"
#include "platform/Errors.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/TrayIcon.h"
#include "report/ReportWindow.h"
#include "ui_MainWindow.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

const QColor ClBlue(0, 0, 255);
const QColor ClGreen(0, 128, 0);
const QColor ClLime(0, 255, 0);

// What the pictures of imglstSmile show, for screen readers.
QString smileDescription(int index) {
    static const char* const shown[] = {
        QT_TRANSLATE_NOOP("TfmMain", "The smiley downloading"),
        QT_TRANSLATE_NOOP("TfmMain", "The smiley downloading"),
        QT_TRANSLATE_NOOP("TfmMain", "The smiley in the rain: a very poor result"),
        QT_TRANSLATE_NOOP("TfmMain", "The smiley holding out a hand so-so: a reasonable result"),
        QT_TRANSLATE_NOOP("TfmMain", "The smiley with a thumb up: a fairly good result"),
        QT_TRANSLATE_NOOP("TfmMain", "The smiley with both arms up: a very good result"),
    };
    return index >= 0 && index < int(std::size(shown)) ? QCoreApplication::translate("TfmMain", shown[index])
                                                       : QString();
}

// A label that sizes itself to its text, with the pixel that simulated bold adds on the right.
void fitToText(QLabel* label) {
    label->adjustSize();
    label->resize(label->width() + 1, label->height());
}

} // namespace

// The window as the run, the result display and the monitor see it.
struct TfmMain::Views : AnalysisRunView, ResultDisplayView, ConnectionMonitorView {
    explicit Views(TfmMain& window)
        : w(window) {}
    TfmMain& w;

    void ShowPanel(int kind) override { w.ShowPanel(kind); }
    void SetAnalyseEnabled(bool enabled) override { w.SetAnalyseEnabled(enabled); }
    void SetReportEnabled(bool enabled) override { w.SetReportEnabled(enabled); }
    void DownloadProgressChanged(int percent, int barWidth, const QString& caption) override {
        w.DownloadProgressChanged(percent, barWidth, caption);
    }
    void ProcessPendingMessages() override { w.ProcessPendingMessages(); }
    bool AskForSites(const QString& text, const QString& title) override {
        return w.AskForSites(text, title);
    }
    void OpenConfiguration() override { w.OpenConfiguration(); }
    void ShowRunFailure(const QString& text, const QString& title) override { w.ShowRunFailure(text, title); }
    void ShowLogError(const std::exception& error) override { w.ShowLogError(error); }
    void SetResultHint(const QString& text) override { w.SetResultHint(text); }

    void ShowDownloadPicture(int index) override { w.ShowDownloadPicture(index); }
    void ResultBarChanged(int width) override { w.ResultBarChanged(width); }
    void SetPerformanceCaption(const QString& text) override { w.SetPerformanceCaption(text); }
    void ShowPerformancePicture(int index) override { w.ShowPerformancePicture(index); }
    void SetAdvice(const QString& text) override { w.SetAdvice(text); }

    bool ConfirmDisconnect(const QString& text) override { return w.ConfirmDisconnect(text); }
    void ShowMonitorError(const std::exception& error) override { w.ShowMonitorError(error); }
};

TfmMain::TfmMain(ConnectionLog& log, QWidget* parent)
    : QMainWindow(parent)
    , m_log(log)
    , ui(std::make_unique<Ui::TfmMain>())
    , m_views(std::make_unique<Views>(*this)) {
    Fonts::RegisterFonts();
    // The menu belongs inside the window, whose client area it does not count in, as on Windows; a
    // desktop's global menu bar would take it out.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // Tahoma for every control that names no other font. Given before the controls exist, they take
    // it as they are made instead of each being told of a change afterwards.
    Fonts::Apply(this, Fonts::Tahoma, 11);
    ui->setupUi(this);
    setUpControls();

    m_display = std::make_unique<ResultDisplay>(*m_views);
    m_run = std::make_unique<AnalysisRun>(*m_views, *m_display);
    m_run->setJournalSource(QStringLiteral("window"));
    m_monitor = std::make_unique<ConnectionMonitor>(*m_views);
    setUpTray();
    connectCommands();
    // After a run on a line faster than its connect speed, offer the listed speed the line delivered.
    auto* speedQuestion = new SpeedQuestionAfterRun(
        *m_run, *m_display,
        [this](const QString& text) {
            return Dialogs::MessageDlg(this, text, Dialogs::MsgKind::Confirmation,
                                       Dialogs::MsgButtons::YesNo) == Dialogs::MsgResult::Yes;
        },
        this);
    connect(speedQuestion, &SpeedQuestionAfterRun::answered, this, [this](bool yes, qint64) {
        if (yes) {
            keepSettings();
        }
    });
    // A connect speed that the monitor detects anew is kept as it changes.
    connect(m_monitor.get(), &ConnectionMonitor::connectSpeedDetected, this, [this] { keepSettings(true); });

    FormCreate();
}

TfmMain::~TfmMain() {
    FormDestroy();
    // The logic goes before the views it talks to.
    m_run.reset();
    m_display.reset();
}

void TfmMain::setUpControls() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(Pictures::ProgramIcon());

    // The client area is fixed; the menu bar adds its own height above it.
    ui->ClientArea->setFixedSize(MainWindow::ClientWidth, MainWindow::ClientHeight);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Fonts::Apply(ui->lblQuorizer, Fonts::SmallFonts, 9, true);
    Fonts::Apply(ui->lblTicks, Fonts::SmallFonts, 9);
    Fonts::Apply(ui->Label1, Fonts::SmallFonts, 9);
    for (QWidget* bold : std::initializer_list<QWidget*>{ui->lblQuorBold, ui->lblSmile, ui->btnAnalyse,
                                                         ui->lblDowntest, ui->lblFilePc, ui->lblPerPc}) {
        Fonts::Apply(bold, Fonts::MsSansSerif, 11, true);
    }
    Fonts::Apply(ui->lblMail, Fonts::Tahoma, 13, true);
    applyTextColours();
    ui->lblMail->setText(QString::fromLatin1(Maker::IdeasAddress));

    // Labels draw their text from the top, as the classic ones do; most size themselves to it.
    const QList<QLabel*> fixedSize{ui->lblQuorizer, ui->lblThanks, ui->lblInfo2, ui->lblDownloading,
                                   ui->lblAdvice,   ui->imgRAS,    ui->Image1,   ui->imgSmileDownload,
                                   ui->imgPerf,     ui->lblTicks,  ui->Label1};
    for (QLabel* label : ui->ClientArea->findChildren<QLabel*>()) {
        if (label != ui->lblQuorizer) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        if (!fixedSize.contains(label)) {
            fitToText(label);
        }
    }

    for (QWidget* bar : {ui->pnlBar, ui->pnlBarPerf}) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, Qt::black);
        bar->setPalette(palette);
    }
    ui->pbDownload->OnPaint = [this](QPainter& painter) {
        pbDownloadPaint(painter);
    };
    ui->pbPerformance->OnPaint = [this](QPainter& painter) {
        pbPerformancePaint(painter);
    };

    // The pictures of the download and result panels are drawn when those panels first show.
    ui->imgRAS->setPixmap(Pictures::Picture(Pictures::Ras, QSize(54, 43)));
    ui->Image1->setPixmap(Pictures::Picture(Pictures::Instructions, QSize(79, 93)));

    const std::pair<QToolButton*, int> toolImages[] = {
        {ui->btnWeb, 7},      {ui->btnHome, 22},  {ui->btnDisconnect, 16}, {ui->btnConfigure, 8},
        {ui->btnReport1, 13}, {ui->btnAbout, 18}, {ui->btnHelp, 5}};
    for (const auto& [tool, index] : toolImages) {
        tool->setIconSize(Pictures::ToolbarImageSize);
        tool->setIcon(QIcon(Pictures::ToolbarImage(index)));
        // A picture alone says nothing to a screen reader: the button is called by its hint.
        tool->setAccessibleName(tool->toolTip());
    }
    ui->toolBarButtons->setAccessibleName(tr("Tool bar"));
    ui->imgRAS->setAccessibleName(tr("The Quorizer dial at full speed"));
    ui->Image1->setAccessibleName(tr("The smiley riding the globe round the web"));
    ui->imgSmileDownload->setAccessibleName(smileDescription(0));
    ui->imgPerf->setAccessibleName(smileDescription(0));
    ui->pbDownload->setAccessibleName(tr("Download progress"));
    ui->pbPerformance->setAccessibleName(tr("Connection performance"));
    ui->lblTicks->setAccessibleName(tr("Scale from 0 to 100 percent"));
    ui->Label1->setAccessibleName(tr("Scale from 0 to 100 percent"));
    // Disconnect from the menu can be used exactly when the tool button can.
    ui->btnDisconnect->installEventFilter(this);
    ui->itemDisconnect->setEnabled(ui->btnDisconnect->isEnabled());

    // The File menu's separator.
    for (QAction* action : ui->menuFile->actions()) {
        if (action->isSeparator()) {
            action->setObjectName(QStringLiteral("N1"));
        }
    }

    // Mouse moves without a button reach only widgets that track them.
    ui->lblMail->setMouseTracking(true);
    ui->lblMail->installEventFilter(this);
    ui->ClientArea->setMouseTracking(true);
    ui->ClientArea->installEventFilter(this);

    // Opens centred on the screen.
    if (QScreen* screen = this->screen()) {
        const QSize size = sizeHint();
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void TfmMain::setUpTray() {
    m_popTray = std::make_unique<QMenu>();
    m_popTray->setObjectName(QStringLiteral("popTray"));
    m_itemShow = m_popTray->addAction(tr("&Show Quorizer"));
    m_itemShow->setObjectName(QStringLiteral("itemShow"));
    QFont bold = m_itemShow->font();
    bold.setBold(true);
    m_itemShow->setFont(bold);
    m_popTray->setDefaultAction(m_itemShow);
    m_popTray->addSeparator()->setObjectName(QStringLiteral("itemBreak"));
    m_itemTrayExit = m_popTray->addAction(tr("E&xit Quorizer"));
    m_itemTrayExit->setObjectName(QStringLiteral("itemTrayExit"));

    m_trayicon = std::make_unique<TTrayIcon>();
    m_trayicon->SetIcon(Pictures::TrayIcon());
    m_trayicon->SetPopupMenu(m_popTray.get());
    m_trayicon->SetActive(true);
}

void TfmMain::connectCommands() {
    connect(ui->btnAnalyse, &QPushButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmMain::btnAnalyseClick));
    connect(ui->btnReport, &QPushButton::clicked, this, Dialogs::GuardedSlot(this, &TfmMain::btnReportClick));
    connect(ui->btnReport1, &QToolButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmMain::btnReportClick));
    connect(ui->btnTweak, &QPushButton::clicked, this, Dialogs::GuardedSlot(this, &TfmMain::btnTweakClick));
    connect(ui->btnClose, &QPushButton::clicked, this, Dialogs::GuardedSlot(this, &TfmMain::itemExitClick));
    connect(ui->btnWeb, &QToolButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmMain::itemQuorizerWebClick));
    connect(ui->btnHome, &QToolButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmMain::itemQuorizerWebClick));
    connect(ui->btnDisconnect, &QToolButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmMain::btnDisconnectClick));
    connect(ui->btnConfigure, &QToolButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmMain::btnConfigureClick));
    connect(ui->btnAbout, &QToolButton::clicked, this, Dialogs::GuardedSlot(this, &TfmMain::btnAboutClick));
    connect(ui->btnHelp, &QToolButton::clicked, this, Dialogs::GuardedSlot(this, &TfmMain::btnHelpClick));
    connect(ui->itemConfigure, &QAction::triggered, this,
            Dialogs::GuardedSlot(this, &TfmMain::btnConfigureClick));
    connect(ui->itemDisconnect, &QAction::triggered, this,
            Dialogs::GuardedSlot(this, &TfmMain::btnDisconnectClick));
    connect(ui->itemQuorizerWeb, &QAction::triggered, this,
            Dialogs::GuardedSlot(this, &TfmMain::itemQuorizerWebClick));
    connect(ui->itemExit, &QAction::triggered, this, Dialogs::GuardedSlot(this, &TfmMain::itemExitClick));
    connect(ui->itemAbout, &QAction::triggered, this, Dialogs::GuardedSlot(this, &TfmMain::btnAboutClick));
    connect(ui->itemQuickHelp, &QAction::triggered, this, Dialogs::GuardedSlot(this, &TfmMain::btnHelpClick));
    connect(m_itemShow, &QAction::triggered, this, Dialogs::GuardedSlot(this, &TfmMain::itemShowClick));
    connect(m_itemTrayExit, &QAction::triggered, this, Dialogs::GuardedSlot(this, &TfmMain::itemExitClick));
    connect(m_trayicon.get(), &TTrayIcon::OnDblClick, this,
            Dialogs::GuardedSlot(this, &TfmMain::trayiconDblClick));
    connect(m_display.get(), &ResultDisplay::finalResultShown, this,
            Dialogs::GuardedSlot(this, &TfmMain::AnnounceResult));
}

void TfmMain::applyTextColours() {
    // The fixed colours where they read, a lighter shade of them on a dark theme. The labels stand on the
    // window's own background, which on a theme change the window learns of before its labels do.
    const QColor background = palette().color(QPalette::Window);
    Contrast::SetTextColor(ui->lblMail, ClBlue, background);
    Contrast::SetTextColor(ui->lblDowntest, ClBlue, background);
    Contrast::SetTextColor(ui->lblFilePc, ClBlue, background);
    Contrast::SetTextColor(ui->lblPerPc, ClGreen, background);
}

void TfmMain::AnnounceResult(int) {
    // What the line carried beside what it is sold as: "95.7 Mbit/s of 100 Mbit/s".
    const double rate = m_run->measuredRate();
    m_rateText = rate > 0 && Settings.ConnectSpeed > 0
                     ? tr("%1 of %2")
                           .arg(SpeedQuestion::FormatRate(rate),
                                SpeedQuestion::FormatRate(static_cast<double>(Settings.ConnectSpeed)))
                     : QString();
    ui->pbPerformance->update();
    // The result goes where the focus goes: onto the Quorize button, which the user presses next, with
    // the focus frame showing as after a Tab.
    QString result = ui->lblPerPc->text() + QStringLiteral(". ");
    if (!m_rateText.isEmpty())
        result += m_rateText + QStringLiteral(". ");
    result += ui->lblAdvice->text().trimmed();
    if (!m_resultHint.isEmpty()) {
        result += u' ' + m_resultHint;
    }
    ui->lblPerPc->setAccessibleDescription(result);
    ui->btnAnalyse->setAccessibleDescription(result);
    if (ui->btnAnalyse->isEnabled()) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        ui->btnAnalyse->setFocus(Qt::OtherFocusReason);
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(ui->lblPerPc, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
        QAccessibleEvent alert(ui->pnlPerformance, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void TfmMain::FormCreate() {
    // The minimise event reaches AppMinimize through changeEvent.
    setWindowTitle(QString::fromLatin1(MainWindow::Caption));

    // A missing or mistyped value stops the reading with an error: it is shown once, and the program
    // goes on with what was read and the defaults for the rest.
    try {
        LoadSettings();
    } catch (const EQuorizerError& error) {
        Dialogs::ShowException(error);
    }

    // The dial-up components connect to the system bus, which blocks until the bus answers. The
    // monitor's first tick comes a second later, so they are made once the window is up; components
    // given already (on another bus) are kept.
    QTimer::singleShot(0, this, [this] {
        if (m_monitor && m_monitor->connections() == nullptr) {
            m_monitor->CreateComponents();
        }
    });
    Links::LoadHandPointer();

    // A groups or sites file that cannot be read is reported; the window comes up all the same.
    try {
        m_run->groups().LoadGroups(GroupDefault::Start);
    } catch (const EQuorizerError& error) {
        Dialogs::ShowException(error);
    }
    try {
        LoadSites();
    } catch (const EQuorizerError& error) {
        Dialogs::ShowException(error);
    }

    ui->pbDownload->setGeometry(ui->pnlBar->contentsRect());
    ui->pbPerformance->setGeometry(ui->pnlBarPerf->contentsRect());
    m_run->setDownloadBoxWidth(ui->pbDownload->width());
    m_display->setPerformanceBoxWidth(ui->pbPerformance->width());

    ShowPanel(0);
    m_monitor->Start();
    m_trayicon->SetToolTip(QString::fromLatin1(MainWindow::TrayTip));

    ui->btnAnalyse->setFocus();
}

void TfmMain::keepSettings(bool everySecond) {
    try {
        KeepSettings();
    } catch (const EQuorizerError& error) {
        // Said once for the monitor's ticks, which would otherwise repeat it every second.
        if (!everySecond || !m_keepFailureShown) {
            m_keepFailureShown = everySecond;
            Dialogs::ShowException(error);
        }
    }
}

void TfmMain::FormDestroy() {
    // The settings are written before the dial-up components go, so an error there cannot lose them.
    try {
        SaveSettings();
    } catch (const EQuorizerError& error) {
        Dialogs::ShowException(error);
    }
    m_monitor.reset();
}

void TfmMain::ShowPanel(int kind) {
    // The figure of the window's design, until the first animation frame.
    if (kind == 1 && ui->imgSmileDownload->pixmap().isNull()) {
        ui->imgSmileDownload->setPixmap(smile(0));
    } else if (kind == 2 && ui->imgPerf->pixmap().isNull()) {
        ui->imgPerf->setPixmap(smile(0));
    }
    ui->pnlDownload->setVisible(kind == 1);
    ui->pnlPerformance->setVisible(kind == 2);
    ui->pnlInstructions->setVisible(kind != 1 && kind != 2);
}

template <class Window> void TfmMain::showModal() {
    auto* window = new Window(this);
    window->exec();
    window->deleteLater();
}

void TfmMain::btnAnalyseClick() {
    m_run->btnAnalyseClick();
}

void TfmMain::btnReportClick() {
    auto* window = new TfmReport(this, m_log);
    window->exec();
    window->deleteLater();
}

void TfmMain::btnConfigureClick() {
    showModal<TfmConfigure>();
}

void TfmMain::btnTweakClick() {
    showModal<TfmTweak>();
}

void TfmMain::btnAboutClick() {
    showModal<TfmAbout>();
}

void TfmMain::btnHelpClick() {
    showModal<TfmQuickHelp>();
}

void TfmMain::btnDisconnectClick() {
    m_monitor->btnDisconnectClick();
}

void TfmMain::itemExitClick() {
    // exit() rather than quit(): quit() would first try to close the windows, and the main window
    // refuses to close.
    QCoreApplication::exit(0);
}

void TfmMain::itemQuorizerWebClick() {
    OpenURL(QString::fromLatin1(Maker::HomePageUrl));
}

void TfmMain::OpenURL(const QString& address) {
    Links::OpenURL(this, address);
}

void TfmMain::lblMailClick() {
    Links::SendMailTo(ui->lblMail->text());
}

void TfmMain::HideMainWindow() {
    // Without the icon in a notification area right now there would be no way back: an ordinary
    // minimise instead.
    if (m_trayicon->Shown()) {
        hide();
    } else if (!isMinimized()) {
        showMinimized();
    }
}

void TfmMain::RestoreMainWindow() {
    TApplication::ShowRestored(this);
    // The last active window comes to the front, a modal one too: otherwise it would stay out of
    // reach and block the main window.
    TApplication::BringToForeground(this);
}

void TfmMain::AppMinimize() {
    HideMainWindow();
}

void TfmMain::trayiconDblClick() {
    RestoreMainWindow();
}

void TfmMain::itemShowClick() {
    RestoreMainWindow();
}

void TfmMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    HideMainWindow();
}

void TfmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applyingColours) {
        // A theme switched while the program runs (the labels' own palettes do not follow by themselves).
        m_applyingColours = true;
        applyTextColours();
        m_applyingColours = false;
    }
    if (event->type() == QEvent::WindowStateChange && isMinimized() &&
        !(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized)) {
        // Hidden once the state change has been handled, not from inside it.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) {
                AppMinimize();
            }
        });
    }
}

void TfmMain::keyPressEvent(QKeyEvent* event) {
    // "&Close" is the window's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        ui->btnClose->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->btnDisconnect && event->type() == QEvent::EnabledChange) {
        ui->itemDisconnect->setEnabled(ui->btnDisconnect->isEnabled());
    } else if (watched == ui->lblMail) {
        if (event->type() == QEvent::MouseMove) {
            Links::SetProgramPointer(Links::ProgramPointer::Hand); // lblMailMouseMove
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                ui->lblMail->rect().contains(mouse->position().toPoint())) {
                lblMailClick();
                return true;
            }
        }
    } else if (watched == ui->ClientArea && event->type() == QEvent::MouseMove) {
        // FormMouseMove: the window's own surface, not one of its controls.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (ui->ClientArea->childAt(mouse->position().toPoint()) == nullptr) {
            Links::SetProgramPointer(Links::ProgramPointer::Default);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::pbDownloadPaint(QPainter& painter) {
    const QRect box = ui->pbDownload->rect();
    const int width = std::clamp(DownloadBarWidth, 0, box.width());
    painter.fillRect(QRect(0, 0, width, box.height()), ClBlue);
    painter.fillRect(QRect(width, 0, box.width() - width, box.height()), Qt::black);
}

void TfmMain::pbPerformancePaint(QPainter& painter) {
    const QRect box = ui->pbPerformance->rect();
    const int width = std::clamp(ResultBarWidth, 0, box.width());
    painter.fillRect(QRect(0, 0, width, box.height()), ClLime);
    painter.fillRect(QRect(width, 0, box.width() - width, box.height()), Qt::black);
    if (m_rateText.isEmpty())
        return;
    // The rate and the plan in the bar's lower right corner, below its middle where the bar's width is
    // read: black over the lime, white over the black.
    const QRect text = box.adjusted(4, box.height() / 2 + 2, -4, -2);
    for (const auto& [part, colour] :
         {std::pair{QRect(0, 0, width, box.height()), QColor(Qt::black)},
          std::pair{QRect(width, 0, box.width() - width, box.height()), QColor(Qt::white)}}) {
        painter.save();
        painter.setClipRect(part);
        painter.setPen(colour);
        painter.drawText(text, Qt::AlignRight | Qt::AlignBottom, m_rateText);
        painter.restore();
    }
}

QString TfmMain::RateText() const {
    return m_rateText;
}

void TfmMain::setCaption(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
        fitToText(label);
    }
}

void TfmMain::SetAnalyseEnabled(bool enabled) {
    ui->btnAnalyse->setEnabled(enabled);
}

void TfmMain::SetReportEnabled(bool enabled) {
    ui->btnReport->setEnabled(enabled);
}

void TfmMain::DownloadProgressChanged(int, int barWidth, const QString& caption) {
    // Painted only when its pixels change: a chunk that moves no pixel costs nothing here.
    const int box = ui->pbDownload->width();
    if (std::clamp(barWidth, 0, box) != std::clamp(DownloadBarWidth, 0, box)) {
        DownloadBarWidth = barWidth;
        ui->pbDownload->repaint();
    } else {
        DownloadBarWidth = barWidth;
    }
    setCaption(ui->lblFilePc, caption);
}

void TfmMain::ProcessPendingMessages() {
    QCoreApplication::processEvents();
}

bool TfmMain::AskForSites(const QString& text, const QString& title) {
    return Dialogs::MessageDlg(this, title, text, Dialogs::MsgKind::Information,
                               Dialogs::MsgButtons::OKCancel) == Dialogs::MsgResult::OK;
}

void TfmMain::OpenConfiguration() {
    btnConfigureClick();
}

void TfmMain::ShowRunFailure(const QString& text, const QString& title) {
    Dialogs::MessageDlg(this, title, text, Dialogs::MsgKind::Information, Dialogs::MsgButtons::OK);
}

void TfmMain::ShowLogError(const std::exception& error) {
    Dialogs::ShowException(error);
}

const QPixmap& TfmMain::smile(int index) {
    // Drawn on first use: most of them are not needed before the first run.
    QPixmap& picture = imglstSmile[std::size_t(index)];
    if (picture.isNull()) {
        picture = Pictures::SmileImage(index);
    }
    return picture;
}

void TfmMain::ShowDownloadPicture(int index) {
    if (index >= 0 && index < int(imglstSmile.size())) {
        ui->imgSmileDownload->setPixmap(smile(index));
        ui->imgSmileDownload->setAccessibleName(smileDescription(index));
    }
}

void TfmMain::ResultBarChanged(int width) {
    // A new result starts from an empty bar; its rate comes with its final figure, after the bar.
    if (width == 0)
        m_rateText.clear();
    ResultBarWidth = width;
    ui->pbPerformance->repaint();
}

void TfmMain::SetPerformanceCaption(const QString& text) {
    setCaption(ui->lblPerPc, text);
}

void TfmMain::ShowPerformancePicture(int index) {
    if (index >= 0 && index < int(imglstSmile.size())) {
        ui->imgPerf->setPixmap(smile(index));
        ui->imgPerf->setAccessibleName(smileDescription(index));
    }
}

void TfmMain::SetAdvice(const QString& text) {
    ui->lblAdvice->setText(text);
}

void TfmMain::SetResultHint(const QString& text) {
    // Shown on the panel when the mouse rests on it, and read out with the result.
    m_resultHint = text;
    ui->pnlPerformance->setToolTip(text);
    ui->pnlPerformance->setAccessibleDescription(text);
}

bool TfmMain::ConfirmDisconnect(const QString& text) {
    return Dialogs::MessageDlg(this, text, Dialogs::MsgKind::Warning, Dialogs::MsgButtons::OKCancel) ==
           Dialogs::MsgResult::OK;
}

void TfmMain::ShowMonitorError(const std::exception& error) {
    Dialogs::ShowException(error);
}
