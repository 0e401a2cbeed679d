// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartData.h"

#include "data/DateTime.h"
#include "data/SiteTable.h"
#include "log/ConnLog.h"
#include "log/LogLayout.h"
#include "platform/AnsiCodec.h"
#include "platform/LocaleFormat.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>

#include <algorithm>
#include <bit>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

namespace {

// Date-times here count in days, so a length in seconds is divided by this before it is compared
// with a difference of two of them.
constexpr double SecondsPerDay = 86400.0;
// Between one site's end and the next one's start: the connection, the request and the rounding of the
// seconds field.
constexpr double RunSlackSeconds = 2.0;
// More changes of connect speed than this are no events to mark but a speed that varies.
constexpr size_t MostSpeedChanges = 1000;
// A broken seconds field does not join the lines of an hour.
constexpr double LongestDownloadSeconds = 3600.0;

// Loaded texts are shared, so equal ones usually hold the very same bytes.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // The sizes are compared first, so memcmp reads no further than either text. Two texts that
    // share their storage are told equal by the pointer alone.
    return a.size() == b.size() && (a.constData() == b.constData() ||
                                    std::memcmp(a.constData(), b.constData(), size_t(a.size())) == 0);
}

// A site that the table does not hold shows its bare ID, so a logged line keeps a label even
// without a matching entry in SiteTable.
QString siteName(const QByteArray& siteId) {
    const int position = FindSite(siteId);
    if (position < 0)
        return Ansi::decode(siteId);
    return Ansi::decode(SiteTable.Records[position].Host.text());
}

// An empty result also stands for a site that is not in the table. tipText tests for it and then
// leaves out the brackets.
QString siteLocation(const QByteArray& siteId) {
    const int position = FindSite(siteId);
    return position < 0 ? QString() : Ansi::decode(SiteTable.Records[position].Location.text());
}

// In time order the records lie all over memory: the loops over them ask for a record this many steps
// before they read it.
constexpr size_t PrefetchAhead = 24;

// A record's place in time order: its date-time, then the order it was loaded in (ties stay in file order
// whatever the list's sort), and where it lies in the list.
struct TimeKey {
    // Holds the date-time as sortableBits gives it, not as a plain number: comparing two of these
    // as unsigned integers compares the times.
    quint64 time;
    // Counted from the smallest sequence number of the load, so that negative numbers need no
    // treatment of their own in the sort.
    quint32 sequence;
    // An index into the log, with which load fetches the record again once the keys are in order.
    quint32 position;
};

// The double's bits as an unsigned number that orders as the double does.
quint64 sortableBits(double value) {
    // Positive doubles already order by their bits and only need to come above the negative ones,
    // so they get the top bit. Negative ones order backwards, so all their bits are flipped. 1.0
    // goes from 0x3FF0... to 0xBFF0..., and -1.0 from 0xBFF0... to 0x400F..., which is lower. A
    // NaN lands at one of the two ends, so the sort stays well defined with broken dates.
    const auto bits = std::bit_cast<quint64>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (quint64(1) << 63);
}

// A stable radix sort, 16 bits a pass from the least significant: the load order's two digits, then the
// time's four. A digit that every key shares costs no pass; dates of a few decades share the top one.
void sortByTime(std::vector<TimeKey>& keys) {
    // The keys must not be empty, since the passes look at keys.front(); load returns earlier for
    // an empty log. Digits 0 and 1 come from the sequence and 2 to 5 from the time, so the time
    // decides and the sequence settles ties.
    constexpr int Digits = 6;
    const auto digit = [](const TimeKey& key, int d) -> quint32 {
        return d < 2 ? (key.sequence >> (16 * d)) & 0xffff : quint32(key.time >> (16 * (d - 2))) & 0xffff;
    };
    // Six tables of 65536 counters in one block, filled in a single walk over the keys. They stay
    // right for the later passes, because moving keys about does not change how often a digit
    // occurs.
    std::vector<quint32> counts(size_t(Digits) << 16, 0);
    for (const TimeKey& key : keys)
        for (int d = 0; d < Digits; ++d)
            ++counts[(size_t(d) << 16) + digit(key, d)];
    std::vector<TimeKey> other(keys.size());
    for (int d = 0; d < Digits; ++d) {
        quint32* count = counts.data() + (size_t(d) << 16);
        // If the first key's digit accounts for every key, the pass would copy them in the order
        // they already have. Looking at one counter is enough to know.
        if (count[digit(keys.front(), d)] == keys.size())
            continue;
        // Turns the counters into the place where each digit's keys begin: counts of 3, 0, 2
        // become 0, 3, 3.
        quint32 start = 0;
        for (size_t b = 0; b < 0x10000; ++b)
            start += std::exchange(count[b], start);
        // The keys are placed in their present order and the place moves on after each one, so
        // keys with an equal digit keep the order of the earlier passes. The whole sort rests on
        // this.
        for (const TimeKey& key : keys)
            other[count[digit(key, d)]++] = key;
        // The swap comes after each pass that is carried out, so the result is in keys however
        // many passes were skipped.
        keys.swap(other);
    }
}

// The points of a sorted sequence within [from, to] for `columns` pixel columns: per column the lowest and
// the highest value, plus the nearest point on either side.
template <class TimeAt, class PointAt, class Prefetch>
std::vector<ChartPoint> decimateSorted(size_t count, const TimeAt& timeAt, const PointAt& pointAt,
                                       const Prefetch& prefetch, double from, double to, int columns) {
    // Gives the points in time order, at most two for a column and one beyond either edge, so the
    // work of drawing depends on the plot's width and not on the length of the log. timeAt must
    // not decrease with the index, as both searches rely on that.
    std::vector<ChartPoint> kept;
    // Written as a negation so that a NaN at either end is refused along with an empty or reversed
    // span.
    if (count == 0 || columns < 1 || !(to > from))
        return kept;
    size_t begin = 0, end = count;
    {
        // Finds the first point that is not before from. The second search finds the first one
        // after to, so points exactly on either edge belong to the range.
        size_t low = 0, high = count;
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (timeAt(middle) < from)
                low = middle + 1;
            else
                high = middle;
        }
        begin = low;
        // low stays where the first search left it: the end cannot lie before the beginning.
        high = count;
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (!(to < timeAt(middle)))
                low = middle + 1;
            else
                high = middle;
        }
        end = low;
    }
    kept.reserve(std::min(end - begin, 2 * size_t(columns)) + 2);
    // Taken however far away it is, so that the line enters the plot from the side instead of
    // starting at the first point inside. The point after the range does the same at the other
    // edge.
    if (begin > 0)
        kept.push_back(pointAt(begin - 1));

    // Columns per day. From 10 to 20 with 5 columns it is 0.5, so time 13 falls in column 1.
    const double scale = double(columns) / (to - from);
    int column = -1;
    ChartPoint low{}, high{};
    // Writes out the finished column. Its two extremes go in by time, not by height, because the
    // line is drawn through the points in the order kept; the position decides when the times are
    // equal. Does nothing before the first column.
    const auto flush = [&] {
        if (column < 0)
            return;
        // One point that is both lowest and highest, as in a column with a single point, is kept
        // once.
        if (low.position == high.position && low.time == high.time) {
            kept.push_back(low);
        } else if (low.time < high.time || (low.time == high.time && low.position < high.position)) {
            kept.push_back(low);
            kept.push_back(high);
        } else {
            kept.push_back(high);
            kept.push_back(low);
        }
    };
    for (size_t i = begin; i < end; ++i) {
        // Written as a difference so that the index asked for stays below end.
        if (end - i > PrefetchAhead)
            prefetch(i + PrefetchAhead);
        const ChartPoint point = pointAt(i);
        // A point exactly at to would work out as one column too many and is put into the last
        // one: with 5 columns from 10 to 20, time 20 gives 5 and becomes 4.
        const int at = std::min(columns - 1, int((point.time - from) * scale));
        // Times ascend, so a column that has been left does not come back, and one pair of
        // extremes is enough for the whole walk.
        if (at != column) {
            flush();
            column = at;
            low = high = point;
            continue;
        }
        // Strict comparisons here and below: among equal values the earliest point stays.
        if (point.value < low.value)
            low = point;
        if (point.value > high.value)
            high = point;
    }
    flush();
    if (end < count)
        kept.push_back(pointAt(end));
    return kept;
}

