// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ChartPage.h"
#include "report/ChartSummary.h"
#include "report/TimeOfDayView.h"

#include "data/DateTime.h"
#include "log/ConnLog.h"

#include <QAccessible>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRubberBand>
#include <QStackedWidget>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Eight colours that stay apart from each other, also for the common kinds of colour blindness.
const QColor LineColours[] = {QColor(0, 114, 178),   QColor(213, 94, 0),  QColor(0, 158, 115),
                              QColor(204, 121, 167), QColor(230, 159, 0), QColor(86, 180, 233),
                              QColor(117, 112, 179), QColor(140, 86, 75)};
const QColor GroupAmongSitesColour(48, 48, 48);
// A radius in pixels for pointAt, which compares squared distances: a point 8 pixels from the
// pointer gives 64, and that still counts as a hit.
constexpr int HitRadius = 8;
// Sideways distance in pixels between press and release from which a left drag is a zoom; below it
// the release counts as a click. Vertical movement plays no part, as the zoom is along the time
// axis alone.
constexpr int DragThreshold = 4;
// A minute: narrower spans show nothing a user could tell apart.
constexpr double NarrowestSpan = 1.0 / 1440.0;

// A time tick needs room for its label.
constexpr int TickSpacing = 90;
// The pen styles that tell apart lines of the same colour, in turn.
const Qt::PenStyle LineStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                   Qt::DashDotDotLine};

// The colour and dash of line `index`: no two lines share both.
QPen linePen(size_t index, double width) {
    // The colours run through first and the dash changes after each full round of eight. Index 9
    // takes colour 9 % 8 = 1 with style 9 / 8 = 1, a dashed line. The named styles last for
    // indexes 0 to 39; index 40 gets a drawn-out dash pattern of 6 on and 3 off, index 48 one of 7
    // and 3, and so on, so the pairs do not repeat.
    QPen pen(LineColours[index % std::size(LineColours)]);
    pen.setWidthF(width);
    const size_t style = index / std::size(LineColours);
    if (style < std::size(LineStyles)) {
        pen.setStyle(LineStyles[style]);
    } else {
        // Beyond the named styles: dashes of a length of their own.
        pen.setDashPattern({qreal(style - std::size(LineStyles) + 6), 3});
    }
    return pen;
}

// The value axis' title stands on its side: a scalable family of the same size turns where a bitmap font
// would be squeezed.
QFont axisTitleFont(const QFont& base) {
    QFont title(QStringLiteral("sans-serif"));
    // A font set in pixels reports a point size of -1, which setPointSizeF would reject; its size
    // has to be carried over in pixels instead.
    if (base.pointSizeF() > 0)
        title.setPointSizeF(base.pointSizeF());
    else
        title.setPixelSize(base.pixelSize());
    return title;
}

// Works on a series that is already in the chart, because the legend creates its markers when a
// series is added. Taking a series out and adding it again yields new, visible markers, which is
// why buildLines hides them once more after each attach.
void hideFromLegend(QChart* chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart->legend()->markers(series))
        marker->setVisible(false);
}

// The chart's view: the pointer's doings go to the page; a drag along the time axis shows a band.
class ChartView : public QChartView {
public:
    // The band is a child of the viewport, so its geometry uses the same coordinates as the
    // positions in the mouse events and needs no conversion.
    ChartView(QChart* chart, ChartPage* page)
        : QChartView(chart, page)
        , m_page(page)
        , m_band(new QRubberBand(QRubberBand::Rectangle, viewport())) {
        // Qt's own rubber band would zoom the axes directly and leave the page's m_from and m_to
        // behind; here a drag goes through ChartPage::zoomTo instead.
        setRubberBand(QChartView::NoRubberBand);
        setRenderHint(QPainter::Antialiasing);
        // Without tracking, move events arrive only while a button is down, and hovering would
        // show no tips.
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        // In the Tab order, and a click gives it the focus too, for the keys.
        setFocusPolicy(Qt::StrongFocus);
        m_band->hide();
    }

protected:
    // A left press just notes where it began: whether it was a click or a zoom is decided on
    // release. A right press starts a pan at once.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_pressAt = event->position().toPoint();
            m_pressed = true;
        } else if (event->button() == Qt::RightButton) {
            m_panFrom = event->position().toPoint().x();
            m_panning = true;
        }
        event->accept();
    }
    // A pan takes precedence over a zoom drag, and a zoom drag over hovering. Until a left press
    // has moved far enough sideways to be a drag, the hover tips go on as usual.
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint pos = event->position().toPoint();
        if (m_panning) {
            // The time under the pointer stays under it.
            const double width = m_page->plotArea().width();
            if (width > 0 && pos.x() != m_panFrom)
                m_page->panBy(double(m_panFrom - pos.x()) / width);
            // The share is counted from the previous event, so the reference has to move along;
            // measured from the press each time, the offsets would add up. On a plot 500 pixels
            // wide, a move of 50 to the right gives panBy(-0.1), which shows a tenth of the span
            // more of the past.
            m_panFrom = pos.x();
            return;
        }
        if (m_pressed && std::abs(pos.x() - m_pressAt.x()) >= DragThreshold) {
            // The band spans the plot's height: only the time axis zooms.
            const QRect plot = m_page->plotArea().toRect();
            // Ordering the two x values keeps the rectangle valid when the drag goes to the left.
            m_band->setGeometry(QRect(QPoint(std::min(pos.x(), m_pressAt.x()), plot.top()),
                                      QPoint(std::max(pos.x(), m_pressAt.x()), plot.bottom())));
            m_band->show();
            return;
        }
        m_page->hoverAt(pos, event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton)
            m_panning = false;
        // A double click clears m_pressed, so the release that follows it ends here and does not
        // choose a point in the freshly reset view.
        if (event->button() != Qt::LeftButton || !m_pressed)
            return;
        m_pressed = false;
        const QPoint pos = event->position().toPoint();
        m_band->hide();
        if (std::abs(pos.x() - m_pressAt.x()) >= DragThreshold) {
            // timeAt clamps to the plot, so a drag that ends beyond an edge zooms up to that edge.
            // When both ends lie beyond the same edge the two times are equal, and zoomTo ignores
            // the empty span.
            const double a = m_page->timeAt(m_pressAt.x());
            const double b = m_page->timeAt(pos.x());
            m_page->zoomTo(std::min(a, b), std::max(a, b));
        } else {
            m_page->clickAt(pos);
        }
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        m_pressed = false;
        m_page->resetZoom();
        event->accept();
    }
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        // One notch of an ordinary wheel is 120 units; finer devices send fractions of it. As a
        // power, the zoom makes notches combine and cancel exactly: two up magnify by 1.25 * 1.25
        // = 1.5625, one up and one down by 1. A wheel tilted sideways counts when there is no
        // vertical movement.
        const double steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
        // Shift+wheel pans: a notch moves a tenth of the span, up going back in time.
        if (steps != 0 && (event->modifiers() & Qt::ShiftModifier))
            m_page->panBy(-steps / 10.0);
        else if (steps != 0)
            m_page->zoomBy(std::pow(1.25, steps), m_page->timeAt(event->position().toPoint().x()));
        event->accept();
    }
    // The zoom keys work around the middle of the visible span. Their factors 1.25 and 0.8 are
    // each other's inverse, so Up followed by Down returns to the same span as long as the log's
    // ends do not limit it.
    void keyPressEvent(QKeyEvent* event) override {
        const bool control = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            // Ctrl: from run to run; otherwise a tenth of the span.
            if (control)
                m_page->moveCursor(step);
            else
                m_page->panBy(0.1 * step);
            break;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (control)
                m_page->moveCursorToLine(event->key() == Qt::Key_Up ? -1 : 1);
            else
                m_page->zoomBy(event->key() == Qt::Key_Up ? 1.25 : 0.8,
                               (m_page->visibleFrom() + m_page->visibleTo()) / 2);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            m_page->zoomBy(1.25, (m_page->visibleFrom() + m_page->visibleTo()) / 2);
            break;
        case Qt::Key_Minus:
            m_page->zoomBy(0.8, (m_page->visibleFrom() + m_page->visibleTo()) / 2);
            break;
        case Qt::Key_Home:
            m_page->resetZoom();
            break;
        default:
            // Returning before accept() leaves the event as the base class decided, so keys not
            // used here can still reach the parent widgets.
            QChartView::keyPressEvent(event);
            return;
        }
        event->accept();
    }
    void leaveEvent(QEvent* event) override {
        QChartView::leaveEvent(event);
        QToolTip::hideText();
    }

private:
    ChartPage* m_page;
    QRubberBand* m_band;
    // In viewport coordinates, and meaningful only while m_pressed is set.
    QPoint m_pressAt;
    bool m_pressed = false;
    // The x up to which the current pan has already been applied; it advances with each move.
    int m_panFrom = 0;
    bool m_panning = false;
};

} // namespace

