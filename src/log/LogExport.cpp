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
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

namespace {

void appendText(QByteArray& out, const QByteArray& windowsText) {
    Csv::appendField(out, Ansi::decode(windowsText));
}

QByteArray withoutPadding(const QByteArray& groupName) {
    qsizetype size = groupName.size();
    // Only trailing blanks go; a name made of blanks alone becomes empty.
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

// The wall-clock time read as if it were UTC, in milliseconds since the epoch.
qint64 wallMSecs(const QDate& date, const QTime& time) {
    return QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
}

qint64 wallMSecs(const QDateTime& moment) {
    return moment.toMSecsSinceEpoch() + qint64(moment.offsetFromUtc()) * 1000;
}

int localOffsetAt(qint64 instant) {
    return QDateTime::fromMSecsSinceEpoch(instant).offsetFromUtc();
}

void appendTimestamp(QByteArray& row, double dateTime, std::optional<int> known) {
    // The date that a date which could not be read was left at: no moment at all.
    if (dateTime == 0)
        return;
    const QDate date = wallClockDate(dateTime);
    const QTime time = wallClockTime(dateTime);
    row += date.toString(Qt::ISODate).toLatin1();
    row += 'T';
    row += time.toString(Qt::ISODate).toLatin1();
    // East of Greenwich is "+": the offset is local time minus UTC.
    const int offset = known ? *known : LogExport::localOffset(date, time);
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
    return csvRow(record, JournalInstants({}));
}

int localOffset(const QDate& date, const QTime& time) {
    const qint64 wall = wallMSecs(date, time);
    // The offsets in force a day either side; zones change them at most once in two days.
    const int before = localOffsetAt(wall - qint64(86400) * 1000);
    const int after = localOffsetAt(wall + qint64(86400) * 1000);
    std::optional<qint64> earliest;
    for (const int offset : {before, after}) {
        const qint64 instant = wall - qint64(offset) * 1000;
        if (localOffsetAt(instant) == offset && (!earliest || instant < *earliest))
            earliest = instant;
    }
    // Shown twice: the first time; never shown (a gap): the offset that followed it.
    return earliest ? localOffsetAt(*earliest) : after;
}

JournalInstants::JournalInstants(const QList<RunJournal::Run>& runs) {
    for (const RunJournal::Run& run : runs) {
        if (!run.started.isValid() || !run.ended.isValid() || run.ended < run.started)
            continue;
        Span span{wallMSecs(run.started),
                  wallMSecs(run.ended),
                  run.started.toMSecsSinceEpoch(),
                  run.ended.toMSecsSinceEpoch(),
                  run.started.offsetFromUtc(),
                  run.ended.offsetFromUtc(),
                  run.group};
        m_longest = std::max(m_longest, std::max(span.toWall - span.fromWall, span.to - span.from));
        m_spans << span;
    }
    std::sort(m_spans.begin(), m_spans.end(),
              [](const Span& a, const Span& b) { return a.fromWall < b.fromWall; });
}

std::optional<int> JournalInstants::offsetOf(const TLogClass& record) const {
    if (m_spans.isEmpty() || record.DateTime == 0)
        return std::nullopt;
    // A line's time is whole seconds of the sample's start, within its run give or take a second.
    constexpr qint64 slack = 1000;
    const qint64 wall =
        wallMSecs(wallClockDate(record.DateTime), QTime(0, 0)) + qint64(TimeOfDayMSecs(record.DateTime));
    const QString group = Ansi::decode(withoutPadding(record.GroupName));
    // A run across autumn's change can begin at a later wall-clock time than its line shows.
    constexpr qint64 shift = qint64(2) * 3600 * 1000;
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), wall + slack + shift,
                               [](qint64 value, const Span& span) { return value < span.fromWall; });
    // Back through the runs that began before it, as far as the longest run reaches (an hour more for
    // a run across a change of offset). Runs in both of autumn's repeated hours can hold the line: the
    // first occurrence, as without a journal.
    std::optional<qint64> earliest;
    std::optional<int> chosen;
    while (it != m_spans.begin()) {
        const Span& span = *--it;
        if (span.fromWall < wall - m_longest - slack - shift)
            break;
        if (span.group != group)
            continue;
        for (const int offset : {span.startOffset, span.endOffset}) {
            const qint64 instant = wall - qint64(offset) * 1000;
            if (instant >= span.from - slack && instant <= span.to + slack &&
                (!earliest || instant < *earliest)) {
                earliest = instant;
                chosen = offset;
            }
        }
    }
    return chosen;
}

QByteArray csvRow(const TLogClass& record, const JournalInstants& journal) {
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
            appendTimestamp(row, record.*field.dateTime, journal.offsetOf(record));
            break;
        }
    }
    row += "\r\n";
    return row;
}

QByteArray csv(const ConnectionLog& log) {
    QList<RunJournal::Run> runs;
    try {
        runs = RunJournal::readAll().runs;
    } catch (const std::exception&) {
        // Without the journal the local zone gives every offset.
    }
    return csv(log, runs);
}

QByteArray csv(const ConnectionLog& log, const QList<RunJournal::Run>& journal) {
    const JournalInstants instants(journal);
    QByteArray out = csvHeader() + "\r\n";
    const int count = log.RecordCount();
    out.reserve(out.size() + qsizetype(count) * 90);
    for (int i = 0; i < count; ++i)
        out += csvRow(*log.GetRecord(i), instants);
    return out;
}

} // namespace LogExport