// Numbers the hour, day or week that a time lies in. Rounding goes down and not towards zero, so
// times before day 0 get buckets of full length too. bucketStart is the inverse, and the two must
// be changed together.
qint64 bucketOf(double time, ChartData::Average average) {
    switch (average) {
    case ChartData::Average::Hourly:
        return qint64(std::floor(time * 24.0));
    case ChartData::Average::Daily:
    case ChartData::Average::DailyPercentiles:
        return qint64(std::floor(time));
    // Shifted by two days so that weeks begin on Monday: day 45000, a Wednesday, gives 44998 / 7 =
    // 6428.3 and so week 6428, which bucketStart turns back into day 44998, the Monday.
    case ChartData::Average::Weekly:
        // Day 2 is Monday 1 January 1900.
        return qint64(std::floor((time - 2.0) / 7.0));
    case ChartData::Average::None:
        break;
    }
    return 0;
}

// In days. averages takes half of it off a bucket's middle to get back to its edges, so it has to
// agree with bucketStart.
double bucketLength(ChartData::Average average) {
    switch (average) {
    case ChartData::Average::Hourly:
        return 1.0 / 24.0;
    case ChartData::Average::Daily:
    case ChartData::Average::DailyPercentiles:
        return 1.0;
    case ChartData::Average::Weekly:
        return 7.0;
    case ChartData::Average::None:
        break;
    }
    return 0;
}

double bucketStart(qint64 bucket, ChartData::Average average) {
    switch (average) {
    case ChartData::Average::Hourly:
        return double(bucket) / 24.0;
    case ChartData::Average::Daily:
    case ChartData::Average::DailyPercentiles:
        return double(bucket);
    case ChartData::Average::Weekly:
        return double(bucket) * 7.0 + 2.0;
    case ChartData::Average::None:
        break;
    }
    return 0;
}

// This is the time an averaged point is drawn at. tipText works its way back from the middle to
// the start of the hour, day or week.
double bucketMiddle(qint64 bucket, ChartData::Average average) {
    return bucketStart(bucket, average) + bucketLength(average) / 2;
}

// The value at a share of the sorted values, between the two nearest ranks (the median of 60 and 90 is
// 75). Reorders the values.
double quantile(std::vector<double>& values, double share) {
    // A place among the ranks, usually between two of them: for five values and a share of 0.1 it
    // is 0.4, so the result lies 40% of the way from the lowest to the next. There must be at
    // least one value, or the size less one wraps round.
    const double at = share * double(values.size() - 1);
    const size_t below = std::min(size_t(at), values.size() - 1);
    const auto nth = values.begin() + std::ptrdiff_t(below);
    // Puts the wanted rank in place with nothing smaller after it, so the next rank is simply the
    // least of the rest and no full sort is needed.
    std::nth_element(values.begin(), nth, values.end());
    const double low = *nth;
    // With a single value, or a share of 1, there is no higher rank to lean towards.
    if (below + 1 >= values.size())
        return low;
    const double high = *std::min_element(nth + 1, values.end());
    return low + (high - low) * (at - double(below));
}

// Day 0 of the date-times is 30 December 1899. Rounding down drops the time of day; dayOf goes the
// other way for whole days.
QDate dateOf(double dateTime) {
    return QDate(1899, 12, 30).addDays(qint64(std::floor(dateTime)));
}

double dayOf(const QDate& date) {
    return double(QDate(1899, 12, 30).daysTo(date));
}

// A number without trailing zeros: "83", "83.5", "0.25".
QString plainNumber(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    // Zeros may go only behind a decimal point, otherwise "100" would shrink to "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A small negative value such as -0.04 with one decimal prints as "-0.0" and is "-0" by now;
    // the sign is dropped.
    return text == u"-0" ? QStringLiteral("0") : text;
}

} // namespace

// The measure and the averaging are left as they are, so a new load shows its data with the
// settings chosen before. m_shown holds pointers into m_groups and m_sites, so the three have to
// be emptied together.
void ChartData::clear() {
    m_shown.clear();
    m_sites.clear();
    m_groups.clear();
    m_averages.clear();
    m_spacings.clear();
    m_usualCounts.clear();
    // Swapping with an empty vector gives the memory back, while clear() would keep the capacity.
    std::vector<quint32>().swap(m_speedChanges);
    std::vector<TConnectLog*>().swap(m_records);
    m_chosen = -1;
    m_highest = 0;
    m_outside = 0;
    m_firstDrawn = 0;
    m_speedVaries = false;
    // A first time later than the last one means that nothing is drawn yet. load tests exactly
    // this to recognise the first record within the limits.
    m_firstTime = 1;
    m_lastTime = 0;
}

// Both limits belong to the range. The upper one is set by load to a day past its idea of now, so
// this must not be asked before load has set it.
bool ChartData::drawn(const TConnectLog& record) const {
    // NaN fails both.
    return record.DateTime >= EarliestDate && record.DateTime <= m_latestDrawn;
}

// Tells whether next carries on the run that last belongs to. The arguments are neighbours in time
// within one group, and a run is followed from line to line, so it may last far longer than the
// gap allowed here.
bool ChartData::sameRun(const TConnectLog& last, const TConnectLog& next) {
    if (!LogLayout::sameRunKeys(last, next))
        return false;
    // A line of 12 seconds lets the next one begin up to 14 seconds after it began. The clamp
    // makes a negative field count as 0 and caps a huge one at an hour.
    const double seconds = std::clamp(double(last.Seconds), 0.0, LongestDownloadSeconds) + RunSlackSeconds;
    const double after = next.DateTime - last.DateTime;
    // A next line dated before the last one does not join it.
    return after >= 0 && after <= seconds / SecondsPerDay;
}

void ChartData::load(const ConnectionLog& log) {
    load(log, NowDateTime());
}

