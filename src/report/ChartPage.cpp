// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ChartPage.h"
#include "report/ChartSummary.h"

#include "data/DateTime.h"
#include "log/ConnLog.h"

#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStackedWidget>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Eight colours that stay apart from each other, also for the common kinds of colour blindness.
const QColor LineColours[] = {QColor(0, 114, 178),   QColor(213, 94, 0),  QColor(0, 158, 115),
                              QColor(204, 121, 167), QColor(230, 159, 0), QColor(86, 180, 233),
                              QColor(117, 112, 179), QColor(140, 86, 75)};
const QColor GroupAmongSitesColour(48, 48, 48);
constexpr int HitRadius = 8;
constexpr int DragThreshold = 4;
// A minute: narrower spans show nothing a user could tell apart.
constexpr double NarrowestSpan = 1.0 / 1440.0;

qint64 axisValue(double dateTime) {
    return FromDateTime(dateTime).toMSecsSinceEpoch();
}

// The chart's view: the pointer's doings go to the page; a drag along the time axis shows a band.
class ChartView : public QChartView {
public:
    ChartView(QChart* chart, ChartPage* page)
        : QChartView(chart, page)
        , m_page(page)
        , m_band(new QRubberBand(QRubberBand::Rectangle, viewport())) {
        setRubberBand(QChartView::NoRubberBand);
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        // Nothing here answers keys; a click leaves the focus where it was.
        setFocusPolicy(Qt::NoFocus);
        m_band->hide();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_pressAt = event->position().toPoint();
            m_pressed = true;
        }
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint pos = event->position().toPoint();
        if (m_pressed && std::abs(pos.x() - m_pressAt.x()) >= DragThreshold) {
            // The band spans the plot's height: only the time axis zooms.
            const QRect plot = m_page->plotArea().toRect();
            m_band->setGeometry(QRect(QPoint(std::min(pos.x(), m_pressAt.x()), plot.top()),
                                      QPoint(std::max(pos.x(), m_pressAt.x()), plot.bottom())));
            m_band->show();
            return;
        }
        m_page->hoverAt(pos, event->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !m_pressed)
            return;
        m_pressed = false;
        const QPoint pos = event->position().toPoint();
        m_band->hide();
        if (std::abs(pos.x() - m_pressAt.x()) >= DragThreshold) {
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
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            m_page->zoomBy(std::pow(1.25, steps), m_page->timeAt(event->position().toPoint().x()));
        event->accept();
    }
    void leaveEvent(QEvent* event) override {
        QChartView::leaveEvent(event);
        QToolTip::hideText();
    }

private:
    ChartPage* m_page;
    QRubberBand* m_band;
    QPoint m_pressAt;
    bool m_pressed = false;
};

} // namespace

ChartPage::ChartPage(QWidget* parent)
    : QWidget(parent) {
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
    auto* bar = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Group:"), chartSide);
    caption->setObjectName(QStringLiteral("lblGroup"));
    m_groups = new QComboBox(chartSide);
    m_groups->setObjectName(QStringLiteral("cmbGroup"));
    m_groups->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    caption->setBuddy(m_groups);
    bar->addWidget(caption);
    bar->addWidget(m_groups);
    bar->addStretch(1);
    chartLayout->addLayout(bar);

    m_chart = new QChart;
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_timeAxis = new QDateTimeAxis;
    m_timeAxis->setTickCount(7);
    m_percentAxis = new QValueAxis;
    m_percentAxis->setLabelFormat(QStringLiteral("%d %%"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_percentAxis, Qt::AlignLeft);
    m_nominal = new QLineSeries;
    m_nominal->setName(QStringLiteral("100 % (nominal speed)"));
    m_chart->addSeries(m_nominal);
    m_nominal->attachAxis(m_timeAxis);
    m_nominal->attachAxis(m_percentAxis);
    QPen dashed(QColor(96, 96, 96));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidthF(1.0);
    m_nominal->setPen(dashed);

    m_view = new ChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chtPerformance"));
    m_view->setAccessibleName(QString::fromLatin1(Caption));
    m_view->setParent(chartSide);
    chartLayout->addWidget(m_view, 1);
    m_stack->addWidget(chartSide);

    m_empty = new QLabel(QString::fromLatin1(EmptyText), m_stack);
    m_empty->setObjectName(QStringLiteral("lblNoRecords"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setTextFormat(Qt::PlainText);
    m_stack->addWidget(m_empty);
    m_stack->setCurrentWidget(m_empty);

    connect(m_groups, &QComboBox::currentIndexChanged, this, &ChartPage::cmbGroupChange);
    // A new plot width asks for a new choice of points.
    connect(m_chart, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        if (int(area.width()) != m_columns)
            redraw();
    });
}

ChartPage::~ChartPage() = default;

void ChartPage::invalidate() {
    m_data.clear();
    m_stale = true;
    for (QLineSeries* line : m_lines)
        line->clear();
    m_drawn.clear();
    m_tip.clear();
    if (isVisible() && !m_reloadQueued) {
        m_reloadQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_reloadQueued = false;
                if (m_stale && isVisible())
                    reload();
            },
            Qt::QueuedConnection);
    }
}

