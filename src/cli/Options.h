// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quorizer-run's options: one table gives the parser, --help, the usage line and what a schedule
// passes on to its runs.

#include "cli/Formats.h"
#include "cli/Schedule.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <utility>

namespace Cli {

struct Options {
    QString dir;
    // The folder as the bytes it was given in, so that a name that is no UTF-8 still works.
    QByteArray dirBytes;
    std::optional<QString> group;
    Format format = Format::Text;
    QString formatName;
    bool header = true;
    bool listGroups = false;
    std::optional<double> maxSeconds;
    std::optional<double> timeout;
    QString timeoutText;
    // This run's connect speed and proxy; nothing is stored.
    std::optional<qint64> speed;
    std::optional<std::pair<QByteArray, int>> proxy;
    bool direct = false;
    std::optional<int> connections;
    bool noLatency = false;
    std::optional<int> notifyBelow;
    // Bad runs in a row before the desktop is told (once an episode).
    int notifyAfter = 1;
    // Print the journal's last N runs instead of running.
    std::optional<int> history;
    QString metrics;
    QString schedule;
    ScheduleInterval interval;
    QString scheduleName;
    std::optional<qint64> spreadSeconds;
    bool unschedule = false;
    bool listSchedules = false;
    bool system = false;
    // A system schedule's metrics that root moves into place.
    QString publishFrom;
    // Why the options make no run (a usage error).
    QString failure;
    // The options a schedule passes on, as given.
    QStringList passOn;
    // Since the start, for the run's duration.
    QElapsedTimer clock;
};

// Fills options from the program's arguments (raw: the same as bytes, or empty); returns an exit code
// when the command ends here (help, version, usage error), having written what it has to say.
std::optional<int> parseOptions(const QStringList& arguments, const QList<QByteArray>& raw, Options& options);

// Writes all of the bytes and flushes; false with errno set when the stream took less than all
// (a full disk, a closed pipe).
bool writeAll(FILE* stream, const QByteArray& bytes);

} // namespace Cli