// Builds everything the chart reads: the records in time order, a line of runs for each group, the
// changes of speed and the drawn time range. Records outside the date limits stay in m_records,
// because positions index that list, but they are counted in m_outside and enter no line.
void ChartData::load(const ConnectionLog& log, double now) {
    clear();
    // Records dated up to a day ahead of now are still drawn.
    m_latestDrawn = now + 1.0;
    const int count = log.RecordCount();
    if (count == 0)
        return;
    m_records.reserve(size_t(count));
    bool ordered = true;
    for (int i = 0; i < count; ++i) {
        TConnectLog* record = log.GetRecord(i);
        // Time must rise, or the sequence number must when times are equal. A list that passes is
        // already in the sort's order and skips it; one NaN date is enough to make the test fail.
        ordered = ordered && (m_records.empty() || record->DateTime > m_records.back()->DateTime ||
                              (record->DateTime == m_records.back()->DateTime &&
                               record->SequenceNumber > m_records.back()->SequenceNumber));
        m_records.push_back(record);
    }
    if (!ordered) {
        std::vector<TimeKey> keys(static_cast<size_t>(count));
        // The smallest number becomes the zero of the keys. The subtraction is done unsigned, so
        // it cannot overflow: -3 and 5 become 0 and 8.
        const qint32 firstSequence = (*std::min_element(m_records.begin(), m_records.end(),
                                                        [](const TConnectLog* a, const TConnectLog* b) {
                                                            return a->SequenceNumber < b->SequenceNumber;
                                                        }))
                                         ->SequenceNumber;
        for (int i = 0; i < count; ++i) {
            const TConnectLog* record = m_records[size_t(i)];
            keys[size_t(i)] = TimeKey{sortableBits(record->DateTime),
                                      quint32(record->SequenceNumber) - quint32(firstSequence), quint32(i)};
        }
        sortByTime(keys);
        // Fetched from the log again and not from m_records, whose entries are being overwritten
        // by this very loop.
        for (int i = 0; i < count; ++i)
            m_records[size_t(i)] = log.GetRecord(int(keys[size_t(i)].position));
    }

    // One point per run and group; the previous record's group is nearly always the next one's.
    std::vector<const TConnectLog*> lastLine;
    int group = -1;
    // The last drawn record of any group, since a change of connect speed concerns them all.
    const TConnectLog* previous = nullptr;
    for (quint32 position = 0; position < quint32(count); ++position) {
        if (position + PrefetchAhead < m_records.size()) {
            const TConnectLog* coming = m_records[position + PrefetchAhead];
            __builtin_prefetch(&coming->DateTime);
            __builtin_prefetch(&coming->GroupPercent);
        }
        const TConnectLog* record = m_records[position];
        if (!drawn(*record)) {
            ++m_outside;
            continue;
        }
        // True for the first drawn record alone. Its position is kept because planSteps takes the
        // opening speed from it.
        if (m_firstTime > m_lastTime) {
            m_firstTime = record->DateTime;
            m_firstDrawn = position;
        }
        m_lastTime = record->DateTime;
        // The list may grow to one entry past the limit and then stops: that one extra entry is
        // what tells later that the speed varies.
        if (previous && previous->Speed != record->Speed && m_speedChanges.size() <= MostSpeedChanges)
            m_speedChanges.push_back(position);
        previous = record;
        // Taken from the drawn lines of all groups, both percentages, so the highest value in
        // percent does not change when another group is chosen.
        m_highest = std::max(m_highest, record->SitePercent);
        m_highest = std::max(m_highest, record->GroupPercent);
        // Most records pass with this one comparison. Otherwise the known groups are searched, and
        // a name not met before opens a new line.
        if (group < 0 || !sameBytes(m_groups[size_t(group)].key, record->GroupName)) {
            group = -1;
            for (size_t g = 0; g < m_groups.size(); ++g) {
                if (sameBytes(m_groups[g].key, record->GroupName)) {
                    group = int(g);
                    break;
                }
            }
            // m_groups and lastLine grow together, so that one index serves both.
            if (group < 0) {
                ChartSeries series;
                series.kind = ChartSeries::Kind::Group;
                series.key = record->GroupName;
                series.name = displayName(record->GroupName);
                m_groups.push_back(std::move(series));
                lastLine.push_back(nullptr);
                group = int(m_groups.size() - 1);
            }
        }
        // A reference to the group's own slot, so runs of different groups whose lines lie mixed
        // in time are still followed separately.
        const TConnectLog*& last = lastLine[size_t(group)];
        const bool joins = last && sameRun(*last, *record);
        // Moves on even when the line joins, so the next one is measured against its direct
        // predecessor. Three lines of 10 seconds that begin at 0, 11 and 22 seconds make one run,
        // and only the first becomes a point.
        last = record;
        if (!joins)
            m_groups[size_t(group)].points.push_back(position);
    }
    // The points stay for the window's life: no spare capacity.
    for (ChartSeries& series : m_groups)
        series.points.shrink_to_fit();
    // A speed that changes from run to run (a modem's) has no changes worth marking.
    if (m_speedChanges.size() > MostSpeedChanges) {
        // With the list over its limit the changes are thrown away, and planSteps gives nothing
        // instead of a part of them.
        m_speedChanges.clear();
        m_speedVaries = true;
    }
    m_speedChanges.shrink_to_fit();
    // Starts with all groups shown. This has to come after the last group was added, because
    // m_shown keeps the addresses of the elements and a growing vector would move them.
    chooseGroup(-1);
#ifdef __GLIBC__
    // The sort's keys, the points' earlier buffers and the spacings' gaps were three times the size of
    // what stays; the heap gives their pages back.
    malloc_trim(0);
#endif
}

double ChartData::firstTime() const {
    // Hides the values that mark an empty chart, which are not dates.
    return isEmpty() ? 0.0 : m_firstTime;
}

double ChartData::lastTime() const {
    return isEmpty() ? 0.0 : m_lastTime;
}

// In the order in which the groups first appear in time. The index of a name here is the number
// that chooseGroup takes.
QStringList ChartData::groupNames() const {
    QStringList names;
    for (const ChartSeries& series : m_groups)
        names << series.name;
    return names;
}

// Any number that is not a group's index means all groups. A valid one shows that group's line
// followed by one line for each of its sites. Both ways end in setAverage, since the lists kept
// beside m_shown must match the new lines.
void ChartData::chooseGroup(int group) {
    m_shown.clear();
    m_sites.clear();
    if (group < 0 || group >= int(m_groups.size())) {
        m_chosen = -1;
        for (const ChartSeries& series : m_groups)
            m_shown.push_back(&series);
        setAverage(m_average);
        return;
    }
    m_chosen = group;
    const ChartSeries& chosen = m_groups[size_t(group)];
    // Goes over the records and not over the group's points, because those hold just the first
    // line of a run, while the site lines need every line.
    for (quint32 position = 0; position < quint32(m_records.size()); ++position) {
        if (position + PrefetchAhead < m_records.size()) {
            const TConnectLog* coming = m_records[position + PrefetchAhead];
            __builtin_prefetch(&coming->SiteId);
            __builtin_prefetch(&coming->GroupName);
        }
        const TConnectLog* record = m_records[position];
        if (!sameBytes(record->GroupName, chosen.key) || !drawn(*record))
            continue;
        auto site = std::find_if(m_sites.begin(), m_sites.end(),
                                 [&](const ChartSeries& s) { return sameBytes(s.key, record->SiteId); });
        if (site == m_sites.end()) {
            ChartSeries series;
            series.kind = ChartSeries::Kind::Site;
            series.key = record->SiteId;
            series.name = siteName(record->SiteId);
            m_sites.push_back(std::move(series));
            // Adding may have moved the elements, so the iterator is taken anew before it is used.
            site = m_sites.end() - 1;
        }
        // Positions are added in rising order, so a site's points are in time order as the binary
        // searches need.
        site->points.push_back(position);
    }
    // By site ID: the same order whatever the list's sort.
    std::sort(m_sites.begin(), m_sites.end(),
              [](const ChartSeries& a, const ChartSeries& b) { return a.key < b.key; });
    // The pointers are taken after the sites were added and sorted; taken earlier they would
    // dangle or name another site. The group comes first.
    m_shown.push_back(&chosen);
    for (const ChartSeries& series : m_sites)
        m_shown.push_back(&series);
    setAverage(m_average);
}

