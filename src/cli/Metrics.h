// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run's figures in the Prometheus text exposition format, for node_exporter's textfile collector.

#include "cli/RunResult.h"

#include <QByteArray>
#include <QString>

namespace Cli {

struct MetricsInput {
    const RunResult* result = nullptr; // null when the run failed
    QString group;                     // unpadded
    qint64 connectSpeed = 0;           // bit/s
    double timestamp = 0;              // seconds since the epoch, when the run ended
    QByteArray previous;               // the file's content before this run (empty when there was none)
    QString schedule;                  // the schedule's name; empty for a run of no schedule
    double durationSeconds = 0;        // how long the run took
};

// A failed run keeps the group's figures of the previous file and reports success 0.
QByteArray metricsText(const MetricsInput& input);

// The metrics of a run that ended without writing its own (killed, or stopped before it could): the
// previous file's group figures, connect speed and version stay, success is 0, the timestamp now. The
// schedule labels a file that had none.
QByteArray failedRunText(const QByteArray& previous, const QString& schedule, double timestamp);

// Writes the text to a temporary file in the target's folder and renames it over the target, so the
// collector never reads half a file. False with the reason on failure.
bool writeMetricsFile(const QString& path, const QByteArray& text, QString& error);

} // namespace Cli