// Builds the whole page without data: controls, chart, axes, the series that outlast any rebuild,
// and the legend list. The lines themselves come from buildLines once reload has records. The page
// starts on the notice for an empty log, and the boxes are connected last, so setting them up
// triggers none of the slots.
ChartPage::ChartPage(const ConnectionLog& log, QWidget* parent)
    : QWidget(parent)
    , m_log(log) {
    setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    auto* chartSide = new QWidget(m_stack);
    auto* chartLayout = new QVBoxLayout(chartSide);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(4);
    // Two rows, so that the page needs no wider window than the list does.
    auto* firstRow = new QHBoxLayout;
    auto* secondRow = new QHBoxLayout;
    QHBoxLayout* bar = firstRow;
    // The lambda captures bar by reference, so each box lands in whichever row bar points to at
    // the time of the call; pointing bar to secondRow below moves all later controls to the second
    // row.
    const auto addBox = [&](const char* captionText, const char* captionName, const char* boxName,
                            const QStringList& items) {
        auto* caption = new QLabel(tr(captionText), chartSide);
        caption->setObjectName(QString::fromLatin1(captionName));
        auto* box = new QComboBox(chartSide);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->addItems(items);
        caption->setBuddy(box);
        bar->addWidget(caption);
        bar->addWidget(box);
        bar->addSpacing(8);
        return box;
    };
    // The slots go by item position, not by text: entry 1 here is the grid, entry 1 of m_show is
    // the rate, the positions in m_averageBox are cast straight to ChartData::Average, and those
    // in m_range index the table in cmbRangeChange. Reordering or inserting items means changing
    // these places too.
    m_viewBox = addBox(QT_TR_NOOP("View:"), "lblView", "cmbView", {tr("Over time"), tr("Time of day")});
    m_groups = addBox(QT_TR_NOOP("Group:"), "lblGroup", "cmbGroup", {});
    m_show = addBox(QT_TR_NOOP("Show:"), "lblShow", "cmbShow",
                    {tr("Performance (%)"), tr("Download rate (Mbit/s)")});
    bar->addStretch(1);
    bar = secondRow;
    m_averageBox = addBox(QT_TR_NOOP("Average:"), "lblAverage", "cmbAverage",
                          {tr("None"), tr("Hourly"), tr("Daily"), tr("Weekly"), tr("Daily percentiles")});
    m_range = addBox(QT_TR_NOOP("Range:"), "lblRange", "cmbRange",
                     {tr("All"), tr("Last 24 hours"), tr("Last 7 days"), tr("Last 30 days")});
    m_fitAll = new QCheckBox(tr("&Fit all values"), chartSide);
    m_fitAll->setObjectName(QStringLiteral("chkFitAll"));
    m_fitAll->setToolTip(tr("Scale the value axis to the highest value instead of the bulk of them"));
    bar->addWidget(m_fitAll);
    bar->addStretch(1);
    chartLayout->addLayout(firstRow);
    chartLayout->addLayout(secondRow);

    m_chart = new QChart;
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_timeAxis = new QCategoryAxis;
    // Each label stands at its own tick's time; by default a category label would be centred
    // between two ticks and name the wrong moment.
    m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_timeAxis->setTitleText(tr("Date"));
    m_valueAxis = new QValueAxis;
    m_valueAxis->setTitleText(tr("Performance (%)"));
    // Steps from the start: Qt's own default counts would be laid out over whatever range comes first.
    m_valueAxis->setRange(0, 120);
    m_valueAxis->setTickAnchor(0);
    m_valueAxis->setTickInterval(20);
    m_valueAxis->setTickType(QValueAxis::TicksDynamic);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_nominal = new QLineSeries;
    m_nominal->setName(tr("100 % (nominal speed)"));
    m_chart->addSeries(m_nominal);
    // A series can be attached to an axis only when both are already in the chart, hence addAxis
    // and addSeries first. The same order holds for every other series on this page.
    m_nominal->attachAxis(m_timeAxis);
    m_nominal->attachAxis(m_valueAxis);
    QPen dashed(QColor(96, 96, 96));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidthF(1.0);
    m_nominal->setPen(dashed);

    m_plan = new QLineSeries;
    m_plan->setName(tr("Plan"));
    QPen planPen(QColor(96, 96, 96));
    planPen.setWidthF(1.5);
    planPen.setStyle(Qt::DashLine);
    m_plan->setPen(planPen);
    m_chart->addSeries(m_plan);
    m_plan->attachAxis(m_timeAxis);
    m_plan->attachAxis(m_valueAxis);
    m_plan->setVisible(false);

    m_speedMarkers = new QScatterSeries;
    m_speedMarkers->setName(tr("Connect speed change"));
    m_speedMarkers->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    m_speedMarkers->setMarkerSize(7);
    m_speedMarkers->setColor(QColor(96, 96, 96));
    m_speedMarkers->setBorderColor(QColor(96, 96, 96));
    m_clipped = new QScatterSeries;
    m_clipped->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    m_clipped->setMarkerSize(9);
    m_clipped->setColor(QColor(200, 0, 0));
    m_clipped->setBorderColor(QColor(200, 0, 0));
    m_chosenMarker = new QScatterSeries;
    m_chosenMarker->setMarkerSize(13);
    m_chosenMarker->setColor(Qt::transparent);
    m_chosenMarker->setBorderColor(Qt::black);
    // In the chart from the start, which owns them from then on.
    for (QXYSeries* markers : {static_cast<QXYSeries*>(m_speedMarkers), static_cast<QXYSeries*>(m_clipped),
                               static_cast<QXYSeries*>(m_chosenMarker)}) {
        m_chart->addSeries(markers);
        markers->attachAxis(m_timeAxis);
        markers->attachAxis(m_valueAxis);
        hideFromLegend(m_chart, markers);
    }

    // The view takes ownership of the chart, and the chart owns the series and axes added to it,
    // so none of them needs deleting at the end.
    m_view = new ChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chtPerformance"));
    m_view->setAccessibleName(tr(Caption));
    m_views = new QStackedWidget(chartSide);
    m_views->addWidget(m_view);
    m_grid = new TimeOfDayView(m_views);
    m_views->addWidget(m_grid);
    chartLayout->addWidget(m_views, 1);
    m_legend = new QListWidget(chartSide);
    m_legend->setObjectName(QStringLiteral("lstLegend"));
    m_legend->setFlow(QListView::LeftToRight);
    m_legend->setWrapping(true);
    m_legend->setResizeMode(QListView::Adjust);
    m_legend->setSelectionMode(QAbstractItemView::NoSelection);
    m_legend->setIconSize(QSize(24, 10));
    m_legend->setSpacing(2);
    m_legend->setMaximumHeight(4 * (fontMetrics().height() + 8));
    m_legend->setAccessibleName(tr("Legend"));
    // Its context menu, also from the keyboard's menu key: only this line, or all again.
    m_legend->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu key may report a position with no item under it; then the item that has the focus
    // is meant. With no item at all the line is -1, and the menu offers just the entry that shows
    // all lines.
    connect(m_legend, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QListWidgetItem* item = m_legend->itemAt(pos);
        if (!item)
            item = m_legend->currentItem();
        showLegendMenu(item ? m_legend->row(item) : -1, m_legend->viewport()->mapToGlobal(pos));
    });
    m_legend->hide();
    chartLayout->addWidget(m_legend);
    connect(m_legend, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int line = m_legend->row(item);
        const bool checked = item->checkState() == Qt::Checked;
        // itemChanged reports changes of any kind to an item. Acting only when the check mark and
        // the line's visibility disagree keeps the others from causing a redraw.
        if (line >= 0 && line < m_lines.size() && m_lines[line]->isVisible() != checked)
            setLineVisible(line, checked);
    });
    m_outsideNote = new QLabel(chartSide);
    m_outsideNote->setObjectName(QStringLiteral("lblOutside"));
    m_outsideNote->setTextFormat(Qt::PlainText);
    m_outsideNote->hide();
    chartLayout->addWidget(m_outsideNote);
    m_stack->addWidget(chartSide);

    m_empty = new QLabel(tr(EmptyText), m_stack);
    m_empty->setObjectName(QStringLiteral("lblNoRecords"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::PlainText);
    m_stack->addWidget(m_empty);
    m_stack->setCurrentWidget(m_empty);

    // Connected after the boxes are filled: adding the first item moves the current index from -1
    // to 0 and would already call the slots.
    connect(m_groups, &QComboBox::currentIndexChanged, this, &ChartPage::cmbGroupChange);
    connect(m_show, &QComboBox::currentIndexChanged, this, &ChartPage::cmbShowChange);
    connect(m_averageBox, &QComboBox::currentIndexChanged, this, &ChartPage::cmbAverageChange);
    connect(m_range, &QComboBox::currentIndexChanged, this, &ChartPage::cmbRangeChange);
    connect(m_viewBox, &QComboBox::currentIndexChanged, this, &ChartPage::cmbViewChange);
    connect(m_fitAll, &QCheckBox::toggled, this, [this] {
        if (m_data.isEmpty())
            return;
        // The scale has to come before redraw, because yOf places and clamps each point with the
        // m_unit and m_top set here.
        applyScale();
        redraw();
    });
    // A new plot width asks for a new choice of points and ticks.
    connect(m_chart, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        // m_columns is the width the last redraw worked with. Comparing against it skips changes
        // of height alone, and it ends the chain of calls when new axis labels shift the plot:
        // once the width has settled nothing more is done.
        if (int(area.width()) != m_columns && !m_data.isEmpty())
            zoomTo(m_from, m_to);
    });
}