// The averages hold values in the measure's unit, so they have to be worked out again.
void ChartData::setMeasure(Measure measure) {
    m_measure = measure;
    setAverage(m_average);
}

// Rebuilds the lists that run beside m_shown: the entry at one index belongs to the line at the
// same index. Without averaging m_averages stays empty, and the other methods take that as the
// sign to read single records. m_average is set first because spacingOf reads it.
void ChartData::setAverage(Average average) {
    m_average = average;
    m_averages.clear();
    m_spacings.clear();
    m_usualCounts.clear();
    for (const ChartSeries* series : m_shown)
        m_spacings.push_back(spacingOf(*series));
    if (average == Average::None)
        return;
    for (const ChartSeries* series : m_shown) {
        m_averages.push_back(averages(*series, average));
        std::vector<double> counts;
        counts.reserve(m_averages.back().size());
        for (const ChartPoint& point : m_averages.back())
            counts.push_back(point.count);
        // The median count of records in a bucket, to the nearest whole number; tipText names it
        // for a bucket with few. quantile reorders its input, which is harmless on this copy.
        m_usualCounts.push_back(counts.empty() ? 0 : int(std::lround(quantile(counts, 0.5))));
    }
}

int ChartData::percent(const ChartSeries& series, quint32 position) const {
    const TConnectLog* record = m_records[position];
    return series.kind == ChartSeries::Kind::Group ? record->GroupPercent : record->SitePercent;
}

// In percent, or as a rate in Mbit/s: a speed of 100000000 bit/s at 85% gives 85. For a group the
// position is the first line of a run, so the speed is that line's.
double ChartData::value(const ChartSeries& series, quint32 position) const {
    const int shown = percent(series, position);
    if (m_measure == Measure::Percent)
        return shown;
    return double(m_records[position]->Speed) * shown / 100.0 / 1e6;
}

double ChartData::highestValue() const {
    if (m_measure == Measure::Percent)
        return m_highest;
    // For a rate the lines shown are walked. The high of an average is used and not its value, so
    // that a band drawn up to it fits as well.
    double highest = 0;
    for (size_t i = 0; i < m_shown.size(); ++i) {
        if (i < m_averages.size()) {
            for (const ChartPoint& point : m_averages[i])
                highest = std::max(highest, point.high);
            continue;
        }
        for (const quint32 position : m_shown[i]->points)
            highest = std::max(highest, value(*m_shown[i], position));
    }
    return highest;
}

