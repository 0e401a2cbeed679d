// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportWindow.h"

#include "data/DateTime.h"
#include "log/ConnLog.h"
#include "log/LogExport.h"
#include "look/About.h"
#include "look/Contrast.h"
#include "look/Fonts.h"
#include "look/Pictures.h"
#include "look/QuickHelp.h"
#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/widgets/Dialogs.h"
#include "report/ChartPage.h"
#include "report/HeaderControl.h"
#include "report/LogListModel.h"
#include "report/LogListView.h"
#include "report/LogRowDelegate.h"
#include "ui_ReportWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

constexpr char TipPicture[] = ":/pictures/report-tip.svg";
constexpr int TipCount = 4;

const QColor SelectedFill(170, 192, 234);
// The darkest grey on which the panels' white text reads (4.5 : 1); the classic 128 falls short.
const QColor PanelGrey(118, 118, 118);

// The Sort menu's items, one per column in column order, each with its own mnemonic.
const char* const SortItems[] = {
    QT_TRANSLATE_NOOP("TfmReport", "&Date"),  QT_TRANSLATE_NOOP("TfmReport", "Da&y"),
    QT_TRANSLATE_NOOP("TfmReport", "&Time"),  QT_TRANSLATE_NOOP("TfmReport", "S&ervice"),
    QT_TRANSLATE_NOOP("TfmReport", "S&peed"), QT_TRANSLATE_NOOP("TfmReport", "Pe&rformance"),
    QT_TRANSLATE_NOOP("TfmReport", "&Group"), QT_TRANSLATE_NOOP("TfmReport", "Group &%"),
    QT_TRANSLATE_NOOP("TfmReport", "T&weak")};
static_assert(std::size(SortItems) == LogColumnCount);

void makePanel(QWidget* panel) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, PanelGrey);
    palette.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

class DesktopScreens final : public ScreenAreas {
public:
    QList<QRect> availableAreas() const override {
        QList<QRect> areas;
        QScreen* primary = QGuiApplication::primaryScreen();
        if (primary)
            areas.append(primary->availableGeometry());
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen != primary)
                areas.append(screen->availableGeometry());
        }
        return areas;
    }
};

const DesktopScreens desktopScreens;

} // namespace

