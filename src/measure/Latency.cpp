// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/Latency.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Latency {

// Takes the list by value because sorting reorders it: SiteFigures hands the same idle times to
// Jitter, which needs them in measured order.
std::optional<double> Median(QList<double> values) {
    if (values.isEmpty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    if (values.size() % 2 == 1) {
        return values.at(middle);
    }
    // An even count is at least 2 here, so middle - 1 is a valid index. For 10, 20, 30, 40 middle
    // is 2 and the result is (20 + 30) / 2 = 25.
    return (values.at(middle - 1) + values.at(middle)) / 2;
}

std::optional<double> Jitter(const QList<double>& inOrder) {
    if (inOrder.size() < 2) {
        return std::nullopt;
    }
    double sum = 0;
    for (qsizetype i = 1; i < inOrder.size(); ++i) {
        sum += std::abs(inOrder.at(i) - inOrder.at(i - 1));
    }
    // There is one difference fewer than there are values: 10, 14, 11 give (4 + 3) / 2 = 3.5.
    return sum / static_cast<double>(inOrder.size() - 1);
}

std::optional<int> Rpm(std::optional<double> loadedMs) {
    // The negated comparison turns away NaN as well as zero and negative medians.
    if (!loadedMs || !(*loadedMs > 0)) {
        return std::nullopt;
    }
    // The cap is applied before rounding so that a tiny median still fits an int: 0.00001 ms would
    // give 6e9 and becomes 1e9.
    return static_cast<int>(std::lround(std::min(60000.0 / *loadedMs, 1e9)));
}

Band BandOf(double increaseMs) {
    if (increaseMs < SomeQueueingMs) {
        return Band::Calm;
    }
    return increaseMs <= QueuesMs ? Band::SomeQueueing : Band::Queues;
}

QString BandWords(Band band) {
    switch (band) {
    case Band::SomeQueueing:
        return QCoreApplication::translate("Latency", "some queueing");
    case Band::Queues:
        return QCoreApplication::translate(
            "Latency",
            "your line queues under load; a router with smart queue management (fq_codel, cake) helps");
    case Band::Calm:
        break;
    }
    return {};
}

Figures SiteFigures(const Probes& idle, const Probes& loaded) {
    Figures f;
    f.idleMs = Median(idle.ms);
    f.jitterMs = Jitter(idle.ms);
    f.loadedMs = Median(loaded.ms);
    f.rpm = Rpm(f.loadedMs);
    f.failed = idle.failed + loaded.failed;
    // Needs f.failed from the line above: the lists hold only answered probes.
    f.probes = static_cast<int>(idle.ms.size() + loaded.ms.size()) + f.failed;
    f.failure = !idle.failure.isEmpty() ? idle.failure : loaded.failure;
    return f;
}

Figures GroupFigures(const QList<Figures>& sites) {
    QList<double> idle;
    QList<double> jitter;
    QList<double> loaded;
    Figures group;
    for (const Figures& site : sites) {
        // Sites without a figure are left out of that median instead of counting as zero, though
        // their probes and failures still add up below.
        if (site.idleMs) {
            idle << *site.idleMs;
        }
        if (site.jitterMs) {
            jitter << *site.jitterMs;
        }
        if (site.loadedMs) {
            loaded << *site.loadedMs;
        }
        group.probes += site.probes;
        group.failed += site.failed;
        if (group.failure.isEmpty()) {
            group.failure = site.failure;
        }
    }
    // Each median stands on the sites that have that figure, so the group's increase can differ
    // from that of any site. With idle 10 and 20 but a loaded 50 from the second site only, it is
    // 50 - 15 = 35, not 30.
    group.idleMs = Median(idle);
    group.jitterMs = Median(jitter);
    group.loadedMs = Median(loaded);
    group.rpm = Rpm(group.loadedMs);
    return group;
}

QString HintLine(const Figures& figures) {
    const std::optional<double> increase = figures.increaseMs();
    if (!increase) {
        return {};
    }
    // An increase exists only when both medians do, so both can be dereferenced here.
    QString line = QCoreApplication::translate("Latency", "Latency: %1 ms idle, %2 ms under load")
                       .arg(std::lround(*figures.idleMs))
                       .arg(std::lround(*figures.loadedMs));
    if (figures.rpm) {
        line += QCoreApplication::translate("Latency", " (responsiveness %1 RPM)").arg(*figures.rpm);
    }
    // The band comes from the unrounded increase: 10.4 and 40.3 ms print as 10 and 40, yet their
    // increase of 29.9 is still calm.
    const QString words = BandWords(BandOf(*increase));
    if (!words.isEmpty()) {
        line += QStringLiteral(": ") + words;
    }
    return line;
}

QString AllFailedLine(const QString& id, const Figures& figures) {
    return QCoreApplication::translate("Latency", "Site %1: no latency probe was answered (%2).")
        .arg(id, figures.failure);
}

} // namespace Latency
