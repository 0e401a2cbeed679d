// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report window's "Performance Chart" page: the log's percentages (or download rates) over time, one
// line per group or, with a group chosen in the box above, that group's line and one per site of it; a
// line at 100 %; averages with their lowest-to-highest band; a tip on hover; a click picks a point (the
// list's row and Edit > Delete follow it); the wheel and a dragged band zoom the time axis, Shift+wheel
// and a right-button drag pan it, a double-click goes back. Only as many points as the plot has pixel
// columns are drawn (ChartData::decimate).

#include "chart/ChartData.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <vector>

class QAreaSeries;
class QCheckBox;
class QCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QListWidget;
class QMenu;
class QScatterSeries;
class QStackedWidget;
class QValueAxis;
class TConnectLog;
class TimeOfDayView;

class ChartPage : public QWidget {
    Q_OBJECT
public:
    static constexpr char Caption[] = QT_TRANSLATE_NOOP("ChartPage", "Performance Chart");
    static constexpr char EmptyText[] =
        QT_TRANSLATE_NOOP("ChartPage", "No records to chart yet: press Quorize in the main window.");

    // The chart of the given log's records.
    explicit ChartPage(const ConnectionLog& log, QWidget* parent = nullptr);
    ~ChartPage() override;

    // The records are about to change or go: the chart lets go of them now and reads them again when it
    // is next shown (at once when it is showing).
    void invalidate();
    // Reads the log's records now and shows the whole time span.
    void reload();
    bool isStale() const { return m_stale; }

    const ChartData& data() const { return m_data; }
    // The drawn lines in legend order (without the 100 % line) and what each draws.
    QList<QLineSeries*> lines() const { return m_lines; }
    const std::vector<ChartPoint>& drawnPoints(int line) const { return m_drawn[size_t(line)]; }
    QLineSeries* nominalLine() const { return m_nominal; }
    // In Mbit/s: the connect speed in force as a step line.
    QLineSeries* planLine() const { return m_plan; }
    // The labels of the speed changes in view, earliest first.
    QStringList speedChangeLabels() const;
    // What a drawn value is multiplied by on the axis: 1000 when rates read in kbit/s.
    double valueUnit() const { return m_unit; }
    // The time axis counts TDateTime days: the local calendar as the log holds it, whatever the zone.
    QCategoryAxis* timeAxis() const { return m_timeAxis; }
    QValueAxis* valueAxis() const { return m_valueAxis; }
    // The grid lines of the time axis as drawn now.
    const std::vector<TimeTick>& timeTicks() const { return m_ticks; }
    // Points drawn at the value axis' edge because theirs lies beyond it.
    QScatterSeries* clippedMarkers() const { return m_clipped; }
    // The line's points that are alone on their stretch of line, drawn as markers.
    QScatterSeries* singleMarkers(int line) const { return m_singles[line]; }
    // The stretches of a line between gaps (the first is the line itself).
    QList<QLineSeries*> segments(int line) const;
    // The lowest-to-highest band of an averaged line; nullptr without averages.
    QAreaSeries* band(int line) const { return line < m_bands.size() ? m_bands[line] : nullptr; }
    // An averaged line's hollow markers: buckets of under half the usual count, and partial first or
    // last buckets; nullptr without averages.
    QScatterSeries* sparseMarkers(int line) const {
        return line < m_sparse.size() ? m_sparse[line] : nullptr;
    }
    QScatterSeries* partialMarkers(int line) const {
        return line < m_partial.size() ? m_partial[line] : nullptr;
    }
    // The lines' legend: a list of names that wraps and scrolls, in the Tab order; Space on an entry
    // shows or hides its line.
    QListWidget* legendList() const { return m_legend; }
    // The note under the chart about records it leaves off; hidden when there are none.
    QLabel* outsideNote() const { return m_outsideNote; }
    QChartView* view() const { return m_view; }
    // The "Time of day" view, in the place of the chart while it is chosen.
    TimeOfDayView* timeOfDay() const { return m_grid; }

    // The visible time span as TDateTime values.
    double visibleFrom() const { return m_from; }
    double visibleTo() const { return m_to; }
    void zoomTo(double from, double to);
    // Narrows (factor > 1) or widens the span around a time, keeping that time under the pointer.
    void zoomBy(double factor, double at);
    void resetZoom();
    // Moves the span by a share of its width (negative: earlier), within the log's span.
    void panBy(double share);
    // Shows or hides a line with what belongs to it, as a click on its legend entry does.
    void setLineVisible(int line, bool visible);
    // Shows that line alone ("Only this group" of the legend's menu), or every line with -1.
    void showOnly(int line);
    // The legend's context menu for a line (-1: none), at a place on the screen.
    void showLegendMenu(int line, QPoint globalPos);
    QMenu* legendMenu() const { return m_legendMenu; }