// The height an axis needs for the visible lines between from and to: the highest value when all
// is set, otherwise the value at the share FittedShare, so that a few outliers do not flatten the
// rest. Entries of hidden go by the index in m_shown, and a line beyond its end counts as visible.
double ChartData::fitValue(double from, double to, const std::vector<bool>& hidden, bool all) const {
    // Values drawn from evenly over the span tell the percentile as well as all of them do.
    constexpr size_t Samples = 65536;
    // The part of one line within the span, as a half-open range of its buckets, or of its points
    // when nothing is averaged.
    struct Stretch {
        size_t line;
        size_t begin;
        size_t end;
    };
    std::vector<Stretch> stretches;
    size_t total = 0;
    for (size_t i = 0; i < m_shown.size(); ++i) {
        if (i < hidden.size() && hidden[i])
            continue;
        size_t begin = 0, end = 0;
        if (i < m_averages.size()) {
            const std::vector<ChartPoint>& buckets = m_averages[i];
            const auto before = [](const ChartPoint& p, double t) {
                return p.time < t;
            };
            const auto after = [](double t, const ChartPoint& p) {
                return t < p.time;
            };
            begin = size_t(std::lower_bound(buckets.begin(), buckets.end(), from, before) - buckets.begin());
            end = size_t(std::upper_bound(buckets.begin(), buckets.end(), to, after) - buckets.begin());
        } else {
            const std::vector<quint32>& points = m_shown[i]->points;
            const auto before = [this](quint32 p, double t) {
                return m_records[p]->DateTime < t;
            };
            // lower_bound passes the element first and upper_bound the time first, hence two
            // functions with opposite arguments.
            const auto after = [this](double t, quint32 p) {
                return t < m_records[p]->DateTime;
            };
            begin = size_t(std::lower_bound(points.begin(), points.end(), from, before) - points.begin());
            end = size_t(std::upper_bound(points.begin(), points.end(), to, after) - points.begin());
        }
        if (end > begin) {
            stretches.push_back(Stretch{i, begin, end});
            total += end - begin;
        }
    }
    if (total == 0)
        return 0;
    const auto valueAt = [this](size_t line, size_t k) {
        if (line < m_averages.size())
            return m_averages[line][k].high;
        return value(*m_shown[line], m_shown[line]->points[k]);
    };
    // Treats the stretches as one long list: with stretches of 3 and 5 values, number 4 is the
    // second value of the second stretch.
    const auto at = [&](size_t n) {
        for (const Stretch& stretch : stretches) {
            if (n < stretch.end - stretch.begin)
                return valueAt(stretch.line, stretch.begin + n);
            n -= stretch.end - stretch.begin;
        }
        return 0.0;
    };
    if (all) {
        // Starts below every value, so the result is one that occurs even if none is above zero.
        double highest = -std::numeric_limits<double>::infinity();
        for (const Stretch& stretch : stretches)
            for (size_t k = stretch.begin; k < stretch.end; ++k)
                highest = std::max(highest, valueAt(stretch.line, k));
        return highest;
    }
    std::vector<double> values;
    if (total <= Samples) {
        values.reserve(total);
        for (const Stretch& stretch : stretches)
            for (size_t k = stretch.begin; k < stretch.end; ++k)
                values.push_back(valueAt(stretch.line, k));
    } else {
        // A fixed seed: the same records give the same axis. Chosen at random, not on a stride, so that
        // runs at fixed hours do not fall into step with it.
        std::minstd_rand pick(20240309);
        // Both ends can be drawn, hence the total less one. A value may be drawn more than once,
        // which does not shift the share.
        std::uniform_int_distribution<size_t> anyOf(0, total - 1);
        values.reserve(Samples);
        for (size_t n = 0; n < Samples; ++n)
            values.push_back(at(anyOf(pick)));
    }
    // Turns the share into a position that counts from 0: half of 7 values gives 4 - 1 = 3, the
    // middle one. The limit below keeps it within the list.
    const size_t rank = size_t(std::ceil(FittedShare * double(values.size()))) - 1;
    const auto nth = values.begin() + std::ptrdiff_t(std::min(rank, values.size() - 1));
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

std::vector<ChartData::PlanStep> ChartData::planSteps() const {
    std::vector<PlanStep> steps;
    // A speed that keeps varying gives no steps, so highestPlan is 0 then and the tips name no
    // plan.
    if (isEmpty() || m_speedVaries)
        return steps;
    steps.reserve(m_speedChanges.size() + 1);
    // The opening speed is not a change and so is not in m_speedChanges; it is put in front, from
    // the first drawn record.
    steps.push_back(PlanStep{m_firstTime, m_records[m_firstDrawn]->Speed});
    for (const quint32 position : m_speedChanges)
        steps.push_back(PlanStep{m_records[position]->DateTime, m_records[position]->Speed});
    return steps;
}

double ChartData::highestPlan(double from, double to) const {
    qint64 highest = 0;
    for (const PlanStep& step : plansWithin(from, to))
        highest = std::max(highest, step.speed);
    return double(highest) / 1e6;
}

std::vector<ChartPoint> ChartData::decimate(const ChartSeries& series, double from, double to,
                                            int columns) const {
    // Looked up by address, so the caller has to pass the series it got from this object. A copy
    // would be drawn from its single records even while averages are shown.
    const auto shown = std::find(m_shown.begin(), m_shown.end(), &series);
    if (shown != m_shown.end() && size_t(shown - m_shown.begin()) < m_averages.size()) {
        const std::vector<ChartPoint>& buckets = m_averages[size_t(shown - m_shown.begin())];
        return decimateSorted(
            buckets.size(), [&](size_t i) { return buckets[i].time; }, [&](size_t i) { return buckets[i]; },
            [](size_t) {}, from, to, columns);
    }
    const std::vector<quint32>& points = series.points;
    const bool group = series.kind == ChartSeries::Kind::Group;
    const bool rate = m_measure == Measure::Rate;
    // The field is chosen once here instead of asking for the kind of line at each record.
    qint32 TLogClass::*const percentField = group ? &TLogClass::GroupPercent : &TLogClass::SitePercent;
    return decimateSorted(
        points.size(), [&](size_t i) { return m_records[points[i]]->DateTime; },
        [&](size_t i) {
            const TConnectLog* record = m_records[points[i]];
            const int shownPercent = record->*percentField;
            const double drawnValue =
                rate ? double(record->Speed) * shownPercent / 100.0 / 1e6 : shownPercent;
            // A single record is its own lowest and highest value, with a count of one.
            return ChartPoint{record->DateTime, shownPercent, points[i], drawnValue,
                              drawnValue,       drawnValue,   1};
        },
        [&](size_t i) {
            const TConnectLog* coming = m_records[points[i]];
            __builtin_prefetch(&coming->DateTime);
            __builtin_prefetch(&(coming->*percentField));
        },
        from, to, columns);
}

// Goes through the points once, in time order, and opens a bucket when the number from bucketOf
// changes. Stretches without records give no bucket. The marks for sparse and partial buckets need
// the finished list and are set at the end.
std::vector<ChartPoint> ChartData::averages(const ChartSeries& series, Average average) const {
    std::vector<ChartPoint> buckets;
    if (average == Average::None)
        return buckets;
    const bool percentiles = average == Average::DailyPercentiles;
    const bool group = series.kind == ChartSeries::Kind::Group;
    const bool rate = m_measure == Measure::Rate;
    qint32 TLogClass::*const percentField = group ? &TLogClass::GroupPercent : &TLogClass::SitePercent;
    qint64 bucket = 0;
    double sum = 0;
    std::vector<double> values;
    // Finishes the newest bucket, so it runs before the next one opens and once more after the
    // loop. Does nothing while there is no bucket.
    const auto close = [&] {
        if (buckets.empty())
            return;
        ChartPoint& done = buckets.back();
        if (percentiles) {
            // Here low and high, until now the extremes, become the 10th and 90th percentiles.
            // Repeated calls on the same values are fine, since quantile changes their order but
            // not their content.
            done.value = quantile(values, 0.5);
            done.low = quantile(values, 0.1);
            done.high = quantile(values, 0.9);
            values.clear();
        } else {
            done.value = sum / done.count;
        }
    };
    const std::vector<quint32>& points = series.points;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i + PrefetchAhead < points.size()) {
            const TConnectLog* coming = m_records[points[i + PrefetchAhead]];
            __builtin_prefetch(&coming->DateTime);
            __builtin_prefetch(&(coming->*percentField));
        }
        const quint32 position = points[i];
        const TConnectLog* record = m_records[position];
        const double time = record->DateTime;
        const int shownPercent = record->*percentField;
        const double v = rate ? double(record->Speed) * shownPercent / 100.0 / 1e6 : shownPercent;
        const qint64 at = bucketOf(time, average);
        if (buckets.empty() || at != bucket) {
            close();
            bucket = at;
            sum = 0;
            // Opened with a count of 0, because the record that opens it is added by the lines
            // below like any other.
            ChartPoint opened{bucketMiddle(at, average), 0, position, v, v, v, 0};
            opened.first = time;
            buckets.push_back(opened);
        }
        ChartPoint& current = buckets.back();
        sum += v;
        ++current.count;
        current.last = time;
        current.low = std::min(current.low, v);
        current.high = std::max(current.high, v);
        if (percentiles)
            values.push_back(v);
    }
    close();
    if (buckets.empty())
        return buckets;
    std::vector<double> counts;
    counts.reserve(buckets.size());
    for (ChartPoint& point : buckets) {
        // A rate has no percentage to show, so the field is 0 then.
        point.percent = int(std::lround(m_measure == Measure::Percent ? point.value : 0));
        counts.push_back(point.count);
    }
    // Half the median count is the limit for a sparse bucket: with a usual 10 records, 4 is sparse
    // and 5 is not.
    const double usual = quantile(counts, 0.5);
    for (ChartPoint& point : buckets)
        point.sparse = 2.0 * point.count < usual;
    // The line's first and last buckets are partial when its points would have begun earlier or gone on
    // later in them, at their usual spacing.
    const double spacing = pointSpacing(series);
    const double length = bucketLength(average);
    ChartPoint& first = buckets.front();
    ChartPoint& last = buckets.back();
    const double firstStart = first.time - length / 2;
    const double lastEnd = last.time + length / 2;
    // With hourly points and daily buckets, a line that begins at 09:00 leaves 9 hours uncovered,
    // more than the usual one, and its first day is partial. A line of a single point has spacing
    // 0, so any gap at all counts.
    first.partial = first.first - firstStart > spacing;
    // When the line has one bucket, first and last are the same one; the mark set just above must
    // survive.
    last.partial = last.partial || lastEnd - last.last > spacing;
    return buckets;
}