TfmReport::TfmReport(QWidget* owner, ConnectionLog& log, const ReportPlacement& placement)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TfmReport>())
    , m_log(log)
    , m_placement(placement.file.isEmpty() ? WindowPlacement::PlacementFileName() : placement.file)
    , m_screens(placement.screens ? placement.screens : &desktopScreens) {
    Fonts::RegisterFonts();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(Pictures::ProgramIcon());
    setSizeGripEnabled(false);

    Fonts::Apply(this, Fonts::MsSansSerif, 11);
    makePanel(ui->pnlInfo);
    makePanel(ui->pnlDetail);
    Fonts::Apply(ui->pnlDetail, Fonts::Tahoma, 11);
    for (QWidget* w : {static_cast<QWidget*>(ui->lblTip), static_cast<QWidget*>(ui->btnPrevious),
                       static_cast<QWidget*>(ui->btnNext)})
        Fonts::Apply(w, Fonts::Tahoma, 11);
    ui->imgTip->setPixmap(Pictures::Picture(TipPicture, QSize(54, 43)));
    for (QLabel* label : {ui->lblTip, ui->lblDownloadSite, ui->lblSiteLoc, ui->lblFileSize})
        label->setTextFormat(Qt::PlainText);
    // Shown only when there is something to say.
    ui->lblStatus->hide();
    ui->PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_chart = new ChartPage(m_log, ui->PageControl1);
    ui->PageControl1->addTab(m_chart, QCoreApplication::translate("ChartPage", ChartPage::Caption));
    connect(m_chart, &ChartPage::recordClicked, this,
            Dialogs::GuardedSlot(this, &TfmReport::chartRecordClick));
    // On the chart page the Delete key deletes the chosen point's run, as Edit > Delete does there.
    auto* chartDelete = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    chartDelete->setEnabled(false);
    connect(chartDelete, &QShortcut::activated, this,
            Dialogs::GuardedSlot(this, &TfmReport::chartDeleteClick));
    connect(ui->PageControl1, &QTabWidget::currentChanged, chartDelete,
            [this, chartDelete] { chartDelete->setEnabled(ui->PageControl1->currentWidget() == m_chart); });
    // On the chart page Edit > Delete waits for a single run to be chosen.
    const auto deleteAllowed = [this] {
        ui->itemDelete->setEnabled(ui->PageControl1->currentWidget() != m_chart ||
                                   !m_chart->chosenRun().empty());
    };
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, deleteAllowed);
    connect(m_chart, &ChartPage::chosenChanged, this, deleteAllowed);
    // Wherever the focus is, as the page control itself does only with the focus inside it.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}) {
        const bool forward = keys[0].key() == Qt::Key_Tab;
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, forward] {
            const int count = ui->PageControl1->count();
            ui->PageControl1->setCurrentIndex((ui->PageControl1->currentIndex() + (forward ? 1 : count - 1)) %
                                              count);
        });
    }

    m_model = new LogListModel(m_log, this);
    ui->lstLog->setModel(m_model);
    ui->lstLog->setItemDelegate(
        new LogRowDelegate([this](QPainter* painter, int row, const QRect& rect,
                                  bool selected) { lstLogDrawItem(painter, row, rect, selected); },
                           ui->lstLog));
    ui->lstLog->installEventFilter(this);
    connect(ui->lstLog->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfmReport::lstLogSelectionChanged);
    connect(ui->lstLog, &LogListView::painted, this, Dialogs::GuardedSlot(this, &TfmReport::lstLogPainted));
    connect(ui->HeaderControl1, &QHeaderView::sectionClicked, this,
            Dialogs::GuardedSlot(this, &TfmReport::HeaderControl1SectionClick));
    // The texts follow the sections when one is dragged.
    connect(ui->HeaderControl1, &QHeaderView::sectionResized, ui->lstLog->viewport(),
            qOverload<>(&QWidget::update));

    // The headings take no focus: the Sort menu sorts from the keyboard as a click on a heading does.
    for (int column = 0; column < LogColumnCount; ++column) {
        QAction* item = ui->Sort1->addAction(tr(SortItems[column]));
        item->setObjectName(QStringLiteral("itemSort%1").arg(column));
        connect(item, &QAction::triggered, this, [this, column] { HeaderControl1SectionClick(column); });
    }
    ui->lstLog->setAccessibleName(tr("Performance list"));
    ui->HeaderControl1->setAccessibleName(tr("Columns"));
    ui->imgTip->setAccessibleName(tr("The smiley holding up a bright idea"));

    connect(ui->itemExport, &QAction::triggered, this,
            Dialogs::GuardedSlot(this, &TfmReport::itemExportClick));
    connect(ui->itemClose, &QAction::triggered, this, Dialogs::GuardedSlot(this, &TfmReport::itemCloseClick));
    connect(ui->itemDelete, &QAction::triggered, this,
            Dialogs::GuardedSlot(this, &TfmReport::itemDeleteClick));
    connect(ui->itemClearLog, &QAction::triggered, this,
            Dialogs::GuardedSlot(this, &TfmReport::itemClearLogClick));
    connect(ui->itemAbout, &QAction::triggered, this, Dialogs::GuardedSlot(this, &TfmReport::itemAboutClick));
    connect(ui->itemHelp1, &QAction::triggered, this, Dialogs::GuardedSlot(this, &TfmReport::itemHelp1Click));
    connect(ui->btnNext, &QPushButton::clicked, this, Dialogs::GuardedSlot(this, &TfmReport::btnNextClick));
    connect(ui->btnPrevious, &QPushButton::clicked, this,
            Dialogs::GuardedSlot(this, &TfmReport::btnPreviousClick));

    try {
        FormCreate();
    } catch (...) {
        // A log that could not be read leaves no half-loaded list behind for the next window.
        m_log.ReleaseAll();
        throw;
    }
    // Not the list: entering it counts as a change.
    ui->btnNext->setFocus();
}

TfmReport::~TfmReport() {
    // Destroyed without being closed: the records go, the file stays as it is.
    if (!m_closed)
        m_log.ReleaseAll();
}

void TfmReport::FormCreate() {
    RestorePlacement();
    BuildHeading();
    LogFileName = QString::fromLatin1(QuorizerLogName);
    if (m_log.LoadLog())
        SortListBox();
    ShowStatus();
    LogChanged = false;
    TipIndex = 0;
    ShowTip(0);
}

QString TfmReport::statusText() const {
    return ui->lblStatus->isVisibleTo(this) ? ui->lblStatus->text() : QString();
}

