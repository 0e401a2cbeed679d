// SPDX-License-Identifier: GPL-3.0-or-later
// The time of day: the runs by weekday and hour of their start, each cell's median and count, for the
// shown group lines within the range.
#include "chart/ChartData.h"
#include "log/ConnLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double Monday = 45355.0; // 4 March 2024
constexpr char DefaultGroup[] = "Default Group                 ";
constexpr char Europe[] = "Europe                        ";

void addRecord(ConnectionLog& log, double dateTime, const char* group, qint32 percent,
               const char* site = "a01") {
    auto* record = log.NewRecord();
    record->DateTime = dateTime;
    record->GroupName = group;
    record->GroupPercent = percent;
    record->SitePercent = percent;
    record->Speed = 100000000;
    record->Seconds = 5;
    record->SiteId = site;
}

class ChartTimeOfDay : public ::testing::Test {
protected:
    ChartTimeOfDay() {
        // Four weeks of hourly runs of the default group: 80 %, 40 % from 19:00 to 22:00 on weekdays, and
        // 95 % in the first week's Tuesday 03:00. Europe at 60 % every sixth hour, with a second site.
        for (int hour = 0; hour < 28 * 24; ++hour) {
            const int day = hour / 24 % 7;
            const int ofDay = hour % 24;
            const bool dip = day < 5 && ofDay >= 19 && ofDay < 22;
            const double time = Monday + hour / 24.0 + 5 / 1440.0;
            addRecord(log, time, DefaultGroup, hour == 24 + 3 ? 95 : dip ? 40 : 80);
            addRecord(log, time + 3 / 86400.0, DefaultGroup, hour == 24 + 3 ? 95 : dip ? 40 : 80, "a02");
            if (ofDay % 6 == 0)
                addRecord(log, time + 30 / 1440.0, Europe, 60);
        }
        data.load(log, Monday + 60);
    }
    ~ChartTimeOfDay() override { data.clear(); }
    ConnectionLog log;
    ChartData data;
};

TEST_F(ChartTimeOfDay, EachWeekdaysHourHoldsTheMedianOfItsRuns) {
    struct Cell {
        const char* name;
        int group; // -1: all groups
        bool hideEurope;
        double from, to; // days after the first Monday
        int day, hour;
        int count;
        double median;
    };
    const Cell cells[] = {
        {"TheEveningDip", -1, true, 0, 28, 1, 20, 4, 40},
        {"AWeekendEvening", -1, true, 0, 28, 5, 20, 4, 80},
        // One run of 95 and three of 80: the two sites of a run count once.
        {"TheMedianLeavesAnOutlierOut", -1, true, 0, 28, 1, 3, 4, 80},
        {"BothGroupsInOneHour", -1, false, 0, 28, 0, 0, 8, 70},
        {"TheChosenGroupAlone", 0, false, 0, 28, 0, 0, 4, 80},
        {"OnlyTheRange", -1, true, 7, 14, 2, 20, 1, 40},
        {"AnHourWithoutRuns", 1, false, 0, 28, 0, 1, 0, 0},
    };
    for (const Cell& c : cells) {
        data.chooseGroup(c.group);
        std::vector<bool> hidden(data.series().size(), false);
        if (c.group < 0 && c.hideEurope)
            hidden[1] = true;
        const TimeOfDayGrid grid = data.timeOfDay(Monday + c.from, Monday + c.to, hidden);
        const size_t cell = size_t(TimeOfDayGrid::cell(c.day, c.hour));
        EXPECT_EQ(grid.count[cell], c.count) << c.name;
        EXPECT_DOUBLE_EQ(grid.median[cell], c.median) << c.name;
    }
    data.chooseGroup(-1);
    const TimeOfDayGrid all = data.timeOfDay(Monday, Monday + 28, {false, true});
    EXPECT_EQ(all.total, 28 * 24);
    EXPECT_EQ(all.lowest, 40);
    EXPECT_EQ(all.highest, 80);
    // In Mbit/s: the connect speed times the percent.
    data.setMeasure(ChartData::Measure::Rate);
    EXPECT_DOUBLE_EQ(
        data.timeOfDay(Monday, Monday + 28, {false, true}).median[size_t(TimeOfDayGrid::cell(1, 20))], 40);
    EXPECT_EQ(data.timeOfDay(Monday + 40, Monday + 50, {}).total, 0);
}

} // namespace