// The lowest low and highest high of the averaged buckets in each pixel column, for the area
// behind the line. Empty when no averages are shown or the series is not among the shown ones.
std::vector<BandPoint> ChartData::band(const ChartSeries& series, double from, double to, int columns) const {
    std::vector<BandPoint> band;
    const std::vector<ChartPoint>* buckets = averagesOf(series);
    if (!buckets || buckets->empty() || columns < 1 || !(to > from))
        return band;
    const auto before = [](const ChartPoint& p, double t) {
        return p.time < t;
    };
    const auto after = [](double t, const ChartPoint& p) {
        return t < p.time;
    };
    size_t begin =
        size_t(std::lower_bound(buckets->begin(), buckets->end(), from, before) - buckets->begin());
    size_t end = size_t(std::upper_bound(buckets->begin(), buckets->end(), to, after) - buckets->begin());
    // The neighbours outside, so that the band runs on to the plot's edges as the line does.
    begin = begin > 0 ? begin - 1 : begin;
    end = end < buckets->size() ? end + 1 : end;
    const double scale = double(columns) / (to - from);
    // Stands for no column yet; the columns below are -1 or more.
    qint64 column = std::numeric_limits<qint64>::min();
    double timeSum = 0;
    int inColumn = 0;
    for (size_t i = begin; i < end; ++i) {
        const ChartPoint& point = (*buckets)[i];
        // The neighbour before the span lands in column -1 and the one after it at the number of
        // columns, so neither widens the band inside the plot. The limits also keep a distant one
        // from giving an enormous number.
        const double shifted = std::clamp((point.time - from) * scale, -1.0, double(columns));
        const qint64 at = qint64(std::floor(shifted));
        if (band.empty() || at != column) {
            // A column's time is the mean of its buckets' times, known only when the column is
            // complete; the last one gets it after the loop.
            if (!band.empty())
                band.back().time = timeSum / inColumn;
            band.push_back(BandPoint{point.time, point.low, point.high});
            column = at;
            timeSum = 0;
            inColumn = 0;
        }
        BandPoint& current = band.back();
        current.low = std::min(current.low, point.low);
        current.high = std::max(current.high, point.high);
        timeSum += point.time;
        ++inColumn;
    }
    if (!band.empty())
        band.back().time = timeSum / inColumn;
    return band;
}

int ChartData::usualCount(const ChartSeries& series) const {
    const auto shown = std::find(m_shown.begin(), m_shown.end(), &series);
    // For a series that is not shown the search ends at the size of m_shown, which lies past the
    // end of the counts, so the answer is 0.
    const size_t index = size_t(shown - m_shown.begin());
    return index < m_usualCounts.size() ? m_usualCounts[index] : 0;
}

// Null while nothing is averaged or for a series not shown. The pointer is good until setAverage
// runs again, which the choice of a group or a measure also causes.
const std::vector<ChartPoint>* ChartData::averagesOf(const ChartSeries& series) const {
    const auto shown = std::find(m_shown.begin(), m_shown.end(), &series);
    const size_t index = size_t(shown - m_shown.begin());
    return index < m_averages.size() ? &m_averages[index] : nullptr;
}

TimeOfDayGrid ChartData::timeOfDay(double from, double to, const std::vector<bool>& hidden) const {
    TimeOfDayGrid grid;
    std::array<std::vector<double>, TimeOfDayGrid::Days * TimeOfDayGrid::Hours> cells;
    const bool rate = m_measure == Measure::Rate;
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const ChartSeries& series = *m_shown[i];
        // Site lines are left out: they hold the same runs as their group's line and would count
        // them again.
        if (series.kind != ChartSeries::Kind::Group || (i < hidden.size() && hidden[i]))
            continue;
        const std::vector<quint32>& points = series.points;
        const auto before = [this](quint32 p, double t) {
            return m_records[p]->DateTime < t;
        };
        const auto after = [this](double t, quint32 p) {
            return t < m_records[p]->DateTime;
        };
        const size_t begin =
            size_t(std::lower_bound(points.begin(), points.end(), from, before) - points.begin());
        const size_t end = size_t(std::upper_bound(points.begin(), points.end(), to, after) - points.begin());
        for (size_t k = begin; k < end; ++k) {
            if (k + PrefetchAhead < end) {
                const TConnectLog* coming = m_records[points[k + PrefetchAhead]];
                __builtin_prefetch(&coming->DateTime);
                __builtin_prefetch(&coming->GroupPercent);
            }
            const TConnectLog* record = m_records[points[k]];
            // Rounded down, so the time of day is not negative even before day 0. The weekday
            // counts from Monday as 0: day 45000 gives 44998 % 7 = 2, Wednesday, and the added 7
            // keeps earlier days from giving a negative remainder.
            const double day = std::floor(record->DateTime);
            // Day 2 is Monday 1 January 1900.
            const int weekday = int((qint64(day) - 2) % 7 + 7) % 7;
            const int hour = std::clamp(int((record->DateTime - day) * 24.0), 0, TimeOfDayGrid::Hours - 1);
            const double v =
                rate ? double(record->Speed) * record->GroupPercent / 100.0 / 1e6 : record->GroupPercent;
            cells[size_t(TimeOfDayGrid::cell(weekday, hour))].push_back(v);
        }
    }
    bool any = false;
    for (size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].empty())
            continue;
        grid.count[c] = int(cells[c].size());
        grid.total += grid.count[c];
        grid.median[c] = quantile(cells[c], 0.5);
        // The flag makes the first filled cell set both ends of the range, so the starting values
        // do not enter into it.
        grid.lowest = any ? std::min(grid.lowest, grid.median[c]) : grid.median[c];
        grid.highest = any ? std::max(grid.highest, grid.median[c]) : grid.median[c];
        any = true;
    }
    return grid;
}

double ChartData::usualSpacing(const ChartSeries& series) const {
    const auto shown = std::find(m_shown.begin(), m_shown.end(), &series);
    const size_t index = size_t(shown - m_shown.begin());
    // Falls back to working it out for a series that is not among the shown ones.
    return index < m_spacings.size() ? m_spacings[index] : spacingOf(series);
}

double ChartData::spacingOf(const ChartSeries& series) const {
    if (m_average != Average::None)
        return bucketLength(m_average);
    return pointSpacing(series);
}

// The median gap in days between neighbouring points, so that a long pause does not distort it.
// With fewer than two points there is no gap and the answer is 0.
double ChartData::pointSpacing(const ChartSeries& series) const {
    const std::vector<quint32>& points = series.points;
    if (points.size() < 2)
        return 0;
    // A few thousand gaps spread over the series tell the usual one as well as all of them.
    constexpr size_t Samples = 4096;
    const size_t count = points.size() - 1;
    // 10000 gaps give a stride of 2, so 5000 are looked at. Each one looked at is still the gap
    // between direct neighbours.
    const size_t stride = std::max<size_t>(1, count / Samples);
    std::vector<double> gaps;
    gaps.reserve(count / stride + 1);
    for (size_t i = 1; i < points.size(); i += stride)
        gaps.push_back(m_records[points[i]]->DateTime - m_records[points[i - 1]]->DateTime);
    const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle;
}

// Finds again the lines that load folded into one point, by the same test, so both must keep using
// sameRun. The answer has at least the given position in it.
std::vector<quint32> ChartData::runLines(quint32 position) const {
    const TConnectLog* record = m_records[position];
    const auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const ChartSeries& s) {
        return sameBytes(s.key, record->GroupName);
    });
    if (group == m_groups.end() || group->points.empty())
        return {position};
    // Points hold the first line of each run in rising order, so the last one not beyond position
    // begins its run: with points 4, 9 and 15, position 11 belongs to the run at 9.
    const auto after = std::upper_bound(group->points.begin(), group->points.end(), position);
    if (after == group->points.begin())
        return {position};
    std::vector<quint32> lines{*(after - 1)};
    const TConnectLog* last = m_records[lines.front()];
    // The longest gap that sameRun can accept. The records are in time order, so past it no later
    // line can join and the search ends early.
    const double latest = (LongestDownloadSeconds + RunSlackSeconds) / SecondsPerDay;
    for (quint32 p = lines.front() + 1; p < quint32(m_records.size()); ++p) {
        const TConnectLog* line = m_records[p];
        if (line->DateTime - last->DateTime > latest)
            break;
        // Lines of other groups may lie between those of a run; they are passed over and do not
        // end it.
        if (!drawn(*line) || !sameBytes(line->GroupName, record->GroupName))
            continue;
        if (!sameRun(*last, *line))
            break;
        lines.push_back(p);
        last = line;
    }
    // A record that turns out not to belong to the run found, such as one outside the date limits,
    // is shown by itself.
    if (std::find(lines.begin(), lines.end(), position) == lines.end())
        return {position};
    return lines;
}