void TfmReport::ShowStatus() {
    const int damaged = m_log.DamagedLineCount();
    ui->lblStatus->setText(damaged > 0 ? tr("%1 damaged lines are kept as they are").arg(damaged)
                                       : QString());
    ui->lblStatus->setVisible(damaged > 0);
}

void TfmReport::FormClose() {
    const QRect frame = frameGeometry();
    const PlacementBounds placed = WindowPlacement::FitToAreas(
        {frame.x(), frame.y(), frame.width(), frame.height()}, m_screens->availableAreas());
    m_placement.StackSave(Ansi::encode(windowTitle()), placed.Left, placed.Top, placed.Width, placed.Height);

    // The chart lets go of the records before they go.
    m_chart->invalidate();
    // The view forgets the rows even when writing the log back fails.
    struct Forget {
        LogListModel* model;
        ~Forget() { model->reset(); }
    } forget{m_model};
    if (LogChanged && !LogFileName.isEmpty())
        m_log.SaveAndRelease(LogFileName);
    else
        m_log.ReleaseAll();
}

void TfmReport::done(int result) {
    if (!m_closed) {
        m_closed = true;
        try {
            FormClose();
        } catch (...) {
            // The window closes all the same; the error goes on to the application's handler.
            QDialog::done(result);
            throw;
        }
    }
    QDialog::done(result);
}

void TfmReport::RestorePlacement() {
    const PlacementBounds bounds = WindowPlacement::FitToAreas(
        m_placement.StackRest(Ansi::encode(windowTitle()), FormBounds), m_screens->availableAreas());
    // The file holds the frame's position and the outer size; Qt sizes the inside of the frame.
    m_framePosition = QPoint(bounds.Left, bounds.Top);
    m_outerSize = QSize(bounds.Width, bounds.Height);
    move(m_framePosition);
    // Some window systems tell the frame as soon as the window exists; the others once it is shown.
    create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    m_frameSettled = !frame.isNull();
    resize(m_outerSize - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
}

void TfmReport::SettleFrame(bool firstPaint) {
    // Until the window system has framed the shown window, the stored outer size went to the inside;
    // and the position may have been shifted by the frame or pushed back on screen.
    if (!isVisible())
        return;
    if (!m_frameSettled) {
        const QSize frame = frameGeometry().size() - size();
        if (frame.width() > 0 || frame.height() > 0) {
            m_frameSettled = true;
            resize(m_outerSize - frame);
        }
    }
    // Once only: later moves are the user's.
    if (firstPaint && frameGeometry().topLeft() != m_framePosition)
        move(m_framePosition);
}

void TfmReport::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The first paint follows the window system's word on where and how big the shown window is.
    if (!m_firstPaintSeen) {
        m_firstPaintSeen = true;
        QMetaObject::invokeMethod(
            this, [this] { SettleFrame(true); }, Qt::QueuedConnection);
    }
}

void TfmReport::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // A frame that comes later than the first paint.
    if (event->spontaneous() && m_firstPaintSeen)
        SettleFrame(false);
}

void TfmReport::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (event->spontaneous() && m_firstPaintSeen)
        SettleFrame(false);
}

void TfmReport::BuildHeading() {
    WaitCursor wait;
    QStringList names;
    for (int i = 0; i < LogColumnCount; ++i)
        names << LogRowDelegate::columnCaption(i);
    ui->HeaderControl1->setSections(names);
    ui->HeaderControl1->setSectionLimits(3, 70, 120, 120);
    ui->HeaderControl1->setSectionLimits(5, 70, 90, 90);
}

void TfmReport::SortListBox() {
    m_model->reset();
    if (m_log.RecordCount() == 0)
        return;
    ui->lstLog->setCurrentIndex(m_model->index(0));
    // Selected by the program, not clicked: the next paint is a full one like any other.
    m_freshSelection = -1;
}

void TfmReport::lstLogDrawItem(QPainter* painter, int index, const QRect& rect, bool selected) {
    const TConnectLog* record = m_log.GetRecord(index);
    if (!record)
        return;
    painter->save();
    const QColor fill = selected ? SelectedFill : ui->lstLog->palette().color(QPalette::Base);
    painter->fillRect(rect, fill);
    // Black, as on a light list; on a dark theme's list the nearest grey that reads on it.
    painter->setPen(Contrast::ReadableOn(Qt::black, fill));
    painter->setFont(ui->lstLog->font());
    LogRowDelegate::drawTexts(*painter, rect, LogRowDelegate::rowTexts(*record),
                              LogRowDelegate::textStarts(*ui->HeaderControl1));
    painter->restore();

    if (index == m_freshSelection)
        m_freshSelectionDrawn = true;
    ShowDetails(index);
}

