// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/History.h"

namespace Cli {

RunJournal::Run journalEntry(const RunResult& result, bool completed, const QString& logError,
                             const QDateTime& ended, const QString& source) {
    RunJournal::Run run;
    run.started = result.started;
    run.ended = ended;
    run.source = source;
    run.group = result.group;
    run.outcome = completed ? RunJournal::Outcome::Measured : RunJournal::Outcome::Failed;
    run.error = completed ? (logError.isEmpty() ? QString() : QStringLiteral("not logged: ") + logError)
                          : result.error;
    run.connectSpeed = result.connectSpeed;
    if (completed) {
        run.groupPerformance = result.performance;
    }
    for (const SiteResult& site : result.sites) {
        RunJournal::Site entry;
        entry.site = site.id;
        entry.bytes = site.bytes;
        if (site.failure) {
            entry.status = RunJournal::Outcome::Failed;
            entry.error = site.failure->message;
        } else {
            entry.seconds = site.seconds;
            entry.rateBps = site.rateBps();
            entry.rttMs = site.rttMs();
            entry.connections = site.connections;
            entry.ranged = site.ranged;
            if (site.tooShort) {
                entry.warnings << QString::fromLatin1(TooShortWarning);
            }
        }
        run.sites << entry;
    }
    return run;
}

} // namespace Cli
