// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The connection log's record layout: one row per field of a line, in the line's order. The reader
// (the loader and TLogClass::ReadFields), the line writer, the CSV export, the report's columns with
// their sort keys and the chart's notion of a run all take a field's rules from here, so a new field is
// one row (and its member in TLogClass) plus its tests.

#include "log/LogClass.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace LogLayout {

// How a field's text is read and written: "%12.6f" with the locale's separator, "%d", or the bytes.
enum class Type { DateTime, Int32, Int64, Text };

// How a report column orders the records.
enum class SortKey {
    Number,    // the value
    DayOfWeek, // the date-time's day of the week
    TimeText,  // the time of day as the locale writes it
    Text,      // the bytes, by unsigned codes
    UpperText, // the bytes with a-z taken as A-Z
};

// A report column that shows the field; a date-time gives three.
struct Column {
    const char* name = nullptr;
    SortKey key = SortKey::Number;
};

// How an exported CSV column renders the field.
enum class Csv {
    Number,   // decimal
    Text,     // Windows-1252 bytes as UTF-8
    Trimmed,  // the same without trailing blanks (the group name's padding)
    Date,     // ISO date of the wall-clock value
    Time,     // ISO time of day, whole seconds
    Timestamp // ISO 8601 date and time with the local zone's offset at that moment
};

struct Export {
    const char* name = nullptr;
    Csv form = Csv::Number;
    int position = -1; // the column's place in the exported row
};

// What the report's chart takes from the field.
enum ChartUse : unsigned {
    NotCharted = 0,
    TimeAxis = 1 << 0,    // where a point lies
    SiteValue = 1 << 1,   // a site series' percent
    GroupValue = 1 << 2,  // a group series' percent
    RateValue = 1 << 3,   // the rate view's bits per second
    SeriesKey = 1 << 4,   // the series a line belongs to
    RunKey = 1 << 5,      // lines of one run hold the same value
    RunDuration = 1 << 6, // how long after a line the run's next line may come
    TooltipText = 1 << 7, // named in a point's tooltip
};

struct Field {
    const char* name;
    Type type;
    // The member the field reads into and writes from: the one of its type.
    double TLogClass::*dateTime = nullptr;
    qint32 TLogClass::*int32 = nullptr;
    qint64 TLogClass::*int64 = nullptr;
    QByteArray TLogClass::*text = nullptr;
    std::array<Column, 3> columns = {};
    std::array<Export, 3> exports = {};
    unsigned chart = NotCharted;
};

inline constexpr std::array<Field, 9> Fields = {{
    {.name = "DateTime",
     .type = Type::DateTime,
     .dateTime = &TLogClass::DateTime,
     .columns = {{{"Date", SortKey::Number}, {"Day", SortKey::DayOfWeek}, {"Time", SortKey::TimeText}}},
     .exports = {{{"date", Csv::Date, 0}, {"time", Csv::Time, 1}, {"timestamp", Csv::Timestamp, 10}}},
     .chart = TimeAxis | TooltipText},
    {.name = "Seconds",
     .type = Type::Int32,
     .int32 = &TLogClass::Seconds,
     .exports = {{{"seconds", Csv::Number, 9}}},
     .chart = RunDuration},
    {.name = "Service",
     .type = Type::Text,
     .text = &TLogClass::Service,
     .columns = {{{"Service", SortKey::UpperText}}},
     .exports = {{{"service", Csv::Text, 2}}}},
    {.name = "Speed",
     .type = Type::Int64,
     .int64 = &TLogClass::Speed,
     .columns = {{{"Speed", SortKey::Number}}},
     .exports = {{{"speed_bps", Csv::Number, 3}}},
     .chart = RateValue | TooltipText},
    {.name = "SitePercent",
     .type = Type::Int32,
     .int32 = &TLogClass::SitePercent,
     .columns = {{{"Performance", SortKey::Number}}},
     .exports = {{{"performance", Csv::Number, 4}}},
     .chart = SiteValue | TooltipText},
    {.name = "SiteId",
     .type = Type::Text,
     .text = &TLogClass::SiteId,
     .exports = {{{"site", Csv::Text, 5}}},
     .chart = SeriesKey | TooltipText},
    {.name = "GroupName",
     .type = Type::Text,
     .text = &TLogClass::GroupName,
     .columns = {{{"Group", SortKey::Text}}},
     .exports = {{{"group", Csv::Trimmed, 6}}},
     .chart = SeriesKey | TooltipText},
    {.name = "GroupPercent",
     .type = Type::Int32,
     .int32 = &TLogClass::GroupPercent,
     .columns = {{{"Group %", SortKey::Number}}},
     .exports = {{{"group_performance", Csv::Number, 7}}},
     .chart = GroupValue | RunKey | TooltipText},
    {.name = "TweakLevel",
     .type = Type::Int32,
     .int32 = &TLogClass::TweakLevel,
     .columns = {{{"Tweak", SortKey::Number}}},
     .exports = {{{"tweak", Csv::Number, 8}}},
     .chart = RunKey},
}};

inline constexpr int FieldCount = int(Fields.size());

constexpr int countColumns() {
    int n = 0;
    for (const Field& field : Fields)
        for (const Column& column : field.columns)
            n += column.name ? 1 : 0;
    return n;
}
constexpr int countExports() {
    int n = 0;
    for (const Field& field : Fields)
        for (const Export& column : field.exports)
            n += column.name ? 1 : 0;
    return n;
}