ChartPage::~ChartPage() = default;

// The pieces of one line in time order: the main series, then a further one for each stretch after
// a gap. Extras that an earlier redraw needed and the present one does not are kept empty, and are
// left out here. The line must be a valid index.
QList<QLineSeries*> ChartPage::segments(int line) const {
    QList<QLineSeries*> all{m_lines[line]};
    for (QLineSeries* extra : m_extra[line])
        if (!extra->points().isEmpty())
            all << extra;
    return all;
}

// To be called before records are deleted, since m_data holds pointers to them. It empties
// everything drawn from them at once but loads nothing itself: a visible page queues one reload
// for when control is back in the event loop, however many calls come before that, and a hidden
// one just stays stale until showEvent.
void ChartPage::invalidate() {
    m_data.clear();
    m_stale = true;
    for (QLineSeries* line : m_lines)
        line->clear();
    for (const auto& extras : m_extra)
        for (QLineSeries* extra : extras)
            extra->clear();
    for (QScatterSeries* singles : m_singles + m_sparse + m_partial)
        singles->clear();
    m_clipped->clear();
    m_chosenMarker->clear();
    m_speedMarkers->clear();
    m_plan->clear();
    // Deleting a graphics item also takes it out of its scene. The list is cleared right after, so
    // that the next drawPlan does not delete the same labels twice.
    for (QGraphicsSimpleTextItem* label : m_changeLabels)
        delete label;
    m_changeLabels.clear();
    // m_data is empty by now, so a receiver of chosenChanged that asks for chosenRun gets no
    // pointers to records about to go.
    choose(Hit());
    m_drawn.clear();
    m_tip.clear();
    if (isVisible() && !m_reloadQueued) {
        m_reloadQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_reloadQueued = false;
                // Checked again because things can change while the call waits in the queue: the
                // page may have been hidden, or showEvent may have reloaded it already.
                if (m_stale && isVisible())
                    reload();
            },
            Qt::QueuedConnection);
    }
}

// Loads the log afresh and brings the page to a full state: measure and average from their boxes,
// all groups chosen, then lines, then the time span. The lines must exist before the span is set,
// because zoomTo ends in redraw, which fills them. The chosen range is applied again, while the
// choice of group is given up.
void ChartPage::reload() {
    m_stale = false;
    // Chosen before the records come: the load works out what they need once.
    m_data.clear();
    m_data.setMeasure(m_show->currentIndex() == 1 ? ChartData::Measure::Rate : ChartData::Measure::Percent);
    m_data.setAverage(ChartData::Average(std::max(0, m_averageBox->currentIndex())));
    m_data.load(m_log);
    applyLook();
    {
        // Clearing and refilling the box changes its current index; unblocked, each change would
        // run cmbGroupChange and rebuild the lines in the middle of the reload.
        const QSignalBlocker blocker(m_groups);
        m_groups->clear();
        m_groups->addItem(tr("All groups"));
        m_groups->addItems(m_data.groupNames());
        m_groups->setCurrentIndex(0);
    }
    const int outside = m_data.outsideCount();
    m_outsideNote->setText(
        outside == 1 ? tr("1 record with a date outside 1990 \u2013 today is not drawn")
                     : tr("%1 records with dates outside 1990 \u2013 today are not drawn").arg(outside));
    m_outsideNote->setVisible(outside > 0);
    if (m_data.isEmpty()) {
        // Needed with an empty log too: it takes the lines, bands and legend entries of the
        // previous records out of the chart.
        buildLines();
        describe();
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentIndex(0);
    buildLines();
    // The whole log with a little room on either side.
    const double margin = std::max((m_data.lastTime() - m_data.firstTime()) * 0.02, 1.0 / 24.0);
    // The margin is 2 % of the log's length but at least an hour: a log of 100 days gets two days
    // on either side. The minimum also gives a log with a single moment a span of two hours, where
    // zoomTo would refuse one of zero length.
    m_fullFrom = m_data.firstTime() - margin;
    m_fullTo = m_data.lastTime() + margin;
    if (m_range->currentIndex() > 0)
        cmbRangeChange(m_range->currentIndex());
    else
        resetZoom();
}

void ChartPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale)
        reload();
}

// Takes over the palette and font as they are at this moment; reload runs it each time, so the
// chart follows the desktop's look from then on.
void ChartPage::applyLook() {
    const QPalette colours = palette();
    const QFont titleFont = axisTitleFont(font());
    m_chart->setBackgroundBrush(colours.color(QPalette::Window));
    m_chart->setPlotAreaBackgroundBrush(colours.color(QPalette::Base));
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->legend()->setFont(font());
    m_chart->legend()->setLabelColor(colours.color(QPalette::WindowText));
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(m_timeAxis), static_cast<QAbstractAxis*>(m_valueAxis)}) {
        axis->setLabelsFont(font());
        axis->setLabelsColor(colours.color(QPalette::WindowText));
        axis->setTitleFont(titleFont);
        axis->setTitleBrush(colours.color(QPalette::WindowText));
        axis->setGridLineColor(colours.color(QPalette::Midlight));
    }
}

void ChartPage::cmbGroupChange(int index) {
    if (m_data.isEmpty())
        return;
    // Entry 0 is "All groups", so it becomes -1, which asks for one series per group; entry 1 is
    // group 0. This relies on the box holding the names in the order of groupNames().
    m_data.chooseGroup(index - 1);
    // The new series start out empty. zoomTo with the unchanged span fills them and also works out
    // the scale and ticks for them.
    buildLines();
    zoomTo(m_from, m_to);
}

void ChartPage::cmbShowChange(int index) {
    m_data.setMeasure(index == 1 ? ChartData::Measure::Rate : ChartData::Measure::Percent);
    if (m_data.isEmpty())
        return;
    buildLines();
    zoomTo(m_from, m_to);
}

void ChartPage::cmbAverageChange(int index) {
    m_data.setAverage(ChartData::Average(std::max(0, index)));
    if (m_data.isEmpty())
        return;
    buildLines();
    zoomTo(m_from, m_to);
}

void ChartPage::cmbViewChange(int index) {
    const bool grid = index == 1;
    // Switched first, because updateGrid looks at which view is current and does nothing while the
    // chart is up.
    m_views->setCurrentWidget(grid ? static_cast<QWidget*>(m_grid) : m_view);
    // The grid is one picture of the whole range: no averages, no outliers to fit.
    m_averageBox->setEnabled(!grid);
    m_fitAll->setEnabled(!grid);
    m_legend->setVisible(!grid && !m_lines.isEmpty());
    fitLegend();
    updateGrid();
}

// Skips the work while the grid is not on view, so the callers can run it after each change of
// span or visibility without asking. Switching to the grid runs it as well, which makes up for the
// changes skipped before. The flags in hidden follow the order of m_lines, which is that of the
// data's series.
void ChartPage::updateGrid() {
    if (m_views->currentWidget() != m_grid)
        return;
    std::vector<bool> hidden;
    for (QLineSeries* line : m_lines)
        hidden.push_back(!line->isVisible());
    const TimeOfDayGrid grid = m_data.timeOfDay(m_from, m_to, hidden);
    const bool rate = m_data.measure() == ChartData::Measure::Rate;
    // Rates all under 1 Mbit/s read in kbit/s, as on the value axis.
    const bool slow = rate && grid.total > 0 && grid.highest < 1;
    // The grid keeps its rates in Mbit/s and is told how to show them: with a factor of 1000 a
    // cell of 0.5 reads as 500 kbit/s. A grid without any runs stays with Mbit/s.
    m_grid->setGrid(grid,
                    !rate  ? QStringLiteral("%")
                    : slow ? QStringLiteral("kbit/s")
                           : QStringLiteral("Mbit/s"),
                    slow ? 1000.0 : 1.0);
}