void TfmReport::ShowDetails(int index) {
    const TConnectLog* record = m_log.GetRecord(index);
    if (!record)
        return;
    const SiteRecord site = SiteDetails(record->SiteId);
    ui->lblDownloadSite->setText(Ansi::decode(site.Host.text()));
    ui->lblSiteLoc->setText(Ansi::decode(site.Location.text()));
    ui->lblFileSize->setText(QString::number(site.FileSize));
}

void TfmReport::lstLogSelectionChanged() {
    const QModelIndexList rows = ui->lstLog->selectionModel()->selectedRows();
    m_freshSelection = rows.isEmpty() ? -1 : rows.first().row();
    m_freshSelectionDrawn = false;
}

void TfmReport::lstLogPainted() {
    // A click redraws the previous and the new selection, the new one last, whatever their order.
    if (m_freshSelection >= 0 && m_freshSelectionDrawn)
        ShowDetails(m_freshSelection);
    m_freshSelection = -1;
    m_freshSelectionDrawn = false;
}

SiteRecord TfmReport::SiteDetails(const QByteArray& siteId) {
    int position = FindSite(siteId);
    if (position < 0)
        position = 0;
    return SiteTable.Records[position];
}

void TfmReport::HeaderControl1SectionClick(int section) {
    if (m_model->rowCount() == 0)
        return;
    LogChanged = true;
    const qint32 milliseconds = m_log.SortByColumn(ConnectionLog::ColumnName(section));
    QString caption = windowTitle();
    const qsizetype blank = caption.indexOf(u' ');
    if (blank >= 0)
        caption.truncate(blank + 1);
    caption += tr(" - %1 milliseconds to sort").arg(milliseconds);
    setWindowTitle(caption);
    SortListBox();
}

void TfmReport::DeleteSelected() {
    if (m_model->rowCount() == 0)
        return;
    const QModelIndexList rows = ui->lstLog->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    m_chart->invalidate();
    m_model->deleteRecord(rows.first().row());
    ui->lstLog->selectionModel()->clear();
    LogChanged = true;
}

void TfmReport::itemDeleteClick() {
    // The list's current row is hidden on the chart page: there the chosen point decides.
    if (ui->PageControl1->currentWidget() == m_chart)
        chartDeleteClick();
    else
        DeleteSelected();
}

void TfmReport::chartDeleteClick() {
    const std::vector<const TConnectLog*> run = m_chart->chosenRun();
    if (run.empty()) {
        // An average stands for many runs: say so rather than do nothing.
        if (m_chart->averageChosen())
            Dialogs::ShowMessage(this, tr("Choose a single run to delete it"));
        return;
    }
    const TConnectLog* first = run.front();
    const QString question =
        tr("Delete the run of %1 on %2 at %3 (%4)?")
            .arg(ChartData::displayName(first->GroupName), DateToStr(first->DateTime),
                 TimeToStr(first->DateTime), run.size() == 1 ? tr("1 line") : tr("%1 lines").arg(run.size()));
    if (Dialogs::MessageDlg(this, question, Dialogs::MsgKind::Confirmation, Dialogs::MsgButtons::YesNo) !=
        Dialogs::MsgResult::Yes)
        return;
    std::vector<int> rows;
    for (int row = 0; row < m_log.RecordCount(); ++row)
        if (std::find(run.begin(), run.end(), m_log.GetRecord(row)) != run.end())
            rows.push_back(row);
    m_chart->invalidate();
    // From the last row up: the rows above keep their places.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        m_model->deleteRecord(*row);
    ui->lstLog->selectionModel()->clear();
    LogChanged = true;
}

void TfmReport::itemClearLogClick() {
    if (Dialogs::MessageDlg(this, tr("Clear your connection log?"), Dialogs::MsgKind::Confirmation,
                            Dialogs::MsgButtons::YesNo) != Dialogs::MsgResult::Yes)
        return;
    // Each record goes through DeleteRecord; the view is told once, not once per row.
    if (m_model->rowCount() > 0) {
        m_chart->invalidate();
        m_model->deleteAll();
        LogChanged = true;
    }
    ui->lstLog->viewport()->update();
    m_log.DeleteLogFile();
    ShowStatus();
}