// The report's columns, in the fields' order.
inline constexpr int ColumnCount = countColumns();
// The exported row's columns.
inline constexpr int ExportCount = countExports();

// A report column with the field it shows.
struct ColumnOfField {
    const Column* column;
    const Field* field;
};
constexpr std::array<ColumnOfField, ColumnCount> columnsOfFields() {
    std::array<ColumnOfField, ColumnCount> all{};
    int n = 0;
    for (const Field& field : Fields)
        for (const Column& column : field.columns)
            if (column.name)
                all[size_t(n++)] = {&column, &field};
    return all;
}
inline constexpr std::array<ColumnOfField, ColumnCount> Columns = columnsOfFields();

// An exported column with the field it renders, in the row's order.
struct ExportOfField {
    const Export* column;
    const Field* field;
};
constexpr std::array<ExportOfField, ExportCount> exportsInOrder() {
    std::array<ExportOfField, ExportCount> all{};
    for (const Field& field : Fields)
        for (const Export& column : field.exports)
            if (column.name)
                all[size_t(column.position)] = {&column, &field};
    return all;
}
inline constexpr std::array<ExportOfField, ExportCount> Exports = exportsInOrder();

constexpr bool exportPositionsAreARow() {
    std::array<int, ExportCount> seen{};
    for (const Field& field : Fields)
        for (const Export& column : field.exports)
            if (column.name) {
                if (column.position < 0 || column.position >= ExportCount)
                    return false;
                ++seen[size_t(column.position)];
            }
    for (int count : seen)
        if (count != 1)
            return false;
    return true;
}
static_assert(exportPositionsAreARow(), "each exported column has one place of its own");

// Each row holds the member of its type and only that one; its report columns and exported columns
// fit its type.
constexpr bool rowsAreSound() {
    for (const Field& field : Fields) {
        const int members =
            (field.dateTime ? 1 : 0) + (field.int32 ? 1 : 0) + (field.int64 ? 1 : 0) + (field.text ? 1 : 0);
        const bool own =
            (field.type == Type::DateTime && field.dateTime) || (field.type == Type::Int32 && field.int32) ||
            (field.type == Type::Int64 && field.int64) || (field.type == Type::Text && field.text);
        if (members != 1 || !own)
            return false;
        for (const Column& column : field.columns) {
            if (!column.name)
                continue;
            const bool dated = column.key == SortKey::DayOfWeek || column.key == SortKey::TimeText;
            const bool texts = column.key == SortKey::Text || column.key == SortKey::UpperText;
            if ((dated && field.type != Type::DateTime) || (texts != (field.type == Type::Text)))
                return false;
        }
        for (const Export& column : field.exports) {
            if (!column.name)
                continue;
            const bool dated =
                column.form == Csv::Date || column.form == Csv::Time || column.form == Csv::Timestamp;
            const bool texts = column.form == Csv::Text || column.form == Csv::Trimmed;
            const bool number = column.form == Csv::Number;
            if (dated != (field.type == Type::DateTime) || texts != (field.type == Type::Text) ||
                (number && field.type != Type::Int32 && field.type != Type::Int64))
                return false;
        }
    }
    return true;
}
static_assert(rowsAreSound(), "a field's member, columns and exports fit its type");

// The widest text a number of the type can take (the date-time: "%12.6f" of any finite double).
constexpr qsizetype widestNumber(Type type) {
    switch (type) {
    case Type::DateTime:
        return 330;
    case Type::Int32:
        return 11;
    case Type::Int64:
        return 20;
    case Type::Text:
        return 0;
    }
    return 0;
}

// The room a line can take before its texts: the quotes, the separators, the numbers and the line end.
constexpr qsizetype fixedRoom() {
    qsizetype room = 2 + 4 * (FieldCount - 1) + 2;
    for (const Field& field : Fields)
        room += widestNumber(field.type);
    return room;
}

// The line's room for this record: its texts may double (each quote written twice). Unrolled at compile
// time: the writer asks for every record.
template <size_t... I> qsizetype textRoom(const TLogClass& record, std::index_sequence<I...>) {
    auto one = [&]<size_t Index>(std::integral_constant<size_t, Index>) -> qsizetype {
        if constexpr (Fields[Index].type == Type::Text)
            return 2 * (record.*Fields[Index].text).size();
        else
            return 0;
    };
    return (one(std::integral_constant<size_t, I>{}) + ...);
}
inline qsizetype lineRoom(const TLogClass& record) {
    return fixedRoom() + textRoom(record, std::make_index_sequence<FieldCount>());
}

// Whether the chart takes two lines for one run's by the fields that are the same within a run.
inline bool sameRunKeys(const TLogClass& a, const TLogClass& b) {
    for (const Field& field : Fields) {
        if (!(field.chart & RunKey))
            continue;
        switch (field.type) {
        case Type::DateTime:
            if (a.*field.dateTime != b.*field.dateTime)
                return false;
            break;
        case Type::Int32:
            if (a.*field.int32 != b.*field.int32)
                return false;
            break;
        case Type::Int64:
            if (a.*field.int64 != b.*field.int64)
                return false;
            break;
        case Type::Text:
            if (a.*field.text != b.*field.text)
                return false;
            break;
        }
    }
    return true;
}

// The exported header row, without its line end.
QByteArray csvHeader();

} // namespace LogLayout