void ChartPage::reload() {
    m_stale = false;
    m_data.load();
    applyLook();
    {
        const QSignalBlocker blocker(m_groups);
        m_groups->clear();
        m_groups->addItem(QStringLiteral("All groups"));
        m_groups->addItems(m_data.groupNames());
        m_groups->setCurrentIndex(0);
    }
    if (m_data.isEmpty()) {
        buildLines();
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentIndex(0);
    // Room above the highest percent, in steps of 20.
    m_highestShown = std::max(120, (m_data.highestPercent() / 20 + 1) * 20);
    m_percentAxis->setRange(0, m_highestShown);
    m_percentAxis->setTickCount(m_highestShown / 20 + 1);
    buildLines();
    // The whole log with a little room on either side.
    const double margin = std::max((m_data.lastTime() - m_data.firstTime()) * 0.02, 1.0 / 24.0);
    m_fullFrom = m_data.firstTime() - margin;
    m_fullTo = m_data.lastTime() + margin;
    resetZoom();
}

void ChartPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale)
        reload();
}

void ChartPage::applyLook() {
    const QPalette colours = palette();
    m_chart->setBackgroundBrush(colours.color(QPalette::Window));
    m_chart->setPlotAreaBackgroundBrush(colours.color(QPalette::Base));
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->legend()->setFont(font());
    m_chart->legend()->setLabelColor(colours.color(QPalette::WindowText));
    for (QAbstractAxis* axis :
         {static_cast<QAbstractAxis*>(m_timeAxis), static_cast<QAbstractAxis*>(m_percentAxis)}) {
        axis->setLabelsFont(font());
        axis->setLabelsColor(colours.color(QPalette::WindowText));
        axis->setGridLineColor(colours.color(QPalette::Midlight));
    }
}

void ChartPage::cmbGroupChange(int index) {
    if (m_data.isEmpty())
        return;
    m_data.chooseGroup(index - 1);
    buildLines();
    redraw();
}

void ChartPage::buildLines() {
    for (QLineSeries* line : m_lines) {
        m_chart->removeSeries(line);
        delete line;
    }
    m_lines.clear();
    m_drawn.clear();
    m_tip.clear();
    const auto& shown = m_data.series();
    for (size_t i = 0; i < shown.size(); ++i) {
        auto* line = new QLineSeries;
        line->setName(shown[i]->name);
        // The chosen group's own line stands out from its sites' in a dark grey, thicker; the sites (or
        // the groups) take the eight colours.
        const bool groupAmongSites = m_data.chosenGroup() >= 0 && shown[i]->kind == ChartSeries::Kind::Group;
        const size_t colour = m_data.chosenGroup() >= 0 ? i - 1 : i;
        QPen pen(groupAmongSites ? GroupAmongSitesColour : LineColours[colour % std::size(LineColours)]);
        pen.setWidthF(groupAmongSites ? 2.5 : 1.5);
        line->setPen(pen);
        m_chart->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_percentAxis);
        m_lines << line;
    }
    m_drawn.resize(shown.size());
    m_view->setAccessibleDescription(ChartSummary::Text(m_data));
    for (QLegendMarker* marker : m_chart->legend()->markers(m_nominal))
        marker->setVisible(!m_lines.isEmpty());
}

