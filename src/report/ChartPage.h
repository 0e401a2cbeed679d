// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report window's "Performance Chart" page: the log's percentages over time, one line per group or,
// with a group chosen in the box above, that group's line and one per site of it; a line at 100 %; a tip
// on hover; a click picks a record; the wheel and a dragged band zoom the time axis, a double-click goes
// back. Only as many points as the plot has pixel columns are drawn (ChartData::decimate).

#include "report/ChartData.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QStackedWidget;
class QValueAxis;
class TConnectLog;

class ChartPage : public QWidget {
    Q_OBJECT
public:
    static constexpr char Caption[] = "Performance Chart";
    static constexpr char EmptyText[] = "No records to chart yet: press Quorize in the main window.";

    explicit ChartPage(QWidget* parent = nullptr);
    ~ChartPage() override;

    // The records are about to change or go: the chart lets go of them now and reads them again when it
    // is next shown (at once when it is showing).
    void invalidate();
    // Reads ConnectionLogList now and shows the whole time span.
    void reload();
    bool isStale() const { return m_stale; }

    const ChartData& data() const { return m_data; }
    // The drawn lines in legend order (without the 100 % line) and what each draws.
    QList<QLineSeries*> lines() const { return m_lines; }
    const std::vector<ChartPoint>& drawnPoints(int line) const { return m_drawn[size_t(line)]; }
    QLineSeries* nominalLine() const { return m_nominal; }
    QDateTimeAxis* timeAxis() const { return m_timeAxis; }
    QChartView* view() const { return m_view; }

    // The visible time span as TDateTime values.
    double visibleFrom() const { return m_from; }
    double visibleTo() const { return m_to; }
    void zoomTo(double from, double to);
    // Narrows (factor > 1) or widens the span around a time, keeping that time under the pointer.
    void zoomBy(double factor, double at);
    void resetZoom();

    // Where a drawn point lies in the view's viewport; the time under a viewport column.
    QPointF positionOf(int line, const ChartPoint& point) const;
    double timeAt(int viewportX) const;
    // The plot area in the view's viewport.
    QRectF plotArea() const;
    struct Hit {
        int line = -1;
        quint32 position = 0;
    };
    // The drawn point nearest to a viewport position, within a few pixels; line -1 when none is.
    Hit pointAt(QPoint viewportPos) const;
    // The tip of the point last hovered; empty when the pointer is on none.
    QString tipText() const { return m_tip; }

    // The page as it shows now, as "PNG" or "SVG" bytes.
    QByteArray picture(const char* format) const;

    // Called by the view for the pointer's doings in its viewport.
    void hoverAt(QPoint viewportPos, QPoint globalPos);
    void clickAt(QPoint viewportPos);

signals:
    // A click on a point: its record (a run's first line for a group point).
    void recordClicked(const TConnectLog* record);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cmbGroupChange(int index);
    void buildLines();
    void redraw();
    void applyLook();

    ChartData m_data;
    bool m_stale = true;
    bool m_reloadQueued = false;
    double m_from = 0;
    double m_to = 1;
    double m_fullFrom = 0;
    double m_fullTo = 1;
    int m_highestShown = 120;
    int m_columns = 0;

    QStackedWidget* m_stack = nullptr;
    QComboBox* m_groups = nullptr;
    QLabel* m_empty = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QDateTimeAxis* m_timeAxis = nullptr;
    QValueAxis* m_percentAxis = nullptr;
    QLineSeries* m_nominal = nullptr;
    QList<QLineSeries*> m_lines;
    std::vector<std::vector<ChartPoint>> m_drawn;
    QString m_tip;
};