void ChartPage::cmbRangeChange(int index) {
    if (m_data.isEmpty())
        return;
    // Days back for each entry of m_range. The first value merely fills the place of "All", which
    // is handled as a reset of the zoom before the table is read.
    static const double days[] = {0, 1, 7, 30};
    if (index <= 0 || index >= int(std::size(days))) {
        resetZoom();
        return;
    }
    // The range counts back from the present, not from the last record, so for a log that ended
    // long ago the plot can be empty.
    const double now = NowDateTime();
    zoomTo(now - days[index], now);
}

// Works out the value axis from what is visible: its top, its step, the unit and the labels. It
// must run after any change of span, measure or visible lines and before redraw, since yOf depends
// on m_unit and m_top. It also decides whether the nominal line or the plan is shown.
void ChartPage::applyScale() {
    const bool rate = m_data.measure() == ChartData::Measure::Rate;
    const bool all = m_fitAll->isChecked();
    std::vector<bool> hidden;
    for (QLineSeries* line : m_lines)
        hidden.push_back(!line->isVisible());
    // The bulk of what is shown and the plan's line, with room above; a point beyond lies at the edge.
    const double shown = m_data.fitValue(m_from, m_to, hidden, all);
    double fit = 0;
    if (rate) {
        // The plan's line counts as well, so it stays within the plot even if all measured rates
        // are lower. The smallest fit is divided by the headroom because it is multiplied in again
        // below: the top then starts from at least 0.001 Mbit/s, or 1 kbit/s, even when nothing is
        // shown.
        fit = std::max({shown, m_data.highestPlan(m_from, m_to), 0.001 / ChartData::Headroom});
    } else {
        // At least 100, so that the nominal line is in view. Unless all values are to fit, the
        // upper limit is also divided by the headroom here, so that the multiplication below
        // arrives at HighestPercentShown and not beyond it.
        fit = std::max(shown, 100.0);
        if (!all)
            fit = std::min(fit, ChartData::HighestPercentShown / ChartData::Headroom);
    }
    // A modem's rates read in kbit/s.
    m_unit = rate && fit * ChartData::Headroom < 1 ? 1000.0 : 1.0;
    const ValueScale scale = ChartData::valueScale(fit * m_unit * ChartData::Headroom);
    m_top = scale.top;
    // The step first whenever it grows: a wide range under a narrow step would make Qt lay out millions
    // of ticks.
    m_valueAxis->setTickInterval(std::max(m_valueAxis->tickInterval(), scale.step));
    m_valueAxis->setRange(0, scale.top);
    // Now the step proper. Going from a range of 1000 in steps of 100 to one of 120 in steps of
    // 20, the step stays at 100 while the range shrinks and becomes 20 only here; going the other
    // way it is 100 before the range grows.
    m_valueAxis->setTickInterval(scale.step);
    const QString unit = m_unit > 1 ? QStringLiteral("kbit/s") : QStringLiteral("Mbit/s");
    // Steps below 1 need decimals, or neighbouring ticks would be rounded to the same label. The
    // doubled percent sign prints as a single one.
    m_valueAxis->setLabelFormat(rate ? (scale.step < 1 ? QStringLiteral("%.2f ") : QStringLiteral("%.0f ")) +
                                           unit
                                     : QStringLiteral("%.0f %%"));
    m_valueAxis->setTitleText(rate
                                  ? (m_unit > 1 ? tr("Download rate (kbit/s)") : tr("Download rate (Mbit/s)"))
                                  : tr("Performance (%)"));
    m_nominal->setVisible(!rate);
    m_plan->setVisible(rate && !m_data.planSteps().empty());
}

// Turns a value from m_data into its height on the axis. At a unit of 1000, 0.4 Mbit/s lies at
// 400; with the top at 200, a value of 350 is put at 200. Everything that is drawn or hit goes
// through here, so that marker, line and pointer agree on a clamped point.
double ChartPage::yOf(double value) const {
    return std::clamp(value * m_unit, 0.0, m_top);
}

// Replaces the series of the previous choice with those m_data offers now, adding them in the
// order in which they should cover each other. They hold no points yet: a call of zoomTo or redraw
// has to follow. Each rebuilt line is visible again, even if its predecessor was hidden.
void ChartPage::buildLines() {
    const auto drop = [this](QAbstractSeries* series) {
        // removeSeries gives the ownership back to the caller, so the series has to be deleted
        // here.
        m_chart->removeSeries(series);
        delete series;
    };
    for (QLineSeries* line : m_lines)
        drop(line);
    for (const auto& extras : m_extra)
        for (QLineSeries* extra : extras)
            drop(extra);
    for (QScatterSeries* singles : m_singles)
        drop(singles);
    for (QAreaSeries* band : m_bands)
        drop(band);
    for (QScatterSeries* marks : m_sparse + m_partial)
        drop(marks);
    m_lines.clear();
    m_extra.clear();
    m_singles.clear();
    m_bands.clear();
    m_sparse.clear();
    m_partial.clear();
    m_drawn.clear();
    m_tip.clear();
    // A choice refers to a line by its number, which means something else or nothing among the new
    // series.
    choose(Hit());
    // These three outlast the rebuild, but series are painted in the order they were added; taken
    // out here and attached again at the end, they lie above the new lines. The check skips one
    // that is in no chart at the moment.
    for (QAbstractSeries* marker :
         {static_cast<QAbstractSeries*>(m_clipped), static_cast<QAbstractSeries*>(m_chosenMarker),
          static_cast<QAbstractSeries*>(m_speedMarkers)})
        if (marker->chart())
            m_chart->removeSeries(marker);
    const auto attach = [this](QAbstractSeries* series) {
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
    };
    // With m_lines still empty, no series counts as hidden. The visibility this gives to m_nominal
    // and m_plan is read further down for their legend entries.
    applyScale();
    const auto& shown = m_data.series();
    const bool averaged = m_data.average() != ChartData::Average::None;
    for (size_t i = 0; i < shown.size(); ++i) {
        auto* line = new QLineSeries;
        line->setName(shown[i]->name);
        // The chosen group's own line stands out from its sites' in a dark grey, thicker; the sites (or
        // the groups) take the colours.
        const bool groupAmongSites = m_data.chosenGroup() >= 0 && shown[i]->kind == ChartSeries::Kind::Group;
        // With a group chosen, series 0 is the group itself and takes the grey, so the sites start
        // at series 1 and the first of them gets colour 0.
        QPen pen = groupAmongSites ? QPen(GroupAmongSitesColour)
                                   : linePen(m_data.chosenGroup() >= 0 ? i - 1 : i, 1.5);
        if (groupAmongSites)
            pen.setWidthF(2.5);
        line->setPen(pen);
        // From here on the lists run in step: entry i of m_lines, m_extra and m_singles belongs to
        // series i of m_data, and so do those of m_bands, m_sparse and m_partial. These last three
        // stay empty without averages, which is why other methods compare an index with
        // m_bands.size() before using them.
        m_lines << line;
        m_extra << QList<QLineSeries*>();
        auto* singles = new QScatterSeries;
        singles->setMarkerSize(7);
        singles->setColor(pen.color());
        singles->setBorderColor(pen.color());
        m_singles << singles;
        if (averaged) {
            // The band owns its edges: the chart frees the band, the band its edges.
            auto* band = new QAreaSeries;
            band->setUpperSeries(new QLineSeries(band));
            band->setLowerSeries(new QLineSeries(band));
            QColor fill = pen.color();
            fill.setAlpha(50);
            band->setBrush(fill);
            band->setPen(Qt::NoPen);
            band->setName(shown[i]->name);
            m_bands << band;
            for (const bool partial : {false, true}) {
                auto* marks = new QScatterSeries;
                marks->setMarkerShape(partial ? QScatterSeries::MarkerShapeRectangle
                                              : QScatterSeries::MarkerShapeCircle);
                marks->setMarkerSize(9);
                // Filled with the plot's background colour, the marks look hollow and cover the
                // line beneath them.
                marks->setColor(palette().color(QPalette::Base));
                QPen border(pen.color());
                border.setWidthF(1.5);
                marks->setPen(border);
                marks->setName(partial ? tr("Partial") : tr("Few runs"));
                (partial ? m_partial : m_sparse) << marks;
            }
        }
    }
    // The bands below every line; the sites' lines, then the group's on top of them; the markers last.
    for (QAreaSeries* band : m_bands) {
        attach(band);
        hideFromLegend(m_chart, band);
    }
    // Among its sites the group's line goes last, on top; otherwise the legend keeps the groups' order.
    const bool groupOnTop = m_data.chosenGroup() >= 0;
    for (qsizetype n = 0; n < m_lines.size(); ++n) {
        // With three lines the order is 1, 2, 0: the sites first and the group last. The line
        // number handed to the click handler is the index in m_lines, not the place in this order.
        const qsizetype i = groupOnTop ? (n + 1) % m_lines.size() : n;
        attach(m_lines[i]);
        const int line = int(i);
        for (QLegendMarker* marker : m_chart->legend()->markers(m_lines[i]))
            connect(marker, &QLegendMarker::clicked, this,
                    [this, line] { setLineVisible(line, !m_lines[line]->isVisible()); });
    }
    for (QScatterSeries* singles : m_singles + m_sparse + m_partial) {
        attach(singles);
        hideFromLegend(m_chart, singles);
    }
    attach(m_speedMarkers);
    attach(m_clipped);
    hideFromLegend(m_chart, m_clipped);
    attach(m_chosenMarker);
    hideFromLegend(m_chart, m_chosenMarker);
    // One entry per line from the start, so that pointAt can index it safely for any line, even
    // before the first redraw.
    m_drawn.resize(shown.size());
    // The lines' legend is a list that wraps and takes the focus, each name with its colour and dash and
    // a check box.
    const bool listed = !m_lines.isEmpty();
    {
        // Setting the check marks emits itemChanged; without the blocker its handler would run
        // while the list is half filled.
        const QSignalBlocker blocker(m_legend);
        m_legend->clear();
        if (listed) {
            for (QLineSeries* line : m_lines) {
                QPixmap sample(m_legend->iconSize());
                sample.fill(Qt::transparent);
                {
                    // The inner scope ends the painter before the pixmap is copied into the icon.
                    QPainter painter(&sample);
                    painter.setPen(line->pen());
                    painter.drawLine(0, sample.height() / 2, sample.width(), sample.height() / 2);
                }
                auto* item = new QListWidgetItem(QIcon(sample), line->name(), m_legend);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
            }
        }
    }
    m_legend->setVisible(listed && m_views->currentWidget() != m_grid);
    fitLegend();
    // The chart's own legend would name the lines a second time, so it keeps just the nominal
    // line, the plan and the speed changes.
    for (QLineSeries* line : m_lines)
        for (QLegendMarker* marker : m_chart->legend()->markers(line))
            marker->setVisible(!listed);
    for (QLegendMarker* marker : m_chart->legend()->markers(m_nominal))
        marker->setVisible(!m_lines.isEmpty() && m_nominal->isVisible());
    for (QLegendMarker* marker : m_chart->legend()->markers(m_plan))
        marker->setVisible(!m_lines.isEmpty() && m_plan->isVisible());
    // The speed markers sit on the time axis.
    QList<QPointF> changes;
    if (!m_data.isEmpty())
        for (const quint32 position : m_data.speedChanges())
            changes.append(QPointF(m_data.record(position)->DateTime, 0));
    m_speedMarkers->replace(changes);
    for (QLegendMarker* marker : m_chart->legend()->markers(m_speedMarkers))
        marker->setVisible(!changes.isEmpty());
}