QString ChartData::tipText(const ChartSeries& series, quint32 position) const {
    const TConnectLog* record = m_records[position];
    QStringList lines;
    lines << QCoreApplication::translate("ChartData", "Date: %1 (%2)")
                 .arg(DateToStr(record->DateTime), DayName(record->DateTime));
    lines << QCoreApplication::translate("ChartData", "Time: %1").arg(TimeToStr(record->DateTime));
    if (series.kind == ChartSeries::Kind::Group) {
        lines << QCoreApplication::translate("ChartData", "Group: %1").arg(displayName(record->GroupName));
        QStringList sites;
        // A group's point stands for a whole run, so the tip lists the site and percentage of
        // every line in it.
        for (const quint32 line : runLines(position))
            sites << QStringLiteral("%1 (%2%)")
                         .arg(siteName(m_records[line]->SiteId))
                         .arg(m_records[line]->SitePercent);
        lines << (sites.size() == 1 ? QCoreApplication::translate("ChartData", "Site: %1")
                                    : QCoreApplication::translate("ChartData", "Sites: %1"))
                     .arg(sites.join(QStringLiteral(", ")));
    } else {
        lines << QCoreApplication::translate("ChartData", "Group: %1 (%2%)")
                     .arg(displayName(record->GroupName))
                     .arg(record->GroupPercent);
        const QString location = siteLocation(record->SiteId);
        lines << (location.isEmpty()
                      ? QCoreApplication::translate("ChartData", "Site: %1").arg(siteName(record->SiteId))
                      : QCoreApplication::translate("ChartData", "Site: %1 (%2)")
                            .arg(siteName(record->SiteId), location));
    }
    lines << QCoreApplication::translate("ChartData", "Service: %1").arg(Ansi::decode(record->Service));
    lines << QCoreApplication::translate("ChartData", "Speed: %1").arg(speedText(record->Speed));
    lines << QCoreApplication::translate("ChartData", "Performance: %1%").arg(percent(series, position));
    if (m_measure == Measure::Rate)
        lines << QCoreApplication::translate("ChartData", "Download rate: %1")
                     .arg(rateText(value(series, position)));
    lines << QCoreApplication::translate("ChartData", "Tweak: %1").arg(record->TweakLevel);
    return lines.join(u'\n');
}

QString ChartData::tipText(const ChartSeries& series, const ChartPoint& point) const {
    // Without averaging a point stands for one record, so the other overload describes that.
    if (m_average == Average::None)
        return tipText(series, point.position);
    QStringList lines;
    switch (m_average) {
    case Average::Hourly: {
        const double start = std::floor(point.time * 24.0) / 24.0;
        // Rounded to the nearest hour: 24ths are not exact in binary, and cutting off could give
        // the hour before.
        const int hour = int(std::lround((start - std::floor(start)) * 24.0));
        // The end wraps at midnight: the last hour reads 23:00 – 00:00.
        lines << QCoreApplication::translate("ChartData", "Hour: %1 %2:00 \u2013 %3:00")
                     .arg(DateToStr(start))
                     .arg(hour, 2, 10, QChar(u'0'))
                     .arg((hour + 1) % 24, 2, 10, QChar(u'0'));
        break;
    }
    case Average::Daily:
    case Average::DailyPercentiles:
        lines << QCoreApplication::translate("ChartData", "Day: %1 (%2)")
                     .arg(DateToStr(std::floor(point.time)), DayName(point.time));
        break;
    default:
        // Only weeks arrive here. The middle of a week is Monday plus 3.5 days, so rounding down
        // gives Thursday and three days less the Monday: 45001.5 becomes 45001 and then 44998.
        lines << QCoreApplication::translate("ChartData", "Week from: %1 (Monday)")
                     .arg(DateToStr(std::floor(point.time) - 3));
        break;
    }
    lines << (series.kind == ChartSeries::Kind::Group ? QCoreApplication::translate("ChartData", "Group: %1")
                                                      : QCoreApplication::translate("ChartData", "Site: %1"))
                 .arg(series.name);
    const bool rate = m_measure == Measure::Rate;
    const auto shown = [rate](double v) {
        return rate ? rateText(v) : QStringLiteral("%1%").arg(plainNumber(v, 1));
    };
    if (m_average == Average::DailyPercentiles)
        lines << QCoreApplication::translate("ChartData",
                                             "Median: %1 (10th percentile %2, 90th percentile %3)")
                     .arg(shown(point.value), shown(point.low), shown(point.high));
    else
        lines << QCoreApplication::translate("ChartData", "Average: %1 (lowest %2, highest %3)")
                     .arg(shown(point.value), shown(point.low), shown(point.high));
    lines << (series.kind == ChartSeries::Kind::Group ? QCoreApplication::translate("ChartData", "Runs: %1")
                                                      : QCoreApplication::translate("ChartData", "Lines: %1"))
                 .arg(point.count);
    const auto instant = [](double t) {
        return DateToStr(t) + u' ' + TimeToStr(t).left(5);
    };
    lines << QCoreApplication::translate("ChartData", "Span: %1 \u2013 %2")
                 .arg(instant(point.first), instant(point.last));
    // A bucket across a change of plan says so: its average mixes them.
    const std::vector<PlanStep> plans = plansWithin(point.first, point.last);
    if (plans.size() == 1) {
        lines << QCoreApplication::translate("ChartData", "Plan: %1").arg(speedText(plans.front().speed));
    } else if (plans.size() > 1) {
        // The first plan has no date, since it may have begun before the bucket; each later one is
        // given with the moment it took over.
        QStringList changes{speedText(plans.front().speed)};
        for (size_t i = 1; i < plans.size(); ++i)
            changes << QCoreApplication::translate("ChartData", "%1 from %2")
                           .arg(speedText(plans[i].speed), instant(plans[i].time));
        lines << QCoreApplication::translate("ChartData", "Plans: %1")
                     .arg(changes.join(QCoreApplication::translate("ChartData", ", then ")));
    }
    if (point.sparse)
        lines << QCoreApplication::translate("ChartData", "Few runs: under half the usual %1")
                     .arg(usualCount(series));
    if (point.partial)
        lines << QCoreApplication::translate("ChartData",
                                             "Partial: the line's records cover only part of it");
    return lines.join(u'\n');
}

