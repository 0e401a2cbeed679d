// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quorizer-run's side of the run journal: its runs journaled with the figures it reports.

#include "cli/RunResult.h"
#include "log/RunJournal.h"

namespace Cli {

// The journal's record of a finished run: measured when completed, else failed at its failed site.
// logError: why its log lines could not be written (empty when they were).
RunJournal::Run journalEntry(const RunResult& result, bool completed, const QString& logError,
                             const QDateTime& ended, const QString& source);

} // namespace Cli