// Hides or shows a line with all that belongs to it: its further stretches, single points, band
// and hollow marks. Since hidden lines do not count for the scale, the axis may change as well, so
// everything is drawn anew.
void ChartPage::setLineVisible(int line, bool visible) {
    if (line < 0 || line >= m_lines.size())
        return;
    m_lines[line]->setVisible(visible);
    for (QLineSeries* extra : m_extra[line])
        extra->setVisible(visible);
    m_singles[line]->setVisible(visible);
    if (line < m_bands.size()) {
        m_bands[line]->setVisible(visible);
        m_sparse[line]->setVisible(visible);
        m_partial[line]->setVisible(visible);
    }
    if (QListWidgetItem* item = m_legend->item(line)) {
        // The call may come from the check mark itself; blocking the signals keeps the update from
        // starting another round.
        const QSignalBlocker blocker(m_legend);
        item->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
    }
    // A hidden line cannot keep the choice: otherwise chosenRun would go on naming records the
    // user no longer sees.
    if (!visible && m_chosen.line == line) {
        choose(Hit());
        m_chosenMarker->clear();
    }
    applyScale();
    redraw();
    updateGrid();
    describe();
}

void ChartPage::showLegendMenu(int line, QPoint globalPos) {
    if (!m_legendMenu) {
        m_legendMenu = new QMenu(this);
        m_legendMenu->setObjectName(QStringLiteral("mnuLegend"));
    }
    // Clearing deletes the actions of the last time together with their connections, so the
    // entries made below cannot act on an earlier line.
    m_legendMenu->clear();
    if (line >= 0 && line < m_lines.size()) {
        const bool site = m_data.series()[size_t(line)]->kind == ChartSeries::Kind::Site;
        QAction* only = m_legendMenu->addAction(site ? tr("&Only this site") : tr("&Only this group"));
        only->setObjectName(QStringLiteral("itemOnlyThis"));
        // The line number is captured by value, as popup returns at once and this method has ended
        // by the time an entry is picked.
        connect(only, &QAction::triggered, this, [this, line] { showOnly(line); });
    }
    QAction* all = m_legendMenu->addAction(tr("Show &all lines"));
    all->setObjectName(QStringLiteral("itemShowAll"));
    connect(all, &QAction::triggered, this, [this] { showOnly(-1); });
    m_legendMenu->popup(globalPos);
}

// Shows the given line alone, or all of them for a negative number. It sets every visibility first
// and then scales and draws once; calling setLineVisible for each line would redraw the chart as
// many times as there are lines.
void ChartPage::showOnly(int line) {
    if (m_lines.isEmpty())
        return;
    {
        const QSignalBlocker blocker(m_legend);
        for (int l = 0; l < m_lines.size(); ++l) {
            const bool visible = line < 0 || l == line;
            m_lines[l]->setVisible(visible);
            for (QLineSeries* extra : m_extra[l])
                extra->setVisible(visible);
            m_singles[l]->setVisible(visible);
            if (l < m_bands.size()) {
                m_bands[l]->setVisible(visible);
                m_sparse[l]->setVisible(visible);
                m_partial[l]->setVisible(visible);
            }
            if (QListWidgetItem* item = m_legend->item(l))
                item->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (m_chosen.line >= 0 && !m_lines[m_chosen.line]->isVisible()) {
        choose(Hit());
        m_chosenMarker->clear();
    }
    applyScale();
    redraw();
    updateGrid();
    describe();
}

void ChartPage::fitLegend() {
    // As high as its rows, up to four of them; more scroll.
    if (m_legend->count() == 0)
        return;
    // Item rectangles are up to date only after a layout, and the number of rows depends on the
    // list's present width.
    m_legend->doItemsLayout();
    // The list flows from left to right, so the last item lies in the lowest row. bottom() is
    // inclusive, hence the 1 added below: from a top of 2 to a bottom of 41 makes 40 pixels, to
    // which the spacing and the frame are added.
    const QRect last = m_legend->visualItemRect(m_legend->item(m_legend->count() - 1));
    const QRect first = m_legend->visualItemRect(m_legend->item(0));
    const int content =
        last.bottom() - first.top() + 1 + 2 * m_legend->spacing() + 2 * m_legend->frameWidth();
    m_legend->setFixedHeight(std::min(content, 4 * (fontMetrics().height() + 8)));
}

void ChartPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_legend->isVisible())
        fitLegend();
}

void ChartPage::resetZoom() {
    if (m_data.isEmpty())
        return;
    zoomTo(m_fullFrom, m_fullTo);
}

// The single place where the visible span is set; zooming, panning, ranges and rebuilds all end
// here. The order matters: the span first, then the ticks, then the scale from the values within
// the span, then the points placed by that scale. A span that is empty, reversed or not a number
// leaves everything as it was.
void ChartPage::zoomTo(double from, double to) {
    if (m_data.isEmpty() || !(to > from))
        return;
    // Widened around its middle: a drag over 20 seconds shows a whole minute, with 20 more seconds
    // on either side.
    if (to - from < NarrowestSpan) {
        const double middle = (from + to) / 2;
        from = middle - NarrowestSpan / 2;
        to = middle + NarrowestSpan / 2;
    }
    m_from = from;
    m_to = to;
    const int width = std::max(1, int(m_chart->plotArea().width()));
    // A plot 900 pixels wide asks for 900 / 90 = 10 ticks; one of 100 pixels would get one and is
    // raised to two.
    m_ticks = ChartData::timeTicks(from, to, std::clamp(width / TickSpacing, 2, ChartData::MostTicks));
    // The old categories have to go before new ones are added, since the axis ignores a label it
    // already has and an end that does not lie beyond the previous one. For the same reason ticks
    // exactly on the edge of the span are left out below.
    for (const QString& label : m_timeAxis->categoriesLabels())
        m_timeAxis->remove(label);
    m_timeAxis->setStartValue(from);
    for (const TimeTick& tick : m_ticks)
        if (tick.time > from && tick.time < to)
            m_timeAxis->append(tick.label, tick.time);
    m_timeAxis->setRange(from, to);
    applyScale();
    redraw();
    updateGrid();
    describe();
}