void ChartPage::resetZoom() {
    if (m_data.isEmpty())
        return;
    zoomTo(m_fullFrom, m_fullTo);
}

void ChartPage::zoomTo(double from, double to) {
    if (m_data.isEmpty() || !(to > from))
        return;
    if (to - from < NarrowestSpan) {
        const double middle = (from + to) / 2;
        from = middle - NarrowestSpan / 2;
        to = middle + NarrowestSpan / 2;
    }
    m_from = from;
    m_to = to;
    m_timeAxis->setFormat(ChartData::axisFormat(to - from));
    m_timeAxis->setRange(FromDateTime(from), FromDateTime(to));
    redraw();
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
    if (to > last) {
        from -= to - last;
        to = last;
    }
    zoomTo(from, to);
}

void ChartPage::redraw() {
    m_columns = int(m_chart->plotArea().width());
    m_tip.clear();
    if (m_data.isEmpty())
        return;
    const int columns = std::max(1, m_columns);
    const auto& shown = m_data.series();
    for (size_t i = 0; i < shown.size() && i < size_t(m_lines.size()); ++i) {
        m_drawn[i] = m_data.decimate(*shown[i], m_from, m_to, columns);
        QList<QPointF> points;
        points.reserve(qsizetype(m_drawn[i].size()));
        for (const ChartPoint& point : m_drawn[i])
            points.append(QPointF(double(axisValue(point.time)), point.percent));
        m_lines[int(i)]->replace(points);
    }
    m_nominal->replace(
        QList<QPointF>{QPointF(double(axisValue(m_from)), 100.0), QPointF(double(axisValue(m_to)), 100.0)});
}

QRectF ChartPage::plotArea() const {
    const QRectF area = m_chart->plotArea();
    return QRectF(m_view->mapFromScene(m_chart->mapToScene(area.topLeft())),
                  m_view->mapFromScene(m_chart->mapToScene(area.bottomRight())));
}

QPointF ChartPage::positionOf(int line, const ChartPoint& point) const {
    if (line < 0 || line >= m_lines.size())
        return {};
    return m_view->mapFromScene(m_chart->mapToScene(
        m_chart->mapToPosition(QPointF(double(axisValue(point.time)), point.percent), m_lines[line])));
}

double ChartPage::timeAt(int viewportX) const {
    const QRectF plot = plotArea();
    if (plot.width() <= 0)
        return m_from;
    const double share = std::clamp((viewportX - plot.left()) / plot.width(), 0.0, 1.0);
    return m_from + share * (m_to - m_from);
}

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
            // Later lines lie on top: on a tie they win.
            if (distance <= nearest) {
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
        if (!m_tip.isEmpty())
            QToolTip::hideText();
        m_tip.clear();
        return;
    }
    m_tip = m_data.tipText(*m_data.series()[size_t(hit.line)], hit.position);
    QToolTip::showText(globalPos, m_tip, m_view->viewport());
}

void ChartPage::clickAt(QPoint viewportPos) {
    const Hit hit = pointAt(viewportPos);
    if (hit.line >= 0)
        emit recordClicked(m_data.record(hit.position));
}

QByteArray ChartPage::picture(const char* format) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QWidget* shown = m_stack->currentWidget();
    const QSize size = shown->size();
    const auto paint = [&](QPainter& painter) {
        if (shown == m_empty)
            shown->render(&painter);
        else
            m_view->render(&painter, QRectF(QPointF(0, 0), QSizeF(m_view->size())),
                           m_view->viewport()->rect());
    };
    if (qstrcmp(format, "SVG") == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        const QSize own = shown == m_empty ? size : m_view->size();
        svg.setSize(own);
        svg.setViewBox(QRect(QPoint(0, 0), own));
        svg.setTitle(QStringLiteral("Quorizer performance chart"));
        QPainter painter(&svg);
        paint(painter);
        painter.end();
        return bytes;
    }
    QImage image(shown == m_empty ? size : m_view->size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        paint(painter);
    }
    image.save(&buffer, "PNG");
    return bytes;
}
