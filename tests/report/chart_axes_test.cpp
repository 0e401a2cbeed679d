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

// A record in ConnectionLogList, as the report's load makes it.
void addRecord(double dateTime, const char* group, qint32 percent, qint64 speed = 8000000) {
    auto* record = new TConnectLog;
    record->DateTime = dateTime;
    record->GroupName = group;
    record->GroupPercent = percent;
    record->SitePercent = percent;
    record->Speed = speed;
    record->Seconds = 5;
    record->SiteId = "a01";
}

struct FitCase {
    const char* name;
    bool rate;
    ChartData::Average average;
    bool all;
    bool hideEurope;
    double from; // days after the first
    double to;
    double fit;
};
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class ChartFit : public ::testing::TestWithParam<FitCase> {
protected:
    ChartFit() { TConnectLog::ResetForTest(); }
    ~ChartFit() override { TConnectLog::ResetForTest(); }
};

// Thirty days of hourly runs at 80 %, a day at 60 % and 90 % in turn, one outlier of 7142 % (a first run
// rated at the default speed) on day 10; Europe at 40 % with its own outlier of 300 %; from day 20 the
// plan is 50 Mbit/s instead of 8.
TEST_P(ChartFit, TheBulkOfTheShownValuesOrAllOfThem) {
    const FitCase& c = GetParam();
    for (int hour = 0; hour < 30 * 24; ++hour) {
        const double time = FirstDay + hour / 24.0 + 0.01;
        const qint64 speed = hour >= 20 * 24 ? 50000000 : 8000000;
        const int percent = hour == 10 * 24 + 5 ? 7142 : hour / 24 == 25 ? (hour % 2 == 0 ? 60 : 90) : 80;
        addRecord(time, ChartTest::DefaultGroup, percent, speed);
        if (hour % 6 == 0)
            addRecord(time + 0.001, ChartTest::Europe, hour == 24 * 3 ? 300 : 40, speed);
    }
    ChartData data;
    data.load(FirstDay + 40);
    data.setMeasure(c.rate ? ChartData::Measure::Rate : ChartData::Measure::Percent);
    data.setAverage(c.average);
    ASSERT_EQ(data.series().size(), 2u);
    const std::vector<bool> hidden{false, c.hideEurope};
    EXPECT_DOUBLE_EQ(data.fitValue(FirstDay + c.from, FirstDay + c.to, hidden, c.all), c.fit);
    data.clear();
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartFit,
    ::testing::Values(
        FitCase{"BulkLeavesTheOutliersOut", false, ChartData::Average::None, false, false, 0, 30, 90},
        FitCase{"AllTakesTheHighest", false, ChartData::Average::None, true, false, 0, 30, 7142},
        FitCase{"OnlyTheShownSpanCounts", false, ChartData::Average::None, true, false, 11, 30, 90},
        FitCase{"AHiddenLineCountsForNothing", false, ChartData::Average::None, true, true, 0, 9, 80},
        FitCase{"AFewValuesAreTheirOwnBulk", false, ChartData::Average::None, false, false, 3.001, 3.24, 300},
        FitCase{"RateInMbitPerSecond", true, ChartData::Average::None, false, false, 21, 30, 45},
        FitCase{"RateOfTheOutlier", true, ChartData::Average::None, true, false, 0, 20, 571.36},
        FitCase{"DailyAveragesFitTheirHighest", false, ChartData::Average::Daily, false, true, 24, 27, 90},
        FitCase{"NothingShown", false, ChartData::Average::None, false, false, 31, 32, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartPlan, TheSpeedInForceStepsAtEachChangeAndLimitsTheFit) {
    TConnectLog::ResetForTest();
    addRecord(FirstDay + 0.5, ChartTest::DefaultGroup, 90, 50000000);
    addRecord(FirstDay + 1.5, ChartTest::DefaultGroup, 90, 50000000);
    addRecord(FirstDay + 2.5, ChartTest::DefaultGroup, 95, 300000000);
    addRecord(FirstDay + 3.5, ChartTest::DefaultGroup, 80, 100000000);
    ChartData data;
    data.load(FirstDay + 10);
    const std::vector<ChartData::PlanStep> steps = data.planSteps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].time, FirstDay + 0.5);
    EXPECT_EQ(steps[0].speed, 50000000);
    EXPECT_EQ(steps[1].time, FirstDay + 2.5);
    EXPECT_EQ(steps[1].speed, 300000000);
    EXPECT_EQ(steps[2].speed, 100000000);
    // The plan in force at the span's start counts, one that starts after its end does not.
    EXPECT_DOUBLE_EQ(data.highestPlan(FirstDay, FirstDay + 2), 50);
    EXPECT_DOUBLE_EQ(data.highestPlan(FirstDay + 3, FirstDay + 9), 300);
    EXPECT_DOUBLE_EQ(data.highestPlan(FirstDay + 3.6, FirstDay + 9), 100);
    data.clear();

    // A modem's speed that changes with every run has no plan to draw.
    TConnectLog::ResetForTest();
    for (int run = 0; run < 1200; ++run)
        addRecord(FirstDay + run / 24.0, ChartTest::DefaultGroup, 90, 40000 + run % 7 * 1000);
    data.load(FirstDay + 60);
    EXPECT_TRUE(data.planSteps().empty());
    EXPECT_EQ(data.highestPlan(FirstDay, FirstDay + 60), 0);
    data.clear();
    TConnectLog::ResetForTest();
}

TEST(ChartValueScaleLimits, AtMostTwelveTicksWhateverTheHighestValue) {
    for (const double highest : {0.0, -5.0, 1e-300, 0.0004, 7.0, 2147483647.0, 1e16, 2.147483647e16, 1e300,
                                 std::numeric_limits<double>::infinity(), std::nan("")}) {
        const ValueScale scale = ChartData::valueScale(highest);
        ASSERT_TRUE(std::isfinite(scale.top)) << highest;
        ASSERT_GT(scale.step, 0) << highest;
        EXPECT_LE(scale.top / scale.step + 1, ChartData::MostTicks) << highest;
        if (std::isfinite(highest) && highest > 0 && highest < 1e300) {
            EXPECT_GE(scale.top, highest) << highest;
        }
    }
}

// ---- on the page ----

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
    QList<TLogClass> log;
    for (int day = 0; day < 20; ++day)
        log << run(FirstDay + day + 0.4, DefaultGroup, 80, {{"a01", 80}}, "Direct Connection", 8000000);
    log << run(FirstDay + 20.4, DefaultGroup, 100, {{"a01", 100}}, "Direct Connection", 1000000000000);
    log << run(FirstDay + 21.4, Europe, 2147483647, {{"a02", 2147483647}}, "Direct Connection",
               1000000000000);
    writeLog(log);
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
    QList<TLogClass> log;
    for (int hour = 0; hour < 30 * 24; ++hour) {
        const int percent = hour == 300 ? 7142 : 70 + hour % 11;
        log << run(FirstDay + hour / 24.0 + 0.01, DefaultGroup, percent, {{"a01", percent}},
                   "Direct Connection", 100000000);
    }
    writeLog(log);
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
