// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quorizer-run's side of the run journal: its runs journaled with the figures it reports, the history
// it prints, and the count of bad runs in a row that its alerts and metrics give.

#include "cli/Formats.h"
#include "cli/RunResult.h"
#include "log/RunJournal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Cli {

// The journal's record of a finished run: measured when completed, else failed at its failed site.
// logError: why its log lines could not be written (empty when they were).
RunJournal::Run journalEntry(const RunResult& result, bool completed, const QString& logError,
                             const QDateTime& ended, const QString& source);

// The runs in a format, oldest first:
//   text   one line a run: "STARTED SOURCE GROUP: measured, 85% at 56000 bit/s" or ": failed: ERROR"
//   json   {"runs": [...]} with each run as the journal holds it
//   jsonl  the journal's lines
//   csv    a header (unless header is false) and a row a run
QByteArray formatHistory(const QList<RunJournal::Run>& runs, Format format, bool header = true);

inline constexpr char HistoryCsvHeader[] =
    "started,ended,source,group,outcome,group_performance,connect_speed,sites,error";

// A run that counts against its group: failed, or measured below `below` percent (when given).
// A cancelled run counts neither way.
bool badRun(const RunJournal::Run& run, std::optional<int> below);

// How many runs of the group in a row, back from the newest, were bad (cancelled runs are passed over).
int consecutiveBadRuns(const QList<RunJournal::Run>& runs, const QString& group, std::optional<int> below);

// What the alert says after the newest run of the group, or nothing: after N bad runs in a row once (when
// the count reaches N, not again in the same episode), and when a good run ends an episode that did.
struct Alert {
    QString summary;
    QString body;
};
std::optional<Alert> alertAfter(const QList<RunJournal::Run>& runs, const QString& group,
                                std::optional<int> below, int after);

} // namespace Cli
