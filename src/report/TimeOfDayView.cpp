// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/TimeOfDayView.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// A sequential scale from dark to light that stays readable with the common kinds of colour blindness.
const QColor ScaleStops[] = {QColor(68, 1, 84), QColor(59, 82, 139), QColor(33, 145, 140),
                             QColor(94, 201, 98), QColor(253, 231, 37)};
// Height in pixels of the colour bar. gridArea() reserves room for it and legendBar() draws with
// it, so both follow a change here.
constexpr int LegendHeight = 14;

// `day` runs from 0 (Monday) to 6 (Sunday) and is not checked here, so callers must keep it in
// range. The table only marks the names for translation; tr() looks them up on each call.
QString dayName(int day) {
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("TimeOfDayView", "Monday"),    QT_TRANSLATE_NOOP("TimeOfDayView", "Tuesday"),
        QT_TRANSLATE_NOOP("TimeOfDayView", "Wednesday"), QT_TRANSLATE_NOOP("TimeOfDayView", "Thursday"),
        QT_TRANSLATE_NOOP("TimeOfDayView", "Friday"),    QT_TRANSLATE_NOOP("TimeOfDayView", "Saturday"),
        QT_TRANSLATE_NOOP("TimeOfDayView", "Sunday")};
    return TimeOfDayView::tr(names[day]);
}

} // namespace

TimeOfDayView::TimeOfDayView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pbTimeOfDay"));
    setAccessibleName(tr("Time of day"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouse moves would arrive only while a button is held, and hovering would
    // show no tip.
    setMouseTracking(true);
    setAutoFillBackground(true);
}

QSize TimeOfDayView::sizeHint() const {
    return QSize(640, 320);
}

// The cursor keeps its cell when the data changes. It still goes through moveCursor() to renew the
// accessible description, which is why grid, unit and scale must be stored first: cellText() reads
// all three.
void TimeOfDayView::setGrid(const TimeOfDayGrid& grid, const QString& unit, double scale) {
    m_grid = grid;
    m_unit = unit;
    m_scale = scale;
    moveCursor(m_day, m_hour);
    update();
}

// Worked out anew from the font and the widget's size on each call. Cells, legend, painting and
// mouse hits all derive from it, so they agree after a resize or font change.
QRect TimeOfDayView::gridArea() const {
    const QFontMetrics metrics(font());
    int nameWidth = 0;
    for (int day = 0; day < TimeOfDayGrid::Days; ++day)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(dayName(day)));
    const int top = metrics.height() + 6;
    // Two text lines, the legend's heading and its end labels, plus the bar and the gaps between
    // them.
    const int bottom = 2 * metrics.height() + LegendHeight + 16;
    // The minimum of 24 by 7 pixels leaves each cell at least one pixel, even when the widget is
    // too small for the whole grid.
    return QRect(nameWidth + 10, top, std::max(24, width() - nameWidth - 18),
                 std::max(7, height() - top - bottom));
}

// Multiplying before dividing spreads the leftover pixels over the grid. With a width of 100, hour
// 0 spans offsets 0 to 3 and hour 5 spans 20 to 24. Neighbours share the same computed edge, so
// there are neither gaps nor overlaps.
QRect TimeOfDayView::cellRect(int day, int hour) const {
    const QRect area = gridArea();
    const int left = area.left() + area.width() * hour / TimeOfDayGrid::Hours;
    const int right = area.left() + area.width() * (hour + 1) / TimeOfDayGrid::Hours;
    const int top = area.top() + area.height() * day / TimeOfDayGrid::Days;
    const int bottom = area.top() + area.height() * (day + 1) / TimeOfDayGrid::Days;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Interpolates between the two nearest stops. With medians from 20 to 100, a value of 50 gives
// share 0.375 and position 1.5, halfway between the second and third stops: (46, 114, 140).
QColor TimeOfDayView::colourOf(double median) const {
    const double span = m_grid.highest - m_grid.lowest;
    // When all medians are equal the span is 0; the lightest colour is used instead of dividing by
    // zero.
    const double share = span > 0 ? std::clamp((median - m_grid.lowest) / span, 0.0, 1.0) : 1.0;
    const double at = share * double(std::size(ScaleStops) - 1);
    // Capped at the last but one stop, so that the highest value (position 4) takes stop 3 with
    // part 1 and `below + 1` stays inside the array.
    const size_t below = std::min(size_t(at), std::size(ScaleStops) - 2);
    const double part = at - double(below);
    const QColor& a = ScaleStops[below];
    const QColor& b = ScaleStops[below + 1];
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * part)),
                  int(std::lround(a.green() + (b.green() - a.green()) * part)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * part)));
}

