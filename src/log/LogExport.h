// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loaded log as a comma-separated table for other programs: a header row, then one row per record
// in the list's order, ISO dates, UTF-8 texts, CR LF line ends. `date` and `time` are the log's wall-clock
// values; `timestamp` is the run's instant in ISO 8601 with its offset from UTC: the offset the run
// journal recorded for the run the line belongs to; else the local zone's, where a time in a spring gap
// (which the clock never showed) takes the offset in force after the gap and a time that autumn shows
// twice the first one's. A line dated 0, what a date that could not be read became, has none.

#include "log/LogClass.h"
#include "log/RunJournal.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTime>

#include <optional>

class ConnectionLog;

namespace LogExport {

// "date,time,service,speed_bps,performance,site,group,group_performance,tweak,seconds,timestamp", from
// the record layout's exported columns.
QByteArray csvHeader();

// One record's row with its line end. Group names lose their padding; a text holding a comma, a quote,
// a line break or an outer blank is quoted, its quotes doubled.
QByteArray csvRow(const TLogClass& record);

// The runs of the journal, found by the wall-clock time and group of a log line.
class JournalInstants {
public:
    explicit JournalInstants(const QList<RunJournal::Run>& runs);
    // The offset from UTC in seconds that the journal gives the line's moment; none when no run of its
    // group was going on then.
    std::optional<int> offsetOf(const TLogClass& record) const;

private:
    struct Span {
        qint64 fromWall; // the run's start and end as wall-clock milliseconds (local time read as UTC)
        qint64 toWall;
        qint64 from; // and as instants
        qint64 to;
        int startOffset;
        int endOffset;
        QString group;
    };
    QList<Span> m_spans; // by fromWall
    qint64 m_longest = 0;
};

// As csvRow, the offset taken from the journal where it knows the run.
QByteArray csvRow(const TLogClass& record, const JournalInstants& journal);

// The offset from UTC in seconds of a wall-clock time in the local zone, gaps and repeats resolved as
// above.
int localOffset(const QDate& date, const QTime& time);

// The header row and the rows of every record of the log, in list order, the instants from the run
// journal beside the log (when it can be read).
QByteArray csv(const ConnectionLog& log);
QByteArray csv(const ConnectionLog& log, const QList<RunJournal::Run>& journal);

} // namespace LogExport