void ChartPage::zoomBy(double factor, double at) {
    if (m_data.isEmpty() || !(factor > 0))
        return;
    const double span = m_to - m_from;
    const double share = span > 0 ? std::clamp((at - m_from) / span, 0.0, 1.0) : 0.5;
    const double first = m_fullFrom;
    const double last = m_fullTo;
    double newSpan = std::min(span / factor, last - first);
    double from = at - share * newSpan;
    double to = from + newSpan;
    // Widening stops at the log's own span, shifted back inside it.
    if (from < first) {
        to += first - from;
        from = first;
    }
    // After the first shift the end is first + newSpan, which is not beyond last because newSpan
    // was capped at the full length; so one shift at most takes effect.
    if (to > last) {
        from -= to - last;
        to = last;
    }
    zoomTo(from, to);
}

void ChartPage::panBy(double share) {
    if (m_data.isEmpty())
        return;
    const double span = m_to - m_from;
    // With a log of days 0 to 100 and days 85 to 95 in view, a share of 1 would start at day 95;
    // the limit is 90, which shows 90 to 100. Taking m_from into the limits covers a view that
    // already reaches past an end, such as a range up to the present: it can go no further out,
    // but it does not jump back either.
    double from = m_from + share * span;
    // Within the log's span; a span wider than the log stays where it is.
    from = std::min(from, std::max(m_fullTo - span, m_from));
    from = std::max(from, std::min(m_fullFrom, m_from));
    if (from != m_from)
        zoomTo(from, from + span);
}

// Fills the series with points for the current span, unit and top. For each line it takes the
// decimated points, cuts them at gaps and deals the stretches out to the line and its extras. The
// points are kept in m_drawn, where pointAt, hoverAt and pictureTitle look them up later.
void ChartPage::redraw() {
    m_columns = int(m_chart->plotArea().width());
    m_tip.clear();
    if (m_data.isEmpty())
        return;
    const int columns = std::max(1, m_columns);
    const double columnWidth = (m_to - m_from) / columns;
    const auto& shown = m_data.series();
    QList<QPointF> clipped;
    for (size_t i = 0; i < shown.size() && i < size_t(m_lines.size()); ++i) {
        m_drawn[i] = m_data.decimate(*shown[i], m_from, m_to, columns);
        const std::vector<ChartPoint>& drawn = m_drawn[i];
        // A negative spacing leaves the line in one piece, as the test below asks for a spacing of
        // at least 0.
        const double spacing = m_data.usualSpacing(*shown[i]);
        const bool visible = m_lines[int(i)]->isVisible();
        // Stretches between gaps: a drawn gap that, less a column at either end, still exceeds three
        // times the usual spacing is a gap in the records too.
        QList<QList<QPointF>> stretches(1);
        QList<QPointF> singles;
        size_t stretchStart = 0;
        const auto endStretch = [&](size_t end) {
            // A stretch narrower than two columns draws no visible line: its points are markers.
            if (end > stretchStart && drawn[end - 1].time - drawn[stretchStart].time < 2 * columnWidth)
                for (size_t k = stretchStart; k < end; ++k)
                    singles.append(QPointF(drawn[k].time, yOf(drawn[k].value)));
        };
        for (size_t k = 0; k < drawn.size(); ++k) {
            // With a usual spacing of one day and columns of 0.1 day, the line breaks when two
            // drawn points are more than 3 + 0.2 = 3.2 days apart.
            if (k > 0 && spacing >= 0 && drawn[k].time - drawn[k - 1].time - 2 * columnWidth > 3 * spacing) {
                // Called before stretchStart moves on, because the lambda reads it as the start of
                // the stretch that ends here.
                endStretch(k);
                stretchStart = k;
                stretches.append(QList<QPointF>());
            }
            const double y = yOf(drawn[k].value);
            // clamp returns a value within the limits unchanged, so any difference means that the
            // point was moved to the edge; it then gets a triangle there. The neighbours that
            // decimate adds from outside the span get none.
            if (y != drawn[k].value * m_unit && visible && drawn[k].time >= m_from && drawn[k].time <= m_to)
                clipped.append(QPointF(drawn[k].time, y));
            stretches.back().append(QPointF(drawn[k].time, y));
        }
        endStretch(drawn.size());
        // The list of stretches starts with one entry, so front() is valid even without points and
        // then simply empties the line.
        m_lines[int(i)]->replace(stretches.front());
        QList<QLineSeries*>& extras = m_extra[int(i)];
        // The extras are a stock that grows as needed: three stretches take two of them. When a
        // later redraw finds a single stretch, both are emptied below and kept for reuse.
        while (extras.size() < stretches.size() - 1) {
            auto* extra = new QLineSeries;
            extra->setPen(m_lines[int(i)]->pen());
            extra->setVisible(visible);
            m_chart->addSeries(extra);
            extra->attachAxis(m_timeAxis);
            extra->attachAxis(m_valueAxis);
            hideFromLegend(m_chart, extra);
            extras << extra;
        }
        for (qsizetype k = 0; k < extras.size(); ++k)
            extras[k]->replace(k + 1 < stretches.size() ? stretches[k + 1] : QList<QPointF>());
        m_singles[int(i)]->replace(singles);
        if (int(i) < m_bands.size()) {
            // Each column's whole range, broken where the line is: across a gap the upper edge runs down
            // onto the lower one, so that nothing is filled there.
            const std::vector<BandPoint> band = m_data.band(*shown[i], m_from, m_to, columns);
            QList<QPointF> upper, lower;
            for (size_t k = 0; k < band.size(); ++k) {
                const QPointF low(band[k].time, yOf(band[k].low));
                if (k > 0 && band[k].time - band[k - 1].time - 2 * columnWidth > 3 * spacing) {
                    // lower.back() is still the low point of the column before the gap, since this
                    // column's own is appended further down. The upper edge thus drops to the old
                    // low point and follows the lower edge across to the new one.
                    upper.append(lower.back());
                    upper.append(low);
                }
                upper.append(QPointF(band[k].time, yOf(band[k].high)));
                lower.append(low);
            }
            m_bands[int(i)]->upperSeries()->replace(upper);
            m_bands[int(i)]->lowerSeries()->replace(lower);
            // Hollow: a bucket of few runs, and a first or last one the records cover only in part.
            QList<QPointF> sparse, partial;
            // A bucket that is both partial and sparse gets one mark, the one for partial.
            for (const ChartPoint& point : drawn) {
                const QPointF at(point.time, yOf(point.value));
                if (point.partial)
                    partial.append(at);
                else if (point.sparse)
                    sparse.append(at);
            }
            m_sparse[int(i)]->replace(sparse);
            m_partial[int(i)]->replace(partial);
        }
    }
    m_clipped->replace(clipped);
    m_nominal->replace(QList<QPointF>{QPointF(m_from, 100.0), QPointF(m_to, 100.0)});
    drawPlan();
    // The choice is kept as a record's position, not as a place in the plot. If decimation leaves
    // that point out at this zoom, the marker is not drawn, but the choice stands and the marker
    // returns when the point does.
    QList<QPointF> chosen;
    if (m_chosen.line >= 0 && size_t(m_chosen.line) < m_drawn.size())
        for (const ChartPoint& point : m_drawn[size_t(m_chosen.line)])
            if (point.position == m_chosen.position)
                chosen.append(QPointF(point.time, yOf(point.value)));
    m_chosenMarker->replace(chosen);
}