// Tries steps from a minute up to centuries and takes the first that is wide enough for about the
// number of labels wanted. Ticks lie on multiples of the step and not at from, so they stay with
// their dates when the view moves.
std::vector<TimeTick> ChartData::timeTicks(double from, double to, int most) {
    std::vector<TimeTick> ticks;
    if (!(to > from) || most < 1)
        return ticks;
    const QLocale locale = LocaleFormat::locale();
    const double span = to - from;
    // Steps within a day, in minutes: each divides the day, so they meet midnight.
    static const int minuteSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720};
    for (const int step : minuteSteps) {
        // A span of 6 hours with at most 8 steps passes over 30 minutes, which would need 12, and
        // takes 60, which needs 6.
        if (span * 1440.0 / step > most)
            continue;
        const bool days = span >= 1.0;
        // The small allowance keeps a tick that lies exactly on an edge but was rounded just past
        // it.
        const qint64 first = qint64(std::ceil(from * 1440.0 / step - 1e-9));
        const qint64 last = qint64(std::floor(to * 1440.0 / step + 1e-9));
        for (qint64 k = first; k <= last; ++k) {
            const qint64 minute = k * step;
            const qint64 day = qint64(std::floor(double(minute) / 1440.0));
            const int ofDay = int(minute - day * 1440);
            const QDate date = QDate(1899, 12, 30).addDays(day);
            const QString time = QTime(ofDay / 60, ofDay % 60).toString(QStringLiteral("HH:mm"));
            // Within a day the first label names the date too.
            const bool dated = days || k == first;
            QString label = ofDay == 0 ? locale.toString(date, QStringLiteral("dd MMM"))
                            : dated    ? locale.toString(date, QStringLiteral("dd MMM ")) + time
                                       : time;
            ticks.push_back(TimeTick{double(minute) / 1440.0, label});
        }
        return ticks;
    }
    if (span / 1.0 <= most || span / 2.0 <= most) {
        const int step = span <= most ? 1 : 2;
        for (qint64 day = qint64(std::ceil(from)); double(day) <= to; ++day) {
            // Every second day is chosen by the day's number, so the same days keep their ticks
            // whatever from is.
            if (day % step != 0)
                continue;
            const QDate date = QDate(1899, 12, 30).addDays(day);
            ticks.push_back(TimeTick{double(day), locale.toString(date, date.dayOfYear() == 1
                                                                            ? QStringLiteral("dd MMM yyyy")
                                                                            : QStringLiteral("dd MMM"))});
        }
        return ticks;
    }
    if (span / 7.0 <= most) {
        // Mondays.
        qint64 day = qint64(std::ceil(from));
        while (QDate(1899, 12, 30).addDays(day).dayOfWeek() != 1)
            ++day;
        for (; double(day) <= to; day += 7)
            ticks.push_back(TimeTick{
                double(day), locale.toString(QDate(1899, 12, 30).addDays(day), QStringLiteral("dd MMM"))});
        return ticks;
    }
    static const int monthSteps[] = {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200, 2400};
    for (const int step : monthSteps) {
        // 30.44 is the average length of a month in days; an estimate is enough to choose the
        // step.
        if (span / (30.44 * step) > most)
            continue;
        QDate date = dateOf(from);
        // The first of the month, which may lie before from; the next line then moves on by one.
        date = QDate(date.year(), date.month(), 1);
        if (dayOf(date) < from)
            date = date.addMonths(1);
        // Counts months through the years so that steps fall on round dates: a step of 3 gives
        // January, April, July and October, and a step of 24 the January of even years.
        while ((date.year() * 12 + date.month() - 1) % step != 0)
            date = date.addMonths(1);
        for (; dayOf(date) <= to; date = date.addMonths(step))
            ticks.push_back(TimeTick{dayOf(date), step >= 12
                                                      ? QString::number(date.year())
                                                      : locale.toString(date, QStringLiteral("MMM yyyy"))});
        return ticks;
    }
    return ticks;
}

// The top of the axis and the distance between its marks, with at most nine steps. A highest value
// of 87 gives steps of 10 up to 90, and 240 gives steps of 50 up to 250, as steps of 25 would need
// ten.
ValueScale ChartData::valueScale(double highest) {
    // Also catches NaN, so the logarithm below gets a positive number.
    if (!(highest > 0))
        highest = 1;
    highest = std::min(highest, 1e300);
    // The power of ten at or below a ninth of the height. Smaller steps than that could not do
    // with nine, so the search starts here.
    const double power = std::pow(10.0, std::floor(std::log10(highest / 9.0)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0}) {
        const double step = factor * power;
        // The allowance stops a height that is a multiple of the step from gaining one more step
        // through rounding.
        const double steps = std::ceil(highest / step - 1e-9);
        if (steps <= 9)
            return ValueScale{steps * step, step};
    }
    return ValueScale{highest, highest};
}

QString ChartData::speedText(qint64 bitsPerSecond) {
    struct Unit {
        double size;
        const char* name;
    };
    static const Unit units[] = {{1e9, "Gbit/s"}, {1e6, "Mbit/s"}, {1e3, "kbit/s"}};
    for (const Unit& unit : units) {
        // Takes the largest unit that leaves at least 1, with fewer decimals as the number grows:
        // 1500000 is "1.5 Mbit/s" and 54000 is "54 kbit/s". Speeds under 1000 are given in whole
        // bit/s.
        if (double(bitsPerSecond) >= unit.size) {
            const double v = double(bitsPerSecond) / unit.size;
            return QStringLiteral("%1 %2").arg(plainNumber(v, v >= 100  ? 0
                                                              : v >= 10 ? 1
                                                                        : 2),
                                               QString::fromLatin1(unit.name));
        }
    }
    return QStringLiteral("%1 bit/s").arg(bitsPerSecond);
}

QString ChartData::changeText(qint64 from, qint64 to) {
    const QString before = speedText(from);
    const QString after = speedText(to);
    const QString unit = after.section(u' ', -1);
    // A unit common to both is written once, as in "50 → 100 Mbit/s"; otherwise both keep theirs,
    // as in "512 kbit/s → 1 Mbit/s".
    if (before.section(u' ', -1) == unit)
        return QStringLiteral("%1 \u2192 %2").arg(before.section(u' ', 0, -2), after);
    return QStringLiteral("%1 \u2192 %2").arg(before, after);
}

QString ChartData::rateText(double megabitsPerSecond) {
    // Compared without the sign, so a negative rate gets the same unit as a positive one: 0.5
    // becomes "500 kbit/s".
    if (std::abs(megabitsPerSecond) < 1)
        return QStringLiteral("%1 kbit/s").arg(plainNumber(megabitsPerSecond * 1000, 1));
    return QStringLiteral("%1 Mbit/s").arg(plainNumber(megabitsPerSecond, 2));
}

std::vector<ChartData::PlanStep> ChartData::plansWithin(double from, double to) const {
    const std::vector<PlanStep> steps = planSteps();
    std::vector<PlanStep> within;
    // A step holds until the next begins, so the one already in force at from is included. With
    // steps at 10, 20 and 30, the span 22 to 35 gives those at 20 and 30, while one that ends
    // exactly at from is left out.
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].time <= to && (i + 1 == steps.size() || steps[i + 1].time > from))
            within.push_back(steps[i]);
    return within;
}

// Trailing spaces are dropped for display alone. The series' key keeps them, because records are
// compared with it byte by byte. A name of nothing but spaces gets the placeholder text.
QString ChartData::displayName(const QByteArray& groupName) {
    qsizetype size = groupName.size();
    while (size > 0 && groupName[size - 1] == ' ')
        --size;
    if (size == 0)
        return QCoreApplication::translate("ChartData", "(no group)");
    return Ansi::decode(groupName.left(size));
}
