// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogExport.h"

#include "data/DateTime.h"
#include "log/ConnLog.h"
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

} // namespace

namespace LogExport {

QByteArray csvRow(const TLogClass& record) {
    // The date and time of day as the log holds them, wall-clock, with no time zone applied.
    const QDate date = QDate(1899, 12, 30).addDays(DayNumber(record.DateTime));
    const QTime time = QTime::fromMSecsSinceStartOfDay(TimeOfDayMSecs(record.DateTime) / 1000 * 1000);
    QByteArray row;
    row.reserve(128);
    row += date.toString(Qt::ISODate).toLatin1();
    row += ',';
    row += time.toString(Qt::ISODate).toLatin1();
    row += ',';
    appendText(row, record.Service);
    row += ',';
    row += QByteArray::number(record.Speed);
    row += ',';
    row += QByteArray::number(record.SitePercent);
    row += ',';
    appendText(row, record.SiteId);
    row += ',';
    appendText(row, withoutPadding(record.GroupName));
    row += ',';
    row += QByteArray::number(record.GroupPercent);
    row += ',';
    row += QByteArray::number(record.TweakLevel);
    row += ',';
    row += QByteArray::number(record.Seconds);
    row += ',';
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
    row += "\r\n";
    return row;
}

QByteArray csv() {
    QByteArray out = QByteArray(CsvHeader) + "\r\n";
    const int count = TConnectLog::RecordCount();
    out.reserve(out.size() + qsizetype(count) * 90);
    for (int i = 0; i < count; ++i)
        out += csvRow(*TConnectLog::GetRecord(i));
    return out;
}

} // namespace LogExport
