// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The figures of one finished run, as the formats, the metrics and the alerts read them.

#include "measure/Latency.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

namespace Cli {

inline constexpr char TooShortWarning[] = "download too short for a reliable rating";
// %1: the connect speed in bit/s.
inline constexpr char FasterThanSpeedWarning[] = "the line is faster than the connect speed of %1 bit/s: set "
                                                 "your plan's speed with --speed or in the window";
// A site's rate more than this much above the connect speed earns FasterThanSpeedWarning.
inline constexpr double FasterThanSpeedFactor = 1.1;

// Every figure goes out rounded to its own number of decimals, so that JSON, CSV, text and metrics
// carry the same value.
inline double roundedTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Why a site ended the run.
struct SiteFailure {
    QString message; // "HTTP 404 Not Found", or the transfer's own reason
    int status = 0;  // the server's status, 0 when no answer came
};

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
    double seconds = 0; // whole milliseconds, not the whole seconds of the log line
    int performance = 0;
    bool tooShort = false;
    SiteTiming timing;
    std::optional<SiteFailure> failure; // set for the site that ended the run; its figures are void
    int connections = 1;                // as used
    int connectionsRefused = 0;         // asked for, refused by the server
    bool ranged = false;
    Latency::Figures latency; // no probes: latency was not measured

    // bytes x 8 / seconds to two decimals; none when no time passed.
    std::optional<double> rateBps() const {
        if (!(seconds > 0)) {
            return std::nullopt;
        }
        return roundedTo(static_cast<double>(bytes) * 8.0 / seconds, 2);
    }
    // The TCP connect time, the round trip the site saw.
    double rttMs() const { return roundedTo(timing.connect * 1000.0, 3); }
};

struct RunResult {
    QString group; // without the blanks that pad it to 30 characters
    QString service;
    qint64 connectSpeed = 0; // bit/s
    int tweak = 0;
    QDateTime started;
    int performance = 0;
    QList<SiteResult> sites;
    QStringList warnings;
    Latency::Figures latency; // the medians of the sites'
    // Every site was measured, so performance holds, even when the lines could not be logged.
    bool measured = false;
    // The failed site's line ("a02 http://host/path: HTTP 404 Not Found"), or why the measured run's lines
    // could not be logged; empty when the run completed and was logged.
    QString error;
};

// "2026-12-24T11:03:12+01:00": ISO 8601, always with the offset from UTC.
QString isoWithOffset(const QDateTime& moment);

} // namespace Cli
