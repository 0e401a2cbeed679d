// SPDX-License-Identifier: GPL-3.0-or-later
// The record layout is the one place a field's reading, writing, export and columns come from: each of
// its rows reads back what it writes, the widest record fits the room the writer takes, and the views
// built from it are the ones the files and the report show.

#include "log/LogExport.h"
#include "log/LogLayout.h"

#include "LogFixture.h"

#include <limits>

namespace {

using LogLayoutTest = LogTest;

// A value of the field's type that no default record holds.
void setDistinct(TLogClass& record, const LogLayout::Field& field, int seed) {
    switch (field.type) {
    case LogLayout::Type::DateTime:
        record.*field.dateTime = 40000.5 + seed;
        break;
    case LogLayout::Type::Int32:
        record.*field.int32 = -1000 - seed;
        break;
    case LogLayout::Type::Int64:
        record.*field.int64 = 5'000'000'000 + seed;
        break;
    case LogLayout::Type::Text:
        record.*field.text = "t\"" + QByteArray::number(seed) + "\" ";
        break;
    }
}

bool sameField(const TLogClass& a, const TLogClass& b, const LogLayout::Field& field) {
    switch (field.type) {
    case LogLayout::Type::DateTime:
        return a.*field.dateTime == b.*field.dateTime;
    case LogLayout::Type::Int32:
        return a.*field.int32 == b.*field.int32;
    case LogLayout::Type::Int64:
        return a.*field.int64 == b.*field.int64;
    case LogLayout::Type::Text:
        return a.*field.text == b.*field.text;
    }
    return false;
}

TEST_F(LogLayoutTest, EachFieldReadsBackWhatItWritesInItsPlace) {
    for (int i = 0; i < LogLayout::FieldCount; ++i) {
        const LogLayout::Field& field = LogLayout::Fields[size_t(i)];
        SCOPED_TRACE(field.name);
        TLogClass written;
        setDistinct(written, field, i);
        const QByteArray line = written.LogLine();
        const QList<QByteArray> texts = TLogClass::SplitLine(line.chopped(2));
        ASSERT_EQ(texts.size(), LogLayout::FieldCount);
        // Only this field's text differs from a default record's line.
        const QList<QByteArray> plain = TLogClass::SplitLine(TLogClass().LogLine().chopped(2));
        for (int j = 0; j < LogLayout::FieldCount; ++j)
            EXPECT_EQ(texts[j] != plain[j], j == i) << j;
        TLogClass read;
        ASSERT_TRUE(TLogClass::ReadFields(read, line.chopped(2)));
        for (const LogLayout::Field& other : LogLayout::Fields)
            EXPECT_TRUE(sameField(read, written, other)) << other.name;
    }
}

TEST_F(LogLayoutTest, TheWidestRecordFitsTheWritersRoom) {
    constexpr qint32 Min32 = std::numeric_limits<qint32>::min();
    constexpr qint64 Min64 = std::numeric_limits<qint64>::min();
    TLogClass widest;
    widest.DateTime = -std::numeric_limits<double>::max();
    widest.Seconds = widest.SitePercent = widest.GroupPercent = widest.TweakLevel = Min32;
    widest.Speed = Min64;
    widest.Service = QByteArray(1000, '"');
    widest.SiteId = QByteArray(3, '"');
    widest.GroupName = QByteArray(70, '"');
    const QByteArray line = widest.LogLine();
    EXPECT_LE(line.size(), LogLayout::lineRoom(widest));
    TLogClass read;
    ASSERT_TRUE(TLogClass::ReadFields(read, line.chopped(2)));
    EXPECT_EQ(read.LogLine(), line);
}

TEST_F(LogLayoutTest, TheExportAndTheReportTakeTheirColumnsFromTheLayout) {
    EXPECT_EQ(LogExport::csvHeader(),
              "date,time,service,speed_bps,performance,site,group,group_performance,tweak,seconds,timestamp");
    QStringList columns;
    for (int i = 0; i < LogColumnCount; ++i)
        columns << ConnectionLog::ColumnName(i);
    EXPECT_EQ(columns, (QStringList{"Date", "Day", "Time", "Service", "Speed", "Performance", "Group",
                                    "Group %", "Tweak"}));
    // The chart's runs: lines of one run share the fields the layout marks.
    TLogClass first, second;
    EXPECT_TRUE(LogLayout::sameRunKeys(first, second));
    for (const LogLayout::Field& field : LogLayout::Fields) {
        TLogClass other;
        setDistinct(other, field, 7);
        EXPECT_EQ(LogLayout::sameRunKeys(first, other), !(field.chart & LogLayout::RunKey)) << field.name;
    }
}

} // namespace
