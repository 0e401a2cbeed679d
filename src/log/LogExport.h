// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loaded log as a comma-separated table for other programs: a header row, then one row per record
// in the list's order, ISO dates, UTF-8 texts, CR LF line ends. `date` and `time` are the log's wall-clock
// values; `timestamp` is the same moment in ISO 8601 with the local zone's offset at that moment.

#include "log/LogClass.h"

#include <QByteArray>

class ConnectionLog;

namespace LogExport {

// "date,time,service,speed_bps,performance,site,group,group_performance,tweak,seconds,timestamp", from
// the record layout's exported columns.
QByteArray csvHeader();

// One record's row with its line end. Group names lose their padding; a text holding a comma, a quote,
// a line break or an outer blank is quoted, its quotes doubled.
QByteArray csvRow(const TLogClass& record);

// The header row and the rows of every record of the log, in list order.
QByteArray csv(const ConnectionLog& log);

} // namespace LogExport
