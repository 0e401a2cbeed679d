// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The arithmetic of latency probes: one site's figures from its probes' times (idle: before its
// download; loaded: during it), a group's figures from its sites', and the hint line that shows them.
// Times are in milliseconds; a figure without probes to stand on is absent, never zero.

#include <QList>
#include <QString>

#include <optional>

namespace Latency {

// Increases over idle, in milliseconds: below SomeQueueingMs the line is calm, above QueuesMs it
// queues; in between (both ends included) it queues somewhat.
inline constexpr double SomeQueueingMs = 30;
inline constexpr double QueuesMs = 150;

enum class Band { Calm, SomeQueueing, Queues };

// The middle value, or the mean of the two middle values of an even count.
std::optional<double> Median(QList<double> values);
// The mean absolute difference of consecutive values, in the order they were measured.
std::optional<double> Jitter(const QList<double>& inOrder);
// Round trips a minute: 60,000 / the loaded median, rounded; absent for no median or one of 0.
std::optional<int> Rpm(std::optional<double> loadedMs);
Band BandOf(double increaseMs);
// What the hint says about a band after the figures; empty for a calm line.
QString BandWords(Band band);

struct Figures {
    std::optional<double> idleMs;
    std::optional<double> jitterMs;
    std::optional<double> loadedMs;
    std::optional<int> rpm;
    int probes = 0; // probes that answered or failed, idle and loaded
    int failed = 0;
    QString failure; // the first failed probe's reason

    std::optional<double> increaseMs() const {
        if (!idleMs || !loadedMs) {
            return std::nullopt;
        }
        return *loadedMs - *idleMs;
    }
    // Every probe failed: the site answered none of them.
    bool allFailed() const { return probes > 0 && failed == probes; }
};

struct Probes {
    QList<double> ms; // the answered probes' times, in the order they were started
    int failed = 0;
    QString failure;
};

// One site's figures: the idle median and jitter, the loaded median and its RPM.
Figures SiteFigures(const Probes& idle, const Probes& loaded);
// A group's figures: the medians of its sites' figures (the RPM from the loaded median), the
// probes and failures summed.
Figures GroupFigures(const QList<Figures>& sites);

// "Latency: 18 ms idle, 340 ms under load (responsiveness 176 RPM)", then ": " and the band's words
// where it has some. Empty without both an idle and a loaded figure.
QString HintLine(const Figures& figures);
// "Site a01: no latency probe was answered (reason)."
QString AllFailedLine(const QString& id, const Figures& figures);

} // namespace Latency
