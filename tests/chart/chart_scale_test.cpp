// SPDX-License-Identifier: GPL-3.0-or-later
// The value axis' numbers: the bulk of the shown values or all of them, the plan in force, round scales
// that never need more than a dozen ticks.
#include "chart/ChartData.h"
#include "log/ConnLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double FirstDay = 45352.0; // 1 March 2024
constexpr char DefaultGroup[] = "Default Group                 ";
constexpr char Europe[] = "Europe                        ";

// A record in the log, as the report's load makes it.
void addRecord(ConnectionLog& log, double dateTime, const char* group, qint32 percent,
               qint64 speed = 8000000) {
    auto* record = log.NewRecord();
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
    ConnectionLog log;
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
        addRecord(log, time, DefaultGroup, percent, speed);
        if (hour % 6 == 0)
            addRecord(log, time + 0.001, Europe, hour == 24 * 3 ? 300 : 40, speed);
    }
    ChartData data;
    data.load(log, FirstDay + 40);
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
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(ChartPlan, TheSpeedInForceStepsAtEachChangeAndLimitsTheFit) {
    ConnectionLog log;
    addRecord(log, FirstDay + 0.5, DefaultGroup, 90, 50000000);
    addRecord(log, FirstDay + 1.5, DefaultGroup, 90, 50000000);
    addRecord(log, FirstDay + 2.5, DefaultGroup, 95, 300000000);
    addRecord(log, FirstDay + 3.5, DefaultGroup, 80, 100000000);
    ChartData data;
    data.load(log, FirstDay + 10);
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
    log.ReleaseAll();
    for (int run = 0; run < 1200; ++run)
        addRecord(log, FirstDay + run / 24.0, DefaultGroup, 90, 40000 + run % 7 * 1000);
    data.load(log, FirstDay + 60);
    EXPECT_TRUE(data.planSteps().empty());
    EXPECT_EQ(data.highestPlan(FirstDay, FirstDay + 60), 0);
    data.clear();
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

struct TextCase {
    qint64 from;
    qint64 to;
    const char* change;
};
TEST(ChartTexts, SpeedChangesAndRatesReadAsPeopleWriteThem) {
    for (const TextCase& c : {TextCase{100000000, 300000000, "100 \u2192 300 Mbit/s"},
                              TextCase{300000000, 50000000, "300 \u2192 50 Mbit/s"},
                              TextCase{512000, 8000000, "512 kbit/s \u2192 8 Mbit/s"},
                              TextCase{500000000, 1000000000, "500 Mbit/s \u2192 1 Gbit/s"}})
        EXPECT_EQ(ChartData::changeText(c.from, c.to), QString::fromUtf8(c.change)) << c.change;
    struct RateCase {
        double mbit;
        const char* text;
    };
    for (const RateCase& c :
         {RateCase{0.0504, "50.4 kbit/s"}, RateCase{0.999, "999 kbit/s"}, RateCase{1, "1 Mbit/s"},
          RateCase{83.254, "83.25 Mbit/s"}, RateCase{7142, "7142 Mbit/s"}})
        EXPECT_EQ(ChartData::rateText(c.mbit), QString::fromLatin1(c.text)) << c.text;
}

} // namespace
