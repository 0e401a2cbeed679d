// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The figures of one finished run, as the formats, the metrics and the alerts read them.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace Cli {

inline constexpr char TooShortWarning[] = "download too short for a reliable rating";

struct SiteTiming {
    double dns = 0;
    double connect = 0;
    double firstByte = 0;
    double total = 0;
};

struct SiteResult {
    QString id;
    QString url;
    QString location;
    qint64 bytes = 0;
    double seconds = 0; // exact, not the whole seconds of the log line
    int performance = 0;
    bool tooShort = false;
    SiteTiming timing;
    int connections = 1; // as used
    bool ranged = false;

    // bytes x 8 / seconds; 0 when no time passed.
    double rateBps() const { return seconds > 0 ? static_cast<double>(bytes) * 8.0 / seconds : 0.0; }
};

struct RunResult {
    QString group; // without the blanks that pad it to 30 characters
    QString service;
    qint64 connectSpeed = 0; // bit/s
    int tweak = 0;
    QDateTime started;
    int performance = 0;
    QList<SiteResult> sites;
    // The run's advice beyond the per-site warning: far-away sites, servers without byte ranges.
    QStringList warnings;
};

// "2026-12-24T11:03:12+01:00": ISO 8601, always with the offset from UTC.
QString isoWithOffset(const QDateTime& moment);

} // namespace Cli