    // The point last clicked, for Edit > Delete: its line is -1 when none is chosen.
    struct Hit {
        int line = -1;
        quint32 position = 0;
    };
    Hit chosenPoint() const { return m_chosen; }
    // An average point is chosen: it stands for many runs, so there is no run to delete.
    bool averageChosen() const { return m_averageChosen; }
    // The point cursor of the keyboard (Ctrl+arrows): to the next or previous run of its line, or to the
    // nearest point of the next or previous line; it becomes the chosen point, its tip shown and told.
    void moveCursor(int step);
    void moveCursorToLine(int step);
    // The chart in words as drawn now (ChartSummary): the view's accessible description while the
    // point cursor is off.
    QString summary() const;
    // The tip of the cursor's point while the cursor is on one.
    QString cursorTip() const { return m_cursorTip; }
    // The records of the chosen point's run, earliest first; none when no point is chosen.
    std::vector<const TConnectLog*> chosenRun() const;

    // Where a drawn point lies in the view's viewport; the time under a viewport column.
    QPointF positionOf(int line, const ChartPoint& point) const;
    double timeAt(int viewportX) const;
    // The plot area in the view's viewport.
    QRectF plotArea() const;
    // The drawn point nearest to a viewport position, within a few pixels; line -1 when none is.
    Hit pointAt(QPoint viewportPos) const;
    // The tip of the point last hovered; empty when the pointer is on none.
    QString tipText() const { return m_tip; }

    // The title line of an exported picture: the group, the span of the records drawn, Show and Average.
    QString pictureTitle() const;
    // The page as it shows now, as "PNG" or "SVG" bytes.
    QByteArray picture(const char* format) const;

    // Called by the view for the pointer's doings in its viewport.
    void hoverAt(QPoint viewportPos, QPoint globalPos);
    void clickAt(QPoint viewportPos);

signals:
    // A click on a point: its record (a run's first line for a group point).
    void recordClicked(const TConnectLog* record);
    // The chosen point came, went or changed.
    void chosenChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void cmbGroupChange(int index);
    void cmbShowChange(int index);
    void cmbAverageChange(int index);
    void cmbRangeChange(int index);
    void cmbViewChange(int index);
    void updateGrid();
    void applyScale();
    void fitLegend();
    void choose(Hit hit, bool average = false);
    void announce(const QString& text);
    void describe();
    std::vector<ChartPoint> cursorPoints(int line) const;
    void showCursor(int line, const ChartPoint& point);
    double yOf(double value) const;
    void drawPlan();
    void buildLines();
    void redraw();
    void applyLook();

    const ConnectionLog& m_log;
    ChartData m_data;
    bool m_stale = true;
    bool m_reloadQueued = false;
    double m_from = 0;
    double m_to = 1;
    double m_fullFrom = 0;
    double m_fullTo = 1;
    double m_top = 120;
    int m_columns = 0;
    Hit m_chosen;
    bool m_averageChosen = false;
    QString m_cursorTip;

    QStackedWidget* m_stack = nullptr;
    QComboBox* m_groups = nullptr;
    QComboBox* m_show = nullptr;
    QComboBox* m_averageBox = nullptr;
    QComboBox* m_range = nullptr;
    QComboBox* m_viewBox = nullptr;
    QStackedWidget* m_views = nullptr;
    TimeOfDayView* m_grid = nullptr;
    QCheckBox* m_fitAll = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_outsideNote = nullptr;
    QListWidget* m_legend = nullptr;
    QMenu* m_legendMenu = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QCategoryAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    QLineSeries* m_nominal = nullptr;
    QLineSeries* m_plan = nullptr;
    QList<QGraphicsSimpleTextItem*> m_changeLabels;
    double m_unit = 1;
    QScatterSeries* m_clipped = nullptr;
    QScatterSeries* m_chosenMarker = nullptr;
    QScatterSeries* m_speedMarkers = nullptr;
    std::vector<TimeTick> m_ticks;
    QList<QLineSeries*> m_lines;
    // Per line: its further stretches after gaps, its lone points, its band.
    QList<QList<QLineSeries*>> m_extra;
    QList<QScatterSeries*> m_singles;
    QList<QAreaSeries*> m_bands;
    // Per averaged line: its hollow markers, of buckets with few runs and of partial ones.
    QList<QScatterSeries*> m_sparse;
    QList<QScatterSeries*> m_partial;
    std::vector<std::vector<ChartPoint>> m_drawn;
    QString m_tip;
};
