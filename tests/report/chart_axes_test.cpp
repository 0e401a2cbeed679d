// SPDX-License-Identifier: GPL-3.0-or-later
// The value axis: it fits the bulk of what is shown and the plan, never lays out more than a dozen
// ticks, and lets a click on "Fit all values" show the outliers whole.
#include "report/ChartFixture.h"

#include "data/DateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <limits>

namespace {

constexpr double FirstDay = 45352.0; // 1 March 2024

class ChartAxes : public ChartTest {
protected:
    // Every axis of the chart as drawn now keeps to a dozen ticks.
    void expectFewTicks(const std::string& where) {
        QValueAxis* axis = chart()->valueAxis();
        ASSERT_GT(axis->tickInterval(), 0) << where;
        EXPECT_LE((axis->max() - axis->min()) / axis->tickInterval() + 1, ChartData::MostTicks + 1e-9)
            << where;
        EXPECT_LE(chart()->timeTicks().size(), size_t(ChartData::MostTicks)) << where;
    }
};

// One line at the most the speed box takes, one at the largest percent a log line holds: every view,
// every average and both fits are drawn with a dozen ticks at most, and the test gets to its end.
TEST_F(ChartAxes, ExtremeValuesInEveryViewFinishWithFewTicks) {
    QList<TLogClass> records;
    for (int day = 0; day < 20; ++day)
        records << run(FirstDay + day + 0.4, DefaultGroup, 80, {{"a01", 80}}, "Direct Connection", 8000000);
    records << run(FirstDay + 20.4, DefaultGroup, 100, {{"a01", 100}}, "Direct Connection", 1000000000000);
    records << run(FirstDay + 21.4, Europe, 2147483647, {{"a02", 2147483647}}, "Direct Connection",
                   1000000000000);
    writeLog(records);
    open();
    showChart();
    // Wide enough for more than a dozen time labels at their spacing.
    window->resize(2400, 700);
    settle();
    auto* show = control<QComboBox>("cmbShow");
    auto* average = control<QComboBox>("cmbAverage");
    auto* group = control<QComboBox>("cmbGroup");
    auto* range = control<QComboBox>("cmbRange");
    auto* fitAll = control<QCheckBox>("chkFitAll");
    ASSERT_EQ(fitAll->text(), QStringLiteral("&Fit all values"));
    for (const bool all : {false, true}) {
        fitAll->setChecked(all);
        for (int g = 0; g < group->count(); ++g) {
            group->setCurrentIndex(g);
            for (int s = 0; s < show->count(); ++s) {
                show->setCurrentIndex(s);
                for (int a = 0; a < average->count(); ++a) {
                    average->setCurrentIndex(a);
                    settle();
                    const std::string where = "fit all " + std::to_string(all) + ", group " +
                                              std::to_string(g) + ", show " + std::to_string(s) +
                                              ", average " + std::to_string(a);
                    expectFewTicks(where);
                    chart()->view()->viewport()->repaint();
                }
            }
        }
    }
    for (int r = 0; r < range->count(); ++r) {
        range->setCurrentIndex(r);
        settle();
        expectFewTicks("range " + std::to_string(r));
    }
    // Fitting all in Mbit/s reaches the largest rate: 10^12 bit/s at 2^31 %.
    group->setCurrentIndex(0);
    range->setCurrentIndex(0);
    average->setCurrentIndex(0);
    show->setCurrentIndex(1);
    fitAll->setChecked(true);
    EXPECT_GE(chart()->valueAxis()->max(), 1e12 * 2147483647.0 / 100 / 1e6);
    EXPECT_EQ(chart()->clippedMarkers()->count(), 0);
}

// A month of hourly runs and one outlier: the axis fits the month and the plan; the outlier sits at the
// top edge with a marker and its tip tells its value, in % and in Mbit/s; "Fit all values" shows it whole.
TEST_F(ChartAxes, TheBulkFillsThePlotAndTheOutlierSitsAtTheEdge) {
    QList<TLogClass> records;
    for (int hour = 0; hour < 30 * 24; ++hour) {
        const int percent = hour == 300 ? 7142 : 70 + hour % 11;
        records << run(FirstDay + hour / 24.0 + 0.01, DefaultGroup, percent, {{"a01", percent}},
                       "Direct Connection", 100000000);
    }
    writeLog(records);
    open();
    showChart();
    auto* show = control<QComboBox>("cmbShow");
    auto* fitAll = control<QCheckBox>("chkFitAll");
    struct View {
        int show;
        double top;        // fitted
        const char* tip;   // of the outlier
        double allAtLeast; // with every value fitted
    };
    // In Mbit/s the plan, 100 Mbit/s, is the highest line of the bulk.
    for (const View& v :
         {View{0, 120, "Performance: 7142%", 7142}, View{1, 120, "Download rate: 7142 Mbit/s", 7142}}) {
        show->setCurrentIndex(v.show);
        fitAll->setChecked(false);
        settle();
        EXPECT_EQ(chart()->valueAxis()->max(), v.top) << v.show;
        ASSERT_EQ(chart()->clippedMarkers()->count(), 1) << v.show;
        EXPECT_EQ(chart()->clippedMarkers()->at(0).y(), v.top);
        // The marker is where the outlier is drawn, and hovering it tells the true value.
        const QPointF edge = chart()->clippedMarkers()->at(0);
        const std::vector<ChartPoint>& drawn = chart()->drawnPoints(0);
        const auto outlier =
            std::find_if(drawn.begin(), drawn.end(), [](const ChartPoint& p) { return p.percent == 7142; });
        ASSERT_NE(outlier, drawn.end());
        EXPECT_EQ(outlier->time, edge.x());
        moveTo(chart()->positionOf(0, *outlier).toPoint());
        EXPECT_TRUE(chart()->tipText().contains(QString::fromLatin1(v.tip)))
            << chart()->tipText().toStdString();
        fitAll->setChecked(true);
        settle();
        EXPECT_GE(chart()->valueAxis()->max(), v.allAtLeast) << v.show;
        EXPECT_EQ(chart()->clippedMarkers()->count(), 0) << v.show;
    }
}

} // namespace
