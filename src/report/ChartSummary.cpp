// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ChartSummary.h"

#include "chart/ChartData.h"
#include "data/DateTime.h"
#include "log/ConnLog.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ChartSummary {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ChartSummary", text);
}

QString instant(double t) {
    return DateToStr(t) + u' ' + TimeToStr(t).left(5);
}

// "5 days 2 hours", "3 hours 10 minutes", "12 minutes".
QString duration(double days) {
    const qint64 minutes = qint64(std::llround(days * 1440.0));
    const qint64 wholeDays = minutes / 1440;
    const qint64 hours = minutes % 1440 / 60;
    const auto count = [](qint64 n, const char* one, const char* many) {
        return n == 1 ? tr(one) : tr(many).arg(n);
    };
    if (wholeDays > 0)
        return hours > 0 ? count(wholeDays, "1 day", "%1 days") + u' ' + count(hours, "1 hour", "%1 hours")
                         : count(wholeDays, "1 day", "%1 days");
    if (hours > 0)
        return count(hours, "1 hour", "%1 hours") + u' ' + count(minutes % 60, "1 minute", "%1 minutes");
    return count(minutes, "1 minute", "%1 minutes");
}

} // namespace

QString Text(const ChartData& data) {
    return Text(data, data.firstTime(), data.lastTime());
}

QString Text(const ChartData& data, double from, double to, const std::vector<bool>& hidden) {
    if (data.isEmpty())
        return tr("No records to chart yet.");
    const bool rate = data.measure() == ChartData::Measure::Rate;
    const auto shownValue = [rate](double v) {
        return rate ? ChartData::rateText(v) : QStringLiteral("%1 %").arg(std::lround(v));
    };
    const auto& shown = data.series();
    int groups = 0;
    int sites = 0;
    double first = to;
    double last = from;
    // Every run of the shown group lines within the range, in time order, for the longest gap.
    std::vector<double> runTimes;
    QStringList lineParts;
    const std::vector<ChartData::PlanStep> plans = data.plansWithin(from, to);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i < hidden.size() && hidden[i])
            continue;
        const ChartSeries& series = *shown[i];
        const bool group = series.kind == ChartSeries::Kind::Group;
        (group ? groups : sites) += 1;
        // The runs within the range, totalled apart for each plan in force.
        std::vector<double> sums(std::max<size_t>(1, plans.size()), 0);
        std::vector<int> counts(sums.size(), 0);
        int count = 0;
        double latest = 0;
        size_t plan = 0;
        for (const quint32 position : series.points) {
            const double time = data.record(position)->DateTime;
            if (time < from || time > to)
                continue;
            while (plan + 1 < plans.size() && plans[plan + 1].time <= time)
                ++plan;
            const double v = data.value(series, position);
            sums[plan] += v;
            ++counts[plan];
            ++count;
            latest = v;
            first = std::min(first, time);
            last = std::max(last, time);
            if (group)
                runTimes.push_back(time);
        }
        if (count == 0)
            continue;
        const auto runs = [group](int n) {
            return group ? (n == 1 ? tr("1 run") : tr("%1 runs").arg(n))
                         : (n == 1 ? tr("1 download") : tr("%1 downloads").arg(n));
        };
        QStringList averages;
        for (size_t p = 0; p < sums.size(); ++p) {
            if (counts[p] == 0)
                continue;
            QString average = tr("%1 over %2").arg(shownValue(sums[p] / counts[p]), runs(counts[p]));
            if (plans.size() > 1)
                average += tr(" on %1").arg(ChartData::speedText(plans[p].speed));
            averages << average;
        }
        lineParts << tr("%1: latest %2, average %3")
                         .arg(series.name, shownValue(latest), averages.join(QStringLiteral(", ")));
    }
    if (lineParts.isEmpty())
        return tr("No runs in this range.");
    QString lines = groups == 1 ? tr("1 group") : tr("%1 groups").arg(groups);
    if (sites > 0)
        lines += sites == 1 ? tr(" and 1 site") : tr(" and %1 sites").arg(sites);
    QString head =
        tr("%1 of %2 from %3 to %4")
            .arg(rate ? tr("Download rate") : tr("Performance"), lines, DateToStr(first), DateToStr(last));
    switch (data.average()) {
    case ChartData::Average::Hourly:
        head += tr(", hourly averages");
        break;
    case ChartData::Average::Daily:
        head += tr(", daily averages");
        break;
    case ChartData::Average::Weekly:
        head += tr(", weekly averages");
        break;
    case ChartData::Average::DailyPercentiles:
        head += tr(", daily medians");
        break;
    case ChartData::Average::None:
        break;
    }
    QStringList parts{head};
    parts << lineParts;
    QStringList changes;
    for (size_t p = 1; p < plans.size(); ++p)
        if (plans[p].time >= from)
            changes << tr("%1 on %2")
                           .arg(ChartData::changeText(plans[p - 1].speed, plans[p].speed),
                                DateToStr(plans[p].time));
    if (!changes.isEmpty())
        parts << (changes.size() == 1 ? tr("Speed change: %1") : tr("Speed changes: %1"))
                     .arg(changes.join(QStringLiteral(", ")));
    std::sort(runTimes.begin(), runTimes.end());
    double gap = 0;
    double gapStart = 0;
    for (size_t k = 1; k < runTimes.size(); ++k) {
        if (runTimes[k] - runTimes[k - 1] > gap) {
            gap = runTimes[k] - runTimes[k - 1];
            gapStart = runTimes[k - 1];
        }
    }
    if (gap > 0)
        parts << tr("Longest gap: %1, from %2 to %3")
                     .arg(duration(gap), instant(gapStart), instant(gapStart + gap));
    return parts.join(QStringLiteral(". ")) + u'.';
}

} // namespace ChartSummary
