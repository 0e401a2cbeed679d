// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogExport.h"

#include "data/DateTime.h"
#include "log/ConnLog.h"
#include "log/LogLayout.h"
#include "platform/AnsiCodec.h"
#include "platform/Csv.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdlib>

namespace {

void appendText(QByteArray& out, const QByteArray& windowsText) {
    Csv::appendField(out, Ansi::decode(windowsText));
}

QByteArray withoutPadding(const QByteArray& groupName) {
    qsizetype size = groupName.size();
    while (size > 0 && groupName[size - 1] == ' ')
        --size;
    return groupName.left(size);
}

// The date and time of day as the log holds them, wall-clock, with no time zone applied.
QDate wallClockDate(double dateTime) {
    return QDate(1899, 12, 30).addDays(DayNumber(dateTime));
}

QTime wallClockTime(double dateTime) {
    return QTime::fromMSecsSinceStartOfDay(TimeOfDayMSecs(dateTime) / 1000 * 1000);
}

void appendTimestamp(QByteArray& row, double dateTime) {
    const QDate date = wallClockDate(dateTime);
    const QTime time = wallClockTime(dateTime);
    row += date.toString(Qt::ISODate).toLatin1();
    row += 'T';
    row += time.toString(Qt::ISODate).toLatin1();
    // East of Greenwich is "+": the offset is local time minus UTC.
    const int offset = QDateTime(date, time).offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    row += offset < 0 ? '-' : '+';
    row += QByteArray::number(minutes / 60).rightJustified(2, '0');
    row += ':';
    row += QByteArray::number(minutes % 60).rightJustified(2, '0');
}

} // namespace

namespace LogExport {

QByteArray csvHeader() {
    return LogLayout::csvHeader();
}

QByteArray csvRow(const TLogClass& record) {
    QByteArray row;
    row.reserve(128);
    for (const LogLayout::ExportOfField& column : LogLayout::Exports) {
        if (!row.isEmpty())
            row += ',';
        const LogLayout::Field& field = *column.field;
        switch (column.column->form) {
        case LogLayout::Csv::Number:
            row += field.type == LogLayout::Type::Int64 ? QByteArray::number(record.*field.int64)
                                                        : QByteArray::number(record.*field.int32);
            break;
        case LogLayout::Csv::Text:
            appendText(row, record.*field.text);
            break;
        case LogLayout::Csv::Trimmed:
            appendText(row, withoutPadding(record.*field.text));
            break;
        case LogLayout::Csv::Date:
            row += wallClockDate(record.*field.dateTime).toString(Qt::ISODate).toLatin1();
            break;
        case LogLayout::Csv::Time:
            row += wallClockTime(record.*field.dateTime).toString(Qt::ISODate).toLatin1();
            break;
        case LogLayout::Csv::Timestamp:
            appendTimestamp(row, record.*field.dateTime);
            break;
        }
    }
    row += "\r\n";
    return row;
}

QByteArray csv(const ConnectionLog& log) {
    QByteArray out = csvHeader() + "\r\n";
    const int count = log.RecordCount();
    out.reserve(out.size() + qsizetype(count) * 90);
    for (int i = 0; i < count; ++i)
        out += csvRow(*log.GetRecord(i));
    return out;
}

} // namespace LogExport
