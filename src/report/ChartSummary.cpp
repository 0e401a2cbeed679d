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

// Keeps the first five characters of the time text: "14:05:30" becomes "14:05".
QString instant(double t) {
    return DateToStr(t) + u' ' + TimeToStr(t).left(5);
}

// "5 days 2 hours", "3 hours 10 minutes", "12 minutes".
QString duration(double days) {
    // Rounding to whole minutes comes before the split, so the parts carry over properly: 1439.99
    // minutes become 1440 and read "1 day", not 23 hours and 60 minutes.
    const qint64 minutes = qint64(std::llround(days * 1440.0));
    const qint64 wholeDays = minutes / 1440;
    const qint64 hours = minutes % 1440 / 60;
    const auto count = [](qint64 n, const char* one, const char* many) {
        return n == 1 ? tr(one) : tr(many).arg(n);
    };
    // At most two units are told. With a whole day the minutes are dropped: 1454 minutes read "1
    // day", 1500 read "1 day 1 hour".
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

// Works in two passes: each visible series is first cut to its stretch of points in the range,
// then take() reads those records into per-line totals. The sentences are built from the totals
// alone. A series' points must be in time order for the searches, the latest value and the plan
// steps to hold.
QString Text(const ChartData& data, double from, double to, const std::vector<bool>& hidden) {
    if (data.isEmpty())
        return tr("No records to chart yet.");
    const bool rate = data.measure() == ChartData::Measure::Rate;
    const auto shownValue = [rate](double v) {
        return rate ? ChartData::rateText(v) : QStringLiteral("%1 %").arg(std::lround(v));
    };
    const auto& shown = data.series();
    // Step 0 takes the runs before step 1's time. The list may be empty; the totals below then
    // still have one slot.
    const std::vector<ChartData::PlanStep> plans = data.plansWithin(from, to);
    // Each shown line's points within the range, totalled apart for each plan in force.
    struct Line {
        const ChartSeries* series;
        // The points still to be read are those from next up to, not including, end.
        size_t next;
        size_t end;
        std::vector<double> sums;
        std::vector<int> counts;
        size_t plan = 0;
        int count = 0;
        double latest = 0;
    };
    std::vector<Line> lines;
    constexpr size_t Ahead = 16;
    int groups = 0;
    int sites = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        // The list may be shorter than the series; a series beyond its end counts as shown.
        if (i < hidden.size() && hidden[i])
            continue;
        const ChartSeries& series = *shown[i];
        (series.kind == ChartSeries::Kind::Group ? groups : sites) += 1;
        const std::vector<quint32>& points = series.points;
        // The two searches pass their arguments in opposite order, hence two comparators. Together
        // they keep runs exactly at from and exactly at to.
        const auto before = [&data](quint32 p, double t) {
            return data.record(p)->DateTime < t;
        };
        const auto after = [&data](double t, quint32 p) {
            return t < data.record(p)->DateTime;
        };
        const size_t begin =
            size_t(std::lower_bound(points.begin(), points.end(), from, before) - points.begin());
        const size_t end = size_t(std::upper_bound(points.begin(), points.end(), to, after) - points.begin());
        const size_t planCount = std::max<size_t>(1, plans.size());
        lines.push_back(
            Line{&series, begin, end, std::vector<double>(planCount, 0), std::vector<int>(planCount, 0)});
    }
    // Started at the opposite ends, so that the first run taken sets both.
    double first = to;
    double last = from;
    // Consumes the line's next point and returns its time. The caller must make sure that next is
    // below end.
    const auto take = [&](Line& line) {
        const std::vector<quint32>& points = line.series->points;
        // Only a hint to the processor, with no effect on the result; the test keeps the index
        // inside the line's stretch.
        if (line.next + Ahead < line.end)
            __builtin_prefetch(data.record(points[line.next + Ahead]));
        const quint32 position = points[line.next];
        const double time = data.record(position)->DateTime;
        // A run at the very time of a change counts for the new speed. Several changes may lie
        // between two runs, hence a loop: with changes on days 10 and 12, a run on day 13 moves
        // from step 0 straight to step 2.
        while (line.plan + 1 < plans.size() && plans[line.plan + 1].time <= time)
            ++line.plan;
        const double v = data.value(*line.series, position);
        line.sums[line.plan] += v;
        ++line.counts[line.plan];
        ++line.count;
        line.latest = v;
        first = std::min(first, time);
        last = std::max(last, time);
        ++line.next;
        return time;
    };
    // The sites' lines one by one; the groups' merged in time order (a position's order is its time's),
    // so that the gaps between their runs come out of the same pass that reads each record once.
    std::vector<size_t> pending;
    for (size_t l = 0; l < lines.size(); ++l) {
        if (lines[l].series->kind == ChartSeries::Kind::Site) {
            while (lines[l].next < lines[l].end)
                take(lines[l]);
        } else if (lines[l].next < lines[l].end) {
            // Only lines with a point left may enter the heap, since its comparison reads that
            // point.
            pending.push_back(l);
        }
    }
    // The standard heap keeps its greatest element on top; comparing the other way round brings up
    // the lowest position. Of lines waiting at 7 and 4, the one at 4 is taken first.
    const auto later = [&lines](size_t a, size_t b) {
        return lines[a].series->points[lines[a].next] > lines[b].series->points[lines[b].next];
    };
    std::make_heap(pending.begin(), pending.end(), later);
    double gap = 0;
    double gapStart = 0;
    double previousRun = 0;
    bool anyRun = false;
    while (!pending.empty()) {
        // The line is moved out of the heap before take() advances it, because changing its
        // position inside would break the heap's order. Afterwards it is pushed back, or dropped
        // when used up.
        std::pop_heap(pending.begin(), pending.end(), later);
        Line& line = lines[pending.back()];
        const double time = take(line);
        // Groups fill each other's gaps: with runs of one on days 1 and 9 and of another on day 4,
        // the longest gap is the 5 days from day 4. Of equal gaps the earliest stays. The first
        // run has none before it to measure from.
        if (anyRun && time - previousRun > gap) {
            gap = time - previousRun;
            gapStart = previousRun;
        }
        previousRun = time;
        anyRun = true;
        if (line.next == line.end)
            pending.pop_back();
        else
            std::push_heap(pending.begin(), pending.end(), later);
    }
    QStringList lineParts;
    for (const Line& line : lines) {
        if (line.count == 0)
            continue;
        const bool group = line.series->kind == ChartSeries::Kind::Group;
        const auto runs = [group](int n) {
            return group ? (n == 1 ? tr("1 run") : tr("%1 runs").arg(n))
                         : (n == 1 ? tr("1 download") : tr("%1 downloads").arg(n));
        };
        QStringList averages;
        for (size_t p = 0; p < line.sums.size(); ++p) {
            // A speed without runs of this line is left out, which also keeps the division below
            // from a zero count.
            if (line.counts[p] == 0)
                continue;
            QString average =
                tr("%1 over %2").arg(shownValue(line.sums[p] / line.counts[p]), runs(line.counts[p]));
            if (plans.size() > 1)
                average += tr(" on %1").arg(ChartData::speedText(plans[p].speed));
            averages << average;
        }
        // One call with all three texts fills the places in a single pass, so a "%2" within a
        // series' name is not taken for a place to fill.
        lineParts << tr("%1: latest %2, average %3")
                         .arg(line.series->name, shownValue(line.latest),
                              averages.join(QStringLiteral(", ")));
    }
    // Also reached when every line is hidden.
    if (lineParts.isEmpty())
        return tr("No runs in this range.");
    QString named = groups == 1 ? tr("1 group") : tr("%1 groups").arg(groups);
    if (sites > 0)
        named += sites == 1 ? tr(" and 1 site") : tr(" and %1 sites").arg(sites);
    // The dates are those of the first and last run found, which may lie well inside the range
    // asked for.
    QString head =
        tr("%1 of %2 from %3 to %4")
            .arg(rate ? tr("Download rate") : tr("Performance"), named, DateToStr(first), DateToStr(last));
    // The setting adds only words here; the values above are totalled from the series' points
    // whichever average is chosen.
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
    // Starts at 1 because a change needs the speed before it. A step from before the range still
    // serves as that earlier speed but is not listed itself.
    for (size_t p = 1; p < plans.size(); ++p)
        if (plans[p].time >= from)
            changes << tr("%1 on %2")
                           .arg(ChartData::changeText(plans[p - 1].speed, plans[p].speed),
                                DateToStr(plans[p].time));
    if (!changes.isEmpty())
        parts << (changes.size() == 1 ? tr("Speed change: %1") : tr("Speed changes: %1"))
                     .arg(changes.join(QStringLiteral(", ")));
    // Stays 0 with fewer than two group runs in the range, so a chart of sites alone tells no gap.
    if (gap > 0)
        parts << tr("Longest gap: %1, from %2 to %3")
                     .arg(duration(gap), instant(gapStart), instant(gapStart + gap));
    return parts.join(QStringLiteral(". ")) + u'.';
}

} // namespace ChartSummary
