// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The run journal "Quorizer.runs", beside the connection log: one JSON object per line (UTF-8) for
// every run that started, measured or not, from the window and from quorizer-run. The log keeps the
// measured sites in its own format; the journal also tells failed and cancelled runs, their reasons and
// the instants with their offsets. Appends take the journal's own lock (flock on the file); past
// MaxBytes the older half of the lines moves to "Quorizer.runs.1" (replacing what it held) under that
// lock. A line that does not read as a run (a torn append, a hand edit) is skipped by the readers and
// kept as it is.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace RunJournal {

inline constexpr char FileName[] = "Quorizer.runs";
inline constexpr char OlderFileName[] = "Quorizer.runs.1";
inline constexpr qint64 MaxBytes = qint64(64) * 1024 * 1024;

enum class Outcome { Measured, Failed, Cancelled };

// "measured", "failed", "cancelled"; the same names in a site's `status`.
QString outcomeName(Outcome outcome);
std::optional<Outcome> outcomeFromName(const QString& name);

struct Site {
    QString site; // its ID, "a01"
    Outcome status = Outcome::Measured;
    qint64 bytes = 0;
    double seconds = 0;
    std::optional<double> rateBps; // none when no time passed
    std::optional<double> rttMs;
    int connections = 0;
    bool ranged = false;
    QStringList warnings;
    QString error; // empty: none

    bool operator==(const Site&) const = default;
};

struct Run {
    QDateTime started; // with the offset from UTC that was in force
    QDateTime ended;
    QString source; // "window", or the schedule's name ("" for quorizer-run without one)
    QString group;  // without its padding
    Outcome outcome = Outcome::Measured;
    QString error; // empty: none
    qint64 connectSpeed = 0;
    std::optional<int> groupPerformance; // none for a run that rated nothing
    QList<Site> sites;

    bool operator==(const Run&) const = default;
    // A run that went well enough: measured at or above the percentage.
    bool goodAt(int percent) const {
        return outcome == Outcome::Measured && groupPerformance && *groupPerformance >= percent;
    }
};

// "2026-03-29T03:30:00.250+02:00": local time with its offset, to the millisecond.
QString instantText(const QDateTime& moment);

// One line with its "\n". Texts are UTF-8; no line break can occur inside the line.
QByteArray line(const Run& run);
// The run of one line (with or without its line end); none for a line that does not read as one: not a
// JSON object, no readable `started`, no known `outcome`. Missing other fields keep their defaults.
std::optional<Run> parse(const QByteArray& line);

struct Contents {
    QList<Run> runs; // in file order
    int damaged = 0; // lines that were skipped (empty lines do not count)
};
// Every line of a journal's bytes.
Contents parseAll(const QByteArray& bytes);

// Appends the run to the journal in folder (the working folder when empty), moving the older half to
// OlderFileName first when the file would grow past the bound. A journal that ends in a torn line gets
// a line end first. Raises EInOutError when the journal cannot be opened, locked or written.
void append(const Run& run, const QString& folder = {});

// Both files of folder, the older one first, under the journal's lock; missing files read as empty.
Contents readAll(const QString& folder = {});

// The runs whose start lies in [from, to), oldest first: what the chart draws.
QList<Run> runsBetween(const QDateTime& from, const QDateTime& to, const QString& folder = {});

// The last count runs (fewer when the journal holds fewer), oldest first.
QList<Run> lastRuns(int count, const QString& folder = {});

// The last run of the journal whose outcome is Failed; none when none failed. source, when given,
// limits it to that source's runs.
std::optional<Run> lastFailure(const QString& folder = {}, const std::optional<QString>& source = {});

// A smaller bound for tests; a value of 0 or less restores MaxBytes.
void setMaxBytesForTest(qint64 bytes);

} // namespace RunJournal
