// SPDX-License-Identifier: GPL-3.0-or-later
// Averages that show what they hide: each bucket's count and span, buckets of few runs, partial first and
// last buckets, daily percentiles, and a band that takes each pixel column's whole range.
#include "chart/ChartData.h"
#include "log/ConnLog.h"
#include "platform/LocaleFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Day numbers are whole days with the time as a fraction, so Monday + 0.5 is noon on 4 March and
// Monday + 12 is midnight at the start of 16 March.
constexpr double Monday = 45355.0; // 4 March 2024
// Blanks pad the group's name, and the records carry it with them.
constexpr char DefaultGroup[] = "Default Group                 ";

// Group and site get the same percent, so the expected averages hold for either. Speed and
// duration stay constant, so only time and percent vary between runs.
void addRecord(ConnectionLog& log, double dateTime, qint32 percent) {
    auto* record = log.NewRecord();
    record->DateTime = dateTime;
    record->GroupName = DefaultGroup;
    record->GroupPercent = percent;
    record->SitePercent = percent;
    record->Speed = 8000000;
    record->Seconds = 5;
    record->SiteId = "a01";
}

class ChartAverages : public ::testing::Test {
protected:
    // The tips' dates depend on this process-wide locale: the United Kingdom's gives 16/03/2024.
    // The destructor sets the C locale again for the tests that follow.
    ChartAverages() { LocaleFormat::setLocaleForTest(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~ChartAverages() override {
        data.clear();
        LocaleFormat::setLocaleForTest(QLocale::c());
    }
    // Hourly runs at ten past, from Monday 4 March to Wednesday 27 March, 80 % but 50 % from 19:00; an
    // outage from Monday 11 to Friday 15 March.
    void threeWeeksWithAnOutage() {
        // 24 days of 24 hours less the 5 outage days leave 456 runs. Days count from 0, so 7 to 11
        // are the second week's Monday to Friday. Each remaining day has 19 runs at 80 and 5 at
        // 50.
        for (int hour = 0; hour < 24 * 24; ++hour) {
            const int day = hour / 24;
            if (day >= 7 && day < 12)
                continue;
            addRecord(log, Monday + hour / 24.0 + 10 / 1440.0, hour % 24 >= 19 ? 50 : 80);
        }
        data.load(log, Monday + 40);
    }
    // Declared before data, so the log is destroyed after it.
    ConnectionLog log;
    ChartData data;
};

TEST_F(ChartAverages, WeeksCountTheirRunsAndMarkTheOutageAndThePartialLastWeek) {
    threeWeeksWithAnOutage();
    const std::vector<ChartPoint> weeks = data.averages(*data.series()[0], ChartData::Average::Weekly);
    struct Week {
        int count;
        double first; // days after the first Monday
        double last;
        bool sparse;
        bool partial;
    };
    // A full week has 7 * 24 = 168 runs. The outage leaves the second week its Saturday and
    // Sunday, 48 runs, and the last week stops on Wednesday with 72. 48 is under half the usual
    // 120 and so sparse; 72 is not, but its week is partial.
    const Week expected[] = {{168, 0, 6 + 23 / 24.0, false, false},
                             {48, 12, 13 + 23 / 24.0, true, false},
                             {168, 14, 20 + 23 / 24.0, false, false},
                             {72, 21, 23 + 23 / 24.0, false, true}};
    // A wrong number of weeks ends the test here, before the loop could index past expected.
    ASSERT_EQ(weeks.size(), std::size(expected));
    for (size_t w = 0; w < weeks.size(); ++w) {
        EXPECT_EQ(weeks[w].count, expected[w].count) << w;
        EXPECT_NEAR(weeks[w].first, Monday + expected[w].first + 10 / 1440.0, 1e-9) << w;
        EXPECT_NEAR(weeks[w].last, Monday + expected[w].last + 10 / 1440.0, 1e-9) << w;
        EXPECT_EQ(weeks[w].sparse, expected[w].sparse) << w;
        EXPECT_EQ(weeks[w].partial, expected[w].partial) << w;
    }
    // averages was told its bucket length; usualCount and tipText take none, so the weekly setting
    // is made first.
    data.setAverage(ChartData::Average::Weekly);
    // The median of 48, 72, 168 and 168.
    EXPECT_EQ(data.usualCount(*data.series()[0]), 120);
    const QString tip = data.tipText(*data.series()[0], weeks[1]);
    EXPECT_TRUE(tip.contains(QStringLiteral("\nRuns: 48\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("\nSpan: 16/03/2024 00:10 \u2013 17/03/2024 23:10")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("under half the usual 120"))) << tip.toStdString();
    EXPECT_TRUE(data.tipText(*data.series()[0], weeks[3]).contains(QStringLiteral("\nPartial: ")));
    EXPECT_FALSE(data.tipText(*data.series()[0], weeks[0]).contains(QStringLiteral("Partial")));
}

TEST_F(ChartAverages, DaysCoveredFromTheirFirstToTheirLastHourAreWholeAndDaysOfTheOutageAreNone) {
    threeWeeksWithAnOutage();
    const std::vector<ChartPoint> days = data.averages(*data.series()[0], ChartData::Average::Daily);
    // The outage's days yield no point at all, rather than points with a count of 0.
    ASSERT_EQ(days.size(), 24u - 5u);
    for (const ChartPoint& day : days) {
        EXPECT_EQ(day.count, 24);
        EXPECT_FALSE(day.sparse);
        EXPECT_FALSE(day.partial);
        // (1520 + 250) / 24 = 73.75.
        EXPECT_DOUBLE_EQ(day.value, (19 * 80 + 5 * 50) / 24.0);
    }
    // Index 7 is the first day after the outage, day 12, and a day's point sits at its noon.
    EXPECT_DOUBLE_EQ(days[7].time, Monday + 12.5);
}

struct PercentileCase {
    const char* name;
    std::vector<int> percents;
    double median;
    double low;
    double high;
};
// GoogleTest prints a failing case by its name through this.
void PrintTo(const PercentileCase& c, std::ostream* os) {
    *os << c.name;
}
class ChartPercentiles : public ChartAverages, public ::testing::WithParamInterface<PercentileCase> {};
TEST_P(ChartPercentiles, TheMedianWithTheTenthAndNinetiethPercentile) {
    const PercentileCase& c = GetParam();
    // Runs start at 07:12, half an hour apart; even ten of them end at 11:42, within one day's
    // bucket.
    for (size_t i = 0; i < c.percents.size(); ++i)
        addRecord(log, Monday + 0.3 + double(i) / 48, c.percents[i]);
    data.load(log, Monday + 2);
    data.setAverage(ChartData::Average::DailyPercentiles);
    const std::vector<ChartPoint> days =
        data.averages(*data.series()[0], ChartData::Average::DailyPercentiles);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_DOUBLE_EQ(days[0].value, c.median);
    EXPECT_DOUBLE_EQ(days[0].low, c.low);
    EXPECT_NEAR(days[0].high, c.high, 1e-9);
    EXPECT_EQ(days[0].count, int(c.percents.size()));
    EXPECT_TRUE(data.tipText(*data.series()[0], days[0])
                    .contains(QStringLiteral("Median: %1% (10th percentile").arg(c.median)));
}
INSTANTIATE_TEST_SUITE_P(
    Days, ChartPercentiles,
    ::testing::Values(PercentileCase{"Ten", {100, 10, 90, 20, 80, 30, 70, 40, 60, 50}, 55, 19, 91},
                      PercentileCase{"One", {42}, 42, 42, 42},
                      PercentileCase{"AnOutlierMovesNoMedian", {80, 80, 80, 7142, 80}, 80, 80, 4317.2}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ChartAverages, TheBandTakesEachColumnsLowestAndHighest) {
    threeWeeksWithAnOutage();
    data.setAverage(ChartData::Average::Hourly);
    const ChartSeries& line = *data.series()[0];
    // One column a day: each day's band runs from 50 to 80 though every hour is one value.
    const std::vector<BandPoint> daily = data.band(line, Monday, Monday + 24, 24);
    ASSERT_EQ(daily.size(), 24u - 5u);
    for (const BandPoint& point : daily) {
        EXPECT_EQ(point.low, 50);
        EXPECT_EQ(point.high, 80);
    }
    // A column per hour keeps every hour, and the hour just outside on either side.
    const std::vector<BandPoint> hourly = data.band(line, Monday + 2, Monday + 3, 24 * 60);
    // 1440 columns make each one a minute wide, so no two runs share one: 24 runs of the day and
    // one neighbour on either side.
    ASSERT_EQ(hourly.size(), 26u);
    // Index 0 is the previous day's 23:10, so index 20 is 19:10, the first run at 50.
    EXPECT_EQ(hourly[20].low, 50);
    EXPECT_EQ(hourly[20].high, 50);
    EXPECT_LT(hourly.front().time, Monday + 2);
    EXPECT_GT(hourly.back().time, Monday + 3);
    // Without averaging there is no band.
    data.setAverage(ChartData::Average::None);
    EXPECT_TRUE(data.band(line, Monday, Monday + 24, 24).empty());
}

} // namespace
