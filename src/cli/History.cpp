// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/History.h"

#include "measure/ResultDisplay.h"
#include "platform/Csv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Cli {

// Turns a run result into a journal record, prints lists of such records, and works out from them
// whether an alert is due. One test, badRun(), decides what counts against a group;
// consecutiveBadRuns() and alertAfter() both build on it, so they agree on where an episode starts
// and ends. These two read the list from its end and need it oldest first. No state is kept
// between calls: whether an alert was due before is worked out again from the runs.
RunJournal::Run journalEntry(const RunResult& result, bool completed, const QString& logError,
                             const QDateTime& ended, const QString& source) {
    RunJournal::Run run;
    run.started = result.started;
    run.ended = ended;
    run.source = source;
    run.group = result.group;
    run.outcome = completed ? RunJournal::Outcome::Measured : RunJournal::Outcome::Failed;
    // A completed run whose lines could not be logged stays Measured and only carries a note, so
    // badRun() does not count it as failed. For a run that did not complete, logError is not used.
    run.error = completed ? (logError.isEmpty() ? QString() : QStringLiteral("not logged: ") + logError)
                          : result.error;
    run.connectSpeed = result.connectSpeed;
    // Left unset for a failed run, which formatHistory() then shows as an empty CSV field and not
    // as 0.
    if (completed) {
        run.groupPerformance = result.performance;
    }
    for (const SiteResult& site : result.sites) {
        RunJournal::Site entry;
        entry.site = site.id;
        entry.bytes = site.bytes;
        // A failed site gets only its status and message; its figures keep the defaults of a new
        // entry.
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

namespace {

// Stands in for an empty source in the text lines only; the CSV rows print the source as it is
// stored.
QString sourceText(const RunJournal::Run& run) {
    return run.source.isEmpty() ? QStringLiteral("quorizer-run") : run.source;
}

QString textLine(const RunJournal::Run& run) {
    QString line = RunJournal::instantText(run.started) + u' ' + sourceText(run) + u' ' + run.group + u':';
    switch (run.outcome) {
    case RunJournal::Outcome::Measured:
        line += QStringLiteral(" measured, %1% at %2 bit/s")
                    .arg(run.groupPerformance.value_or(0))
                    .arg(run.connectSpeed);
        // A measured run can still have an error, such as the "not logged: " note from
        // journalEntry(), and it goes in brackets after the figures.
        if (!run.error.isEmpty()) {
            line += QStringLiteral(" (") + run.error + u')';
        }
        break;
    case RunJournal::Outcome::Failed:
    case RunJournal::Outcome::Cancelled:
        line += u' ' + RunJournal::outcomeName(run.outcome);
        if (!run.error.isEmpty()) {
            line += QStringLiteral(": ") + run.error;
        }
        break;
    }
    // An error holds what a server sent; one run stays one line.
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line + u'\n';
}

} // namespace

QByteArray formatHistory(const QList<RunJournal::Run>& runs, Format format, bool header) {
    QByteArray out;
    switch (format) {
    case Format::Text:
        for (const RunJournal::Run& run : runs) {
            out += textLine(run).toUtf8();
        }
        return out;
    case Format::Jsonl:
        for (const RunJournal::Run& run : runs) {
            // Nothing is put between the runs here, so each line has to bring its own line end.
            out += RunJournal::line(run);
        }
        return out;
    case Format::Json: {
        QJsonArray array;
        for (const RunJournal::Run& run : runs) {
            // Parses the journal's own line back into an object, so the document has the same keys
            // as the journal without a second list of them to maintain.
            array.append(QJsonDocument::fromJson(RunJournal::line(run)).object());
        }
        return QJsonDocument(QJsonObject{{QStringLiteral("runs"), array}}).toJson(QJsonDocument::Indented);
    }
    case Format::Csv:
        if (header) {
            out += QByteArray(HistoryCsvHeader) + "\r\n";
        }
        for (const RunJournal::Run& run : runs) {
            // The nine values must keep the order of HistoryCsvHeader. Sites appear only as their
            // number.
            out += Csv::record({RunJournal::instantText(run.started), RunJournal::instantText(run.ended),
                                run.source, run.group, RunJournal::outcomeName(run.outcome),
                                run.groupPerformance ? QString::number(*run.groupPerformance) : QString(),
                                QString::number(run.connectSpeed), QString::number(run.sites.size()),
                                run.error});
        }
        return out;
    }
    return out;
}

// The limit itself is still good: with below at 80, 79 is bad and 80 is not. Without a limit, or
// without a group figure, only a failed run is bad.
bool badRun(const RunJournal::Run& run, std::optional<int> below) {
    if (run.outcome == RunJournal::Outcome::Failed) {
        return true;
    }
    return run.outcome == RunJournal::Outcome::Measured && below && run.groupPerformance &&
           *run.groupPerformance < *below;
}

// Walks back from the newest run and stops at the first good one of the group. With below at 80,
// the runs 90 %, failed, cancelled, 70 % give 2: the cancelled one neither counts nor breaks the
// row.
int consecutiveBadRuns(const QList<RunJournal::Run>& runs, const QString& group, std::optional<int> below) {
    int count = 0;
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
        if (it->group != group || it->outcome == RunJournal::Outcome::Cancelled) {
            continue;
        }
        if (!badRun(*it, below)) {
            break;
        }
        ++count;
    }
    return count;
}

// Meant to be asked after each run, as it judges only the newest. after should be at least 1; with
// 0, every good run would return an alert.
std::optional<Alert> alertAfter(const QList<RunJournal::Run>& runs, const QString& group,
                                std::optional<int> below, int after) {
    // The group's runs that count, newest last.
    QList<const RunJournal::Run*> counted;
    // Keeps pointers into the caller's list, which must not change while they are in use. The
    // filter is the same as in consecutiveBadRuns(), so a count above 0 there means that the
    // newest run here is bad.
    for (const RunJournal::Run& run : runs) {
        if (run.group == group && run.outcome != RunJournal::Outcome::Cancelled) {
            counted << &run;
        }
    }
    if (counted.isEmpty()) {
        return std::nullopt;
    }
    const RunJournal::Run& newest = *counted.last();
    const int bad = consecutiveBadRuns(runs, group, below);
    if (bad > 0) {
        // Equality is what makes the alert come once: with after at 3, the counts 1 and 2 give
        // nothing, 3 gives the alert, and 4 and up are silent again.
        if (bad != after) {
            return std::nullopt;
        }
        if (newest.outcome == RunJournal::Outcome::Failed) {
            return Alert{QStringLiteral("%1: the run failed").arg(group), newest.error};
        }
        const int percent = newest.groupPerformance.value_or(0);
        return Alert{QStringLiteral("%1: %2%").arg(group).arg(percent),
                     ResultText::AdviceText(percent).trimmed()};
    }
    // A good run: it ends an episode that was told.
    int before = 0;
    // Starts at the run before the newest, which is known to be good. With a single run the index
    // is -1, and the signed type lets the loop end at once.
    for (qsizetype i = counted.size() - 2; i >= 0 && badRun(*counted[i], below); --i) {
        ++before;
    }
    // With after at 3, three bad runs and a good one give the message, two bad runs and a good one
    // do not. A second good run finds 0 bad runs before it and stays silent.
    if (before < after) {
        return std::nullopt;
    }
    return Alert{QStringLiteral("%1: back to %2 %").arg(group).arg(newest.groupPerformance.value_or(0)),
                 ResultText::AdviceText(newest.groupPerformance.value_or(0)).trimmed()};
}

} // namespace Cli