void ChartPage::drawPlan() {
    // The connect speed in force as steps, from the first drawn record on and to the span's end.
    QList<QPointF> steps;
    const std::vector<ChartData::PlanStep> plans = m_data.plansWithin(m_from, m_to);
    // Each speed gives two points at the same height. With 16 Mbit/s from day 0 and 50 from day
    // 10, the points are (0, 16), (10, 16), (10, 50) and (end, 50), which join into a step. Speeds
    // are stored in bit/s, so 16000000 is divided down to 16 before yOf applies the axis' unit.
    for (size_t i = 0; i < plans.size(); ++i) {
        const double y = yOf(double(plans[i].speed) / 1e6);
        const double start = std::max(plans[i].time, m_from);
        // The last step runs to the edge of the view; max keeps its end from lying before its
        // start.
        const double end = i + 1 < plans.size() ? plans[i + 1].time : std::max(m_to, start);
        steps << QPointF(start, y) << QPointF(end, y);
    }
    m_plan->replace(steps);
    // The changes in view, each named by a label above its marker; too many to read are left unnamed.
    for (QGraphicsSimpleTextItem* label : m_changeLabels)
        delete label;
    m_changeLabels.clear();
    if (m_data.isEmpty())
        return;
    // Taken from the whole log, not just the view, because a label names the speed before the
    // change too, and that step can lie to the left of the plot. Counting starts at 1, as the
    // first step changes nothing.
    const std::vector<ChartData::PlanStep> all = m_data.planSteps();
    std::vector<size_t> shown;
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].time >= m_from && all[i].time <= m_to)
            shown.push_back(i);
    if (shown.size() > size_t(ChartData::MostTicks))
        return;
    const QRectF plot = m_chart->plotArea();
    const QFontMetrics metrics(m_timeAxis->labelsFont());
    for (size_t n = 0; n < shown.size(); ++n) {
        const ChartData::PlanStep& change = all[shown[n]];
        auto* label = new QGraphicsSimpleTextItem(
            ChartData::changeText(all[shown[n] - 1].speed, change.speed), m_chart);
        // The axes' font, which an SVG export swaps for a generic one.
        label->setFont(m_timeAxis->labelsFont());
        label->setBrush(palette().color(QPalette::WindowText));
        const QPointF at = m_chart->mapToPosition(QPointF(change.time, 0), m_speedMarkers);
        // A label wider than the plot would make the upper limit smaller than the lower one, which
        // std::clamp does not allow; the inner max then sets it at the left edge.
        const double width = label->boundingRect().width();
        // Within the plot, and every other one a line lower so that neighbours do not overlap.
        const double x =
            std::clamp(at.x() - width / 2, plot.left(), std::max(plot.left(), plot.right() - width));
        label->setPos(x, plot.top() + 2 + double(n % 2) * (metrics.height() + 1));
        label->setZValue(10);
        m_changeLabels << label;
    }
}

QStringList ChartPage::speedChangeLabels() const {
    QStringList texts;
    for (const QGraphicsSimpleTextItem* label : m_changeLabels)
        texts << label->text();
    return texts;
}

// In the view's viewport coordinates, those of the mouse events, whereas the chart reports its
// plot area in its own. The way leads through the scene, as it does in positionOf.
QRectF ChartPage::plotArea() const {
    const QRectF area = m_chart->plotArea();
    return QRectF(m_view->mapFromScene(m_chart->mapToScene(area.topLeft())),
                  m_view->mapFromScene(m_chart->mapToScene(area.bottomRight())));
}

QPointF ChartPage::positionOf(int line, const ChartPoint& point) const {
    if (line < 0 || line >= m_lines.size())
        return {};
    return m_view->mapFromScene(
        m_chart->mapToScene(m_chart->mapToPosition(QPointF(point.time, yOf(point.value)), m_lines[line])));
}

double ChartPage::timeAt(int viewportX) const {
    const QRectF plot = plotArea();
    if (plot.width() <= 0)
        return m_from;
    // For a plot that starts at x = 50 and is 600 wide, x = 200 gives (200 - 50) / 600 = 0.25, a
    // quarter into the span. Positions outside the plot give the time at its nearer edge.
    const double share = std::clamp((viewportX - plot.left()) / plot.width(), 0.0, 1.0);
    return m_from + share * (m_to - m_from);
}

// Goes through the points that were really drawn, not through all records, so the pointer finds
// just what can be seen. Hidden lines are passed over, and so are the points beyond the edges that
// merely carry the line on.
ChartPage::Hit ChartPage::pointAt(QPoint viewportPos) const {
    Hit best;
    double nearest = HitRadius * HitRadius + 1;
    for (int line = 0; line < m_lines.size(); ++line) {
        if (!m_lines[line]->isVisible())
            continue;
        for (const ChartPoint& point : m_drawn[size_t(line)]) {
            if (point.time < m_from || point.time > m_to)
                continue;
            const QPointF at = positionOf(line, point) - QPointF(viewportPos);
            const double distance = at.x() * at.x() + at.y() * at.y();
            // The chosen group's line lies on top of its sites': on a tie it wins; otherwise the later.
            const bool bestOnTop = best.line == 0 && m_data.chosenGroup() >= 0;
            if (distance < nearest || (distance == nearest && !bestOnTop)) {
                nearest = distance;
                best = Hit{line, point.position};
            }
        }
    }
    return best;
}

void ChartPage::hoverAt(QPoint viewportPos, QPoint globalPos) {
    const Hit hit = pointAt(viewportPos);
    if (hit.line < 0) {
        // Hides the tip only if the page has put one up, and so does not disturb tips of other
        // widgets.
        if (!m_tip.isEmpty())
            QToolTip::hideText();
        m_tip.clear();
        return;
    }
    const ChartSeries& series = *m_data.series()[size_t(hit.line)];
    // A hit carries no more than the line and the record's position; the tip needs the whole
    // point, with what an average has gathered.
    for (const ChartPoint& point : m_drawn[size_t(hit.line)]) {
        if (point.position == hit.position) {
            m_tip = m_data.tipText(series, point);
            break;
        }
    }
    QToolTip::showText(globalPos, m_tip, m_view->viewport());
}

// A click beside all points clears the choice. The redraw comes after choose, since it places the
// marker, and the signal comes last, when the page is in its new state. For an average the record
// sent is the one its point refers to.
void ChartPage::clickAt(QPoint viewportPos) {
    const Hit hit = pointAt(viewportPos);
    // An average stands for many runs: it is chosen, but as no run to delete.
    choose(hit, hit.line >= 0 && m_data.average() != ChartData::Average::None);
    redraw();
    if (hit.line >= 0)
        emit recordClicked(m_data.record(hit.position));
}

void ChartPage::choose(Hit hit, bool average) {
    // Compared before the new values are stored, and the signal goes out at the very end, so its
    // receivers find the new choice in place and are not called for a choice that stays the same.
    const bool changed =
        hit.line != m_chosen.line || hit.position != m_chosen.position || average != m_averageChosen;
    m_chosen = hit;
    m_averageChosen = hit.line >= 0 && average;
    // Giving up the choice also ends the keyboard cursor; the accessible description then returns
    // from the point's text to the summary of the chart.
    if (hit.line < 0 && !m_cursorTip.isEmpty()) {
        m_cursorTip.clear();
        announce(summary());
    }
    if (changed)
        emit chosenChanged();
}

QString ChartPage::summary() const {
    std::vector<bool> hidden;
    for (QLineSeries* line : m_lines)
        hidden.push_back(!line->isVisible());
    return ChartSummary::Text(m_data, m_from, m_to, hidden);
}

void ChartPage::describe() {
    // The cursor's tip stands while the cursor is on a point.
    if (m_cursorTip.isEmpty())
        announce(summary());
}