void TfmReport::lstLogEnter() {
    if (m_model->rowCount() == 0)
        Dialogs::ShowMessage(this, tr("????? No records to view ?????"));
    LogChanged = true;
}

void TfmReport::itemCloseClick() {
    close();
}

void TfmReport::itemExportClick() {
    const bool chart = ui->PageControl1->currentWidget() == m_chart;
    const QStringList filters = chart ? QStringList{tr("PNG pictures (*.png)"), tr("SVG drawings (*.svg)")}
                                      : QStringList{tr("CSV files (*.csv)")};
    int filter = 0;
    QString path =
        Dialogs::SaveFileDialog(this, chart ? tr("Export Chart") : tr("Export Log"),
                                chart ? tr("Quorizer chart.png") : tr("Quorizer log.csv"), filters, &filter);
    if (path.isEmpty())
        return;
    // The name's own extension decides; a name without one gets the chosen filter's, and the question
    // about replacing a file is asked of the name that is written.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool svg = chart && (suffix == u"svg" || (suffix != u"png" && filter == 1));
    if (suffix.isEmpty())
        path += !chart ? QStringLiteral(".csv") : svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    if (QFileInfo::exists(path) &&
        Dialogs::MessageDlg(
            this, tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
            Dialogs::MsgKind::Confirmation, Dialogs::MsgButtons::YesNo) != Dialogs::MsgResult::Yes)
        return;
    try {
        const QByteArray bytes = chart ? m_chart->picture(svg ? "SVG" : "PNG") : LogExport::csv(m_log);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw EInOutError(
                tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()),
                int(file.error()));
    } catch (const std::exception& error) {
        Dialogs::ShowException(error);
    }
}

void TfmReport::chartRecordClick(const TConnectLog* record) {
    for (int row = 0; row < m_log.RecordCount(); ++row) {
        if (m_log.GetRecord(row) != record)
            continue;
        ui->lstLog->setCurrentIndex(m_model->index(row));
        ui->lstLog->scrollTo(m_model->index(row));
        m_freshSelection = -1;
        return;
    }
}

void TfmReport::itemAboutClick() {
    QPointer<TfmAbout> about = new TfmAbout(this);
    about->exec();
    delete about;
}

void TfmReport::itemHelp1Click() {
    QPointer<TfmQuickHelp> help = new TfmQuickHelp(this);
    help->exec();
    delete help;
}

QString TfmReport::TipText(int index) {
    switch (index) {
    case 0:
        return tr("Hi.  It's easy to sort your log entries.  Just click on any of the headings to "
                  "quickly order by column entry.  Click the heading again to sort in the opposite "
                  "direction.  Or use the Sort menu (Alt+S).");
    case 1:
        return tr("The area at the bottom of this screen gives more detailed connection information. "
                  "These details include the number of bytes transferred, download site location "
                  "and tweak settings.");
    case 2:
        return tr("I can download from many sites to get accurate performance figures and you can "
                  "create groups containing download sites.  The group figure is the overall "
                  "performance for all sites in the group.");
    case 3:
        return tr("If you're not using a dialup connection to get online then your service entry "
                  "will say something like \"Direct Connection\" and you may need to set your "
                  "maximum connection speed manually.");
    default:
        return {};
    }
}

void TfmReport::ShowTip(int index) {
    if (index >= 0 && index < TipCount)
        ui->lblTip->setText(TipText(index));
}

void TfmReport::StepTip(bool forward) {
    TipIndex = quint8((TipIndex + (forward ? 1 : TipCount - 1)) % TipCount);
    ShowTip(TipIndex);
}

void TfmReport::btnNextClick() {
    StepTip(true);
}

void TfmReport::btnPreviousClick() {
    StepTip(false);
}

bool TfmReport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lstLog) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            DeleteSelected(); // lstLogKeyDown
            return true;
        }
        if (event->type() == QEvent::FocusIn) {
            // Focus coming back with the window, from a closed menu or from the menu bar left with Esc
            // is no entering of the list.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason)
                lstLogEnter();
        }
    }
    return QDialog::eventFilter(watched, event);
}