// The count decides, not the median, as a median of 0 can be a real result. paintEvent() leaves a
// cell with an invalid colour unfilled.
QColor TimeOfDayView::cellColour(int day, int hour) const {
    const int cell = TimeOfDayGrid::cell(day, hour);
    return m_grid.count[size_t(cell)] > 0 ? colourOf(m_grid.median[size_t(cell)]) : QColor();
}

QString TimeOfDayView::valueText(double value) const {
    const double shown = value * m_scale;
    // Decimals depend on the scaled value, the one the user reads.
    const int decimals = m_unit == u"%" ? 0 : std::abs(shown) < 10 ? 2 : 1;
    QString text = QString::number(shown, 'f', decimals);
    // Zeros are cut only after a decimal point: "1.50" becomes "1.5" and "12.0" becomes "12",
    // while "100" must stay whole.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text + u' ' + m_unit;
}

// Serves both the tooltip and the accessible description. The last hour reads 23:00–24:00.
QString TimeOfDayView::cellText(int day, int hour) const {
    const int cell = TimeOfDayGrid::cell(day, hour);
    const QString when = tr("%1 %2:00\u2013%3:00")
                             .arg(dayName(day))
                             .arg(hour, 2, 10, QChar(u'0'))
                             .arg(hour + 1, 2, 10, QChar(u'0'));
    const int count = m_grid.count[size_t(cell)];
    if (count == 0)
        return tr("%1: no runs").arg(when);
    const QString median = valueText(m_grid.median[size_t(cell)]);
    return count == 1 ? tr("%1: median %2 over 1 run").arg(when, median)
                      : tr("%1: median %2 over %3 runs").arg(when, median).arg(count);
}

QRect TimeOfDayView::legendBar() const {
    const QRect area = gridArea();
    const QFontMetrics metrics(font());
    // The gap above the bar holds the heading that paintEvent() draws there.
    return QRect(area.left(), area.bottom() + metrics.height() + 10, std::min(area.width(), 320),
                 LegendHeight);
}

QString TimeOfDayView::lowestLabel() const {
    return m_grid.total > 0 ? valueText(m_grid.lowest) : QString();
}

QString TimeOfDayView::highestLabel() const {
    return m_grid.total > 0 ? valueText(m_grid.highest) : QString();
}

void TimeOfDayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette colours = palette();
    const QFontMetrics metrics(font());
    painter.setPen(colours.color(QPalette::WindowText));
    const QRect area = gridArea();
    for (int day = 0; day < TimeOfDayGrid::Days; ++day) {
        const QRect row = cellRect(day, 0);
        painter.drawText(QRect(0, row.top(), area.left() - 6, row.height()),
                         Qt::AlignRight | Qt::AlignVCenter, dayName(day));
    }
    // Only each third hour is named, which gives its label the width of three cells.
    for (int hour = 0; hour < TimeOfDayGrid::Hours; hour += 3) {
        const QRect cell = cellRect(0, hour);
        painter.drawText(QRect(cell.left(), 0, 3 * cell.width(), area.top() - 2),
                         Qt::AlignLeft | Qt::AlignBottom,
                         QStringLiteral("%1:00").arg(hour, 2, 10, QChar(u'0')));
    }
    for (int day = 0; day < TimeOfDayGrid::Days; ++day) {
        for (int hour = 0; hour < TimeOfDayGrid::Hours; ++hour) {
            const QRect cell = cellRect(day, hour);
            const QColor colour = cellColour(day, hour);
            if (colour.isValid())
                painter.fillRect(cell, colour);
            painter.setPen(colours.color(QPalette::Mid));
            // A one-pixel outline reaches one pixel beyond the rectangle's size, hence the
            // reduction.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
    // Drawn after all the cells, or the borders of later cells would cover it. The inset keeps the
    // three-pixel pen inside its own cell.
    if (hasFocus()) {
        QPen cursor(colours.color(QPalette::Highlight));
        cursor.setWidth(3);
        painter.setPen(cursor);
        painter.drawRect(cellRect(m_day, m_hour).adjusted(1, 1, -2, -2));
    }
    // The legend: the scale from the lowest median to the highest, named at both ends.
    const QRect bar = legendBar();
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    // The stops are evenly spaced, as in colourOf(), so the bar matches the cells.
    for (size_t i = 0; i < std::size(ScaleStops); ++i)
        gradient.setColorAt(double(i) / double(std::size(ScaleStops) - 1), ScaleStops[i]);
    painter.fillRect(bar, gradient);
    painter.setPen(colours.color(QPalette::WindowText));
    // Uses the widget's width, since the bar can be narrower than the text.
    painter.drawText(QRect(bar.left(), bar.top() - metrics.height() - 4, width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     m_grid.total > 0 ? tr("Median by weekday and hour") : tr("No runs in this range"));
    if (m_grid.total > 0) {
        painter.drawText(QRect(bar.left(), bar.bottom() + 2, bar.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, lowestLabel());
        painter.drawText(QRect(bar.left(), bar.bottom() + 2, bar.width(), metrics.height()),
                         Qt::AlignRight | Qt::AlignTop, highestLabel());
    }
}

// Keys, clicks and new data all set the cursor here. Clamping stops it at the edges without
// wrapping: Right at hour 23 stays at 23 on the same day.
void TimeOfDayView::moveCursor(int day, int hour) {
    m_day = std::clamp(day, 0, TimeOfDayGrid::Days - 1);
    m_hour = std::clamp(hour, 0, TimeOfDayGrid::Hours - 1);
    setAccessibleDescription(cellText(m_day, m_hour));
    // The description is already set by now, so a screen reader that reacts to the event reads the
    // new text.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void TimeOfDayView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(m_day, m_hour - 1);
        break;
    case Qt::Key_Right:
        moveCursor(m_day, m_hour + 1);
        break;
    case Qt::Key_Up:
        moveCursor(m_day - 1, m_hour);
        break;
    case Qt::Key_Down:
        moveCursor(m_day + 1, m_hour);
        break;
    case Qt::Key_Home:
        moveCursor(m_day, 0);
        break;
    case Qt::Key_End:
        moveCursor(m_day, TimeOfDayGrid::Hours - 1);
        break;
    default:
        // Other keys go to the base class, which lets them pass on to the parent; the return skips
        // the accept() below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TimeOfDayView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Searching with cellRect() repeats the rounding used for drawing, so the tip belongs to the
    // cell under the pointer.
    for (int day = 0; day < TimeOfDayGrid::Days; ++day)
        for (int hour = 0; hour < TimeOfDayGrid::Hours; ++hour)
            if (cellRect(day, hour).contains(pos)) {
                QToolTip::showText(event->globalPosition().toPoint(), cellText(day, hour), this);
                return;
            }
    QToolTip::hideText();
}

void TimeOfDayView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    for (int day = 0; day < TimeOfDayGrid::Days; ++day)
        for (int hour = 0; hour < TimeOfDayGrid::Hours; ++hour)
            if (cellRect(day, hour).contains(pos))
                moveCursor(day, hour);
    // A press outside the cells leaves the cursor where it was but still takes the focus, which
    // makes the cursor visible and the arrow keys work.
    setFocus(Qt::MouseFocusReason);
}