void ChartPage::announce(const QString& text) {
    m_view->setAccessibleDescription(text);
    // The description is stored in any case, so it can be read on request; the event is for
    // assistive technology that is listening at this moment.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_view, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// The stops of the keyboard cursor on a line: its averages if there are any, otherwise each of its
// points. Unlike m_drawn this is not thinned out to the pixels, so the cursor also reaches runs
// that share a column with others.
std::vector<ChartPoint> ChartPage::cursorPoints(int line) const {
    const ChartSeries& series = *m_data.series()[size_t(line)];
    if (const std::vector<ChartPoint>* buckets = m_data.averagesOf(series))
        return *buckets;
    std::vector<ChartPoint> points;
    points.reserve(series.points.size());
    for (const quint32 position : series.points)
        points.push_back(ChartPoint{m_data.record(position)->DateTime, m_data.percent(series, position),
                                    position, m_data.value(series, position)});
    return points;
}

void ChartPage::moveCursor(int step) {
    if (m_data.isEmpty() || m_lines.isEmpty())
        return;
    int line = m_chosen.line;
    // Without a usable choice the cursor starts on the first visible line; if all are hidden it
    // does not move.
    if (line < 0 || line >= m_lines.size() || !m_lines[line]->isVisible()) {
        line = -1;
        for (int l = 0; l < m_lines.size() && line < 0; ++l)
            if (m_lines[l]->isVisible())
                line = l;
        if (line < 0)
            return;
    }
    const std::vector<ChartPoint> points = cursorPoints(line);
    if (points.empty())
        return;
    qsizetype index = -1;
    if (line == m_chosen.line) {
        const auto at = std::find_if(points.begin(), points.end(),
                                     [this](const ChartPoint& p) { return p.position == m_chosen.position; });
        if (at != points.end())
            index =
                std::clamp(qsizetype(at - points.begin()) + step, qsizetype(0), qsizetype(points.size()) - 1);
    }
    if (index < 0) {
        // From the edge of the span in view that the step points away from.
        const auto first = std::find_if(points.begin(), points.end(),
                                        [this](const ChartPoint& p) { return p.time >= m_from; });
        const auto last = std::find_if(points.rbegin(), points.rend(),
                                       [this](const ChartPoint& p) { return p.time <= m_to; });
        // With days 10 to 20 in view and points at 5, 12, 18 and 25, a step forward starts at 12,
        // a step back at 18. If no point lies on the wanted side of the edge, the result is one
        // past the end or -1, and the clamp turns it into the last or the first point.
        index = step > 0 ? qsizetype(first - points.begin()) : qsizetype(points.rend() - last) - 1;
        index = std::clamp(index, qsizetype(0), qsizetype(points.size()) - 1);
    }
    showCursor(line, points[size_t(index)]);
}

void ChartPage::moveCursorToLine(int step) {
    if (m_data.isEmpty() || m_lines.isEmpty())
        return;
    const double time = m_chosen.line >= 0 ? m_data.record(m_chosen.position)->DateTime : (m_from + m_to) / 2;
    // Without a choice the count starts just outside the list, so that Down enters at the first
    // line and Up at the last.
    int line = m_chosen.line < 0 ? (step > 0 ? -1 : int(m_lines.size())) : m_chosen.line;
    // Passes over hidden lines. Running out at the top or bottom leaves the cursor where it was.
    do {
        line += step;
    } while (line >= 0 && line < m_lines.size() && !m_lines[line]->isVisible());
    if (line < 0 || line >= m_lines.size())
        return;
    // That line's point nearest in time.
    const std::vector<ChartPoint> points = cursorPoints(line);
    if (points.empty())
        return;
    // The search relies on the points being in time order. It finds the first one at or after the
    // wanted time; past the end the last point is taken, which exists because an empty list was
    // turned away above.
    const auto after = std::lower_bound(points.begin(), points.end(), time,
                                        [](const ChartPoint& p, double t) { return p.time < t; });
    auto nearest = after == points.end() ? after - 1 : after;
    // The earlier neighbour must be strictly nearer: for a time of 10 between points at 8 and 12
    // the later one is taken.
    if (after != points.begin() && after != points.end() && time - (after - 1)->time < after->time - time)
        nearest = after - 1;
    showCursor(line, *nearest);
}

void ChartPage::showCursor(int line, const ChartPoint& point) {
    // Brought into view, the span kept.
    if (point.time < m_from || point.time > m_to) {
        const double span = m_to - m_from;
        // Centres the point. This has to happen before positionOf is used below, as the tip's
        // place depends on the new span.
        zoomTo(point.time - span / 2, point.time + span / 2);
    }
    choose(Hit{line, point.position}, m_data.average() != ChartData::Average::None);
    redraw();
    const ChartSeries& series = *m_data.series()[size_t(line)];
    // Set after redraw, which clears m_tip. The copy in m_cursorTip survives later redraws and
    // keeps describe from replacing the point's text with the summary.
    m_tip = m_data.tipText(series, point);
    m_cursorTip = m_tip;
    const QPoint at = positionOf(line, point).toPoint();
    QToolTip::showText(m_view->viewport()->mapToGlobal(at), m_tip, m_view->viewport());
    announce(m_tip);
    emit recordClicked(m_data.record(point.position));
}

// The records behind the choice: one position is widened to all lines of its run. The result is
// empty with no choice and also for an average, so that a caller cannot take the one record an
// average refers to for the run meant.
std::vector<const TConnectLog*> ChartPage::chosenRun() const {
    std::vector<const TConnectLog*> records;
    if (m_chosen.line < 0 || m_averageChosen || m_data.isEmpty())
        return records;
    for (const quint32 position : m_data.runLines(m_chosen.position))
        records.push_back(m_data.record(position));
    return records;
}

QString ChartPage::pictureTitle() const {
    // The span of the records drawn, not of the axis with its margins.
    double first = m_to;
    // The limits start out reversed, so the first visible point sets both. If none is found they
    // stay reversed, and the title names the span of the axis instead. An average counts with the
    // first and last time it covers, not with the time it is drawn at.
    double last = m_from;
    const bool averaged = m_data.average() != ChartData::Average::None;
    for (int line = 0; line < m_lines.size() && size_t(line) < m_drawn.size(); ++line) {
        if (!m_lines[line]->isVisible())
            continue;
        for (const ChartPoint& point : m_drawn[size_t(line)]) {
            if (point.time < m_from || point.time > m_to)
                continue;
            first = std::min(first, averaged ? point.first : point.time);
            last = std::max(last, averaged ? point.last : point.time);
        }
    }
    if (first > last) {
        first = m_from;
        last = m_to;
    }
    const auto instant = [](double t) {
        return DateToStr(t) + u' ' + TimeToStr(t).left(5);
    };
    const QString average = averaged ? tr("%1 averages").arg(m_averageBox->currentText()) : tr("no averages");
    return tr("Quorizer performance chart: %1, %2 \u2013 %3, %4, %5")
        .arg(m_groups->currentText(), instant(first), instant(last), m_show->currentText(), average);
}

// Renders the page as it looks now into memory: the title, the chart and the legend list one below
// the other, or just the notice when there are no records. The format "SVG" gives a vector
// picture, any other a PNG.
QByteArray ChartPage::picture(const char* format) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QWidget* shown = m_stack->currentWidget();
    const bool empty = shown == m_empty;
    const QSize own = empty ? shown->size() : m_view->size();
    // A title line: the group and the span drawn.
    const QString title = empty ? QString() : pictureTitle();
    const bool svg = qstrcmp(format, "SVG") == 0;
    // Other programs draw the SVG with their own fonts: it names a generic family, and the texts are
    // laid out with a font that has one.
    QFont textFont = font();
    if (svg) {
        textFont = QFont(QStringLiteral("sans-serif"));
        textFont.setPixelSize(12);
    }
    // Measured with the font the title is drawn in, which is why the choice of font comes first.
    const int titleHeight = empty ? 0 : QFontMetrics(textFont).height() + 8;
    const int legendHeight = !empty && m_legend->isVisible() ? m_legend->height() : 0;
    const QSize size(own.width(), own.height() + titleHeight + legendHeight);
    auto* chart = const_cast<QChart*>(m_chart);
    // A copy, taken before the fonts are swapped, and also the sign for the way back: useFont
    // compares addresses, so restoring works only when this very variable is passed, not another
    // font equal to it. Then the axis titles get their scalable font again and the legend list
    // goes back to inheriting its own.
    const QFont chartFont = chart->legend()->font();
    const auto useFont = [&](const QFont& chosen) {
        chart->legend()->setFont(chosen);
        for (QAbstractAxis* axis :
             {static_cast<QAbstractAxis*>(m_timeAxis), static_cast<QAbstractAxis*>(m_valueAxis)}) {
            axis->setLabelsFont(chosen);
            axis->setTitleFont(&chosen == &chartFont ? axisTitleFont(font()) : chosen);
        }
        for (QGraphicsSimpleTextItem* label : m_changeLabels)
            label->setFont(chosen);
        m_legend->setFont(&chosen == &chartFont ? QFont() : chosen);
        // Laid out again at once, with the font's own widths.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (chart->layout())
            chart->layout()->activate();
    };
    const auto paint = [&](QPainter& painter) {
        if (empty) {
            shown->render(&painter);
            return;
        }
        painter.setFont(textFont);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(4, 0, size.width() - 8, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (svg)
            useFont(textFont);
        m_view->render(&painter, QRectF(QPointF(0, titleHeight), QSizeF(own)), m_view->viewport()->rect());
        if (legendHeight > 0)
            m_legend->render(&painter, QPoint(0, titleHeight + own.height()));
        // The swap happens on the live widgets, so it has to be undone before the next repaint on
        // the screen.
        if (svg)
            useFont(chartFont);
    };
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(tr("Quorizer performance chart"));
        QPainter painter(&generator);
        paint(painter);
        // Ended by hand, because the generator completes the document when the painter finishes;
        // the bytes returned below would otherwise be taken before that.
        painter.end();
        return bytes;
    }
    // At the screen's pixel ratio, as sharp as the chart shows.
    const qreal ratio = devicePixelRatioF();
    // For 800 by 500 at a ratio of 1.5 the image has 1200 by 750 pixels. With the ratio set on it,
    // the painting code goes on using the 800 by 500 coordinates.
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    // The pixels of a new image are uninitialised, and the title and the area around the legend
    // paint no background of their own.
    image.fill(palette().color(QPalette::Window));
    {
        // The inner scope finishes the painter before the image is encoded.
        QPainter painter(&image);
        paint(painter);
    }
    image.save(&buffer, "PNG");
    return bytes;
}
