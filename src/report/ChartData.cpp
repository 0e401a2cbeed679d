// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ChartData.h"

#include "data/DateTime.h"
#include "data/SiteTable.h"
#include "log/ConnLog.h"
#include "platform/AnsiCodec.h"

#include <algorithm>
#include <bit>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The lines of one run carry the same date to the second.
qint64 secondOf(double dateTime) {
    // The date-time counts in days, so the product is seconds. Rounding can leave a whole second
    // just short, such as 9.9999995 for 10; the added 1e-4 lifts it over before the floor cuts it.
    return qint64(std::floor(dateTime * 86400.0 + 1e-4));
}

// Loaded texts are shared, so equal ones usually hold the very same bytes.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // The size test comes first, so memcmp never reads past the shorter text. Equal pointers then
    // settle shared texts without reading a byte.
    return a.size() == b.size() && (a.constData() == b.constData() ||
                                    std::memcmp(a.constData(), b.constData(), size_t(a.size())) == 0);
}

QString siteName(const QByteArray& siteId) {
    const int position = FindSite(siteId);
    // A site missing from the table is named by its ID, so old log lines still get a label.
    if (position < 0)
        return Ansi::decode(siteId);
    return Ansi::decode(SiteTable.Records[position].Host.text());
}

QString siteLocation(const QByteArray& siteId) {
    const int position = FindSite(siteId);
    // An empty result covers both an unknown site and a blank location; tipText then leaves out
    // the brackets.
    return position < 0 ? QString() : Ansi::decode(SiteTable.Records[position].Location.text());
}

// In time order the records lie all over memory: the loops over them ask for a record this many steps
// before they read it.
constexpr size_t PrefetchAhead = 24;

// A record's place in time order: its date-time, then the order it was loaded in (ties stay in file order
// whatever the list's sort), and where it lies in the list.
struct TimeKey {
    quint64 time;
    // Counted from the smallest sequence number in the list, not the raw number.
    quint32 sequence;
    quint32 position;
};

// The double's bits as an unsigned number that orders as the double does.
quint64 sortableBits(double value) {
    // A positive value gets its top bit set, a negative one has all its bits inverted, since a
    // larger magnitude must sort lower there. 1.0 (0x3FF0...) becomes 0xBFF0..., -1.0 becomes
    // 0x400F... and -2.0 becomes 0x3FFF..., so -2 < -1 < 1 holds for the unsigned numbers.
    const auto bits = std::bit_cast<quint64>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (quint64(1) << 63);
}

// A stable radix sort, 16 bits a pass from the least significant: the load order's two digits, then the
// time's four. A digit that every key shares costs no pass; dates of a few decades share the top one.
void sortByTime(std::vector<TimeKey>& keys) {
    constexpr int Digits = 6;
    const auto digit = [](const TimeKey& key, int d) -> quint32 {
        // A sequence of 0x00012345 gives 0x2345 as digit 0 and 1 as digit 1; digits 2 to 5 take
        // the time from its low end up.
        return d < 2 ? (key.sequence >> (16 * d)) & 0xffff : quint32(key.time >> (16 * (d - 2))) & 0xffff;
    };
    // One table of 65536 counters per digit, all filled in a single walk. Reordering the keys does
    // not change how often a digit value occurs, so the counts stay right for the later passes.
    std::vector<quint32> counts(size_t(Digits) << 16, 0);
    for (const TimeKey& key : keys)
        for (int d = 0; d < Digits; ++d)
            ++counts[(size_t(d) << 16) + digit(key, d)];
    std::vector<TimeKey> other(keys.size());
    for (int d = 0; d < Digits; ++d) {
        quint32* count = counts.data() + (size_t(d) << 16);
        // If the first key's bucket holds all the keys, the pass would move nothing. Reading
        // front() needs at least one key, which load() ensures by returning early on an empty
        // list.
        if (count[digit(keys.front(), d)] == keys.size())
            continue;
        // Turns the counts into start offsets: 2, 0, 3 become 0, 2, 2, with start ending at 5.
        quint32 start = 0;
        for (size_t b = 0; b < 0x10000; ++b)
            start += std::exchange(count[b], start);
        // Reading the keys front to back and advancing the bucket's offset keeps equal digits in
        // their earlier order. The later passes depend on this, or they would undo the work of the
        // lower digits.
        for (const TimeKey& key : keys)
            other[count[digit(key, d)]++] = key;
        // Swaps the buffers, so the newest order is in keys after any number of passes, skipped
        // ones included.
        keys.swap(other);
    }
}

QString dayName(int dayOfWeek) {
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    // Days count from 1 for Sunday; a number outside 1 to 7 gives an empty name.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(names[dayOfWeek - 1]) : QString();
}

} // namespace

void ChartData::clear() {
    // The shown list holds pointers into m_sites and m_groups, so it is emptied before they are.
    m_shown.clear();
    m_sites.clear();
    m_groups.clear();
    // Swapping with an empty temporary frees the buffer; clear() would keep its capacity.
    std::vector<TConnectLog*>().swap(m_records);
    m_chosen = -1;
    m_highest = 0;
}

void ChartData::load() {
    clear();
    const int count = ConnectionLogList.count();
    if (count == 0)
        return;
    // The list's records are kept as plain pointers, so they must stay alive until the next load()
    // or clear().
    m_records.reserve(size_t(count));
    bool ordered = true;
    for (int i = 0; i < count; ++i) {
        TConnectLog* record = ConnectionLogList.at(i);
        // The order must rise strictly by date-time, then sequence number. A full tie counts as
        // unordered and goes to the sort, which is stable and leaves such records in list order.
        ordered = ordered && (m_records.empty() || record->DateTime > m_records.back()->DateTime ||
                              (record->DateTime == m_records.back()->DateTime &&
                               record->SequenceNumber > m_records.back()->SequenceNumber));
        m_records.push_back(record);
    }
    if (!ordered) {
        std::vector<TimeKey> keys(static_cast<size_t>(count));
        const qint32 firstSequence = (*std::min_element(m_records.begin(), m_records.end(),
                                                        [](const TConnectLog* a, const TConnectLog* b) {
                                                            return a->SequenceNumber < b->SequenceNumber;
                                                        }))
                                         ->SequenceNumber;
        for (int i = 0; i < count; ++i) {
            const TConnectLog* record = m_records[size_t(i)];
            // Subtracting as unsigned maps the lowest number to 0 even when it is negative: with
            // -5 as the lowest, 3 becomes 8. Small offsets also let the sort skip the upper
            // sequence digit when they all stay below 65536.
            keys[size_t(i)] = TimeKey{sortableBits(record->DateTime),
                                      quint32(record->SequenceNumber) - quint32(firstSequence), quint32(i)};
        }
        sortByTime(keys);
        // Read from the list again, because m_records is being overwritten and may already have
        // lost the record wanted.
        for (int i = 0; i < count; ++i)
            m_records[size_t(i)] = ConnectionLogList.at(int(keys[size_t(i)].position));
    }

    // One point per run and group; the previous record's group is nearly always the next one's.
    struct RunEnd {
        qint64 second;
        qint32 percent;
    };
    // Runs parallel to m_groups, one entry per group, so lines of other groups in between do not
    // break a run.
    std::vector<RunEnd> lastRun;
    int group = -1;
    for (quint32 position = 0; position < quint32(count); ++position) {
        if (position + PrefetchAhead < m_records.size()) {
            const TConnectLog* coming = m_records[position + PrefetchAhead];
            __builtin_prefetch(&coming->DateTime);
            __builtin_prefetch(&coming->GroupPercent);
        }
        const TConnectLog* record = m_records[position];
        // Covers both percents over all groups, so the value holds whichever group is chosen
        // later. It starts from the 0 set by clear().
        m_highest = std::max({m_highest, record->GroupPercent, record->SitePercent});
        if (group < 0 || !sameBytes(m_groups[size_t(group)].key, record->GroupName)) {
            group = -1;
            // New groups are appended when first met, so m_groups is in order of first appearance
            // in time.
            for (size_t g = 0; g < m_groups.size(); ++g) {
                if (sameBytes(m_groups[g].key, record->GroupName)) {
                    group = int(g);
                    break;
                }
            }
            if (group < 0) {
                ChartSeries series;
                series.kind = ChartSeries::Kind::Group;
                series.key = record->GroupName;
                series.name = displayName(record->GroupName);
                m_groups.push_back(std::move(series));
                lastRun.push_back(RunEnd{-1, 0});
                group = int(m_groups.size() - 1);
            }
        }
        const qint64 second = secondOf(record->DateTime);
        RunEnd& run = lastRun[size_t(group)];
        // Three lines of a group at the same second with 80 percent give one point, at the first
        // of them; tipText finds the others from there. The test for empty points makes sure a
        // group's first record gets a point even if it happens to equal the starting values -1 and
        // 0.
        if (run.second == second && run.percent == record->GroupPercent &&
            !m_groups[size_t(group)].points.empty())
            continue;
        run = RunEnd{second, record->GroupPercent};
        // Positions are added in rising order, and so in time order, which the binary searches in
        // decimate() need.
        m_groups[size_t(group)].points.push_back(position);
    }
    // The points stay for the window's life: no spare capacity.
    for (ChartSeries& series : m_groups)
        series.points.shrink_to_fit();
#ifdef __GLIBC__
    // The sort's keys and the points' earlier buffers were three times the size of what stays; the heap
    // gives their pages back.
    malloc_trim(0);
#endif
    // Called once m_groups has stopped growing, since it stores pointers to the elements and a
    // reallocation would leave them dangling.
    chooseGroup(-1);
}

double ChartData::firstTime() const {
    return m_records.empty() ? 0.0 : m_records.front()->DateTime;
}

double ChartData::lastTime() const {
    return m_records.empty() ? 0.0 : m_records.back()->DateTime;
}

QStringList ChartData::groupNames() const {
    QStringList names;
    for (const ChartSeries& series : m_groups)
        names << series.name;
    return names;
}

void ChartData::chooseGroup(int group) {
    m_shown.clear();
    m_sites.clear();
    // Any index out of range, not just -1, selects the view of all groups.
    if (group < 0 || group >= int(m_groups.size())) {
        m_chosen = -1;
        for (const ChartSeries& series : m_groups)
            m_shown.push_back(&series);
        return;
    }
    m_chosen = group;
    const ChartSeries& chosen = m_groups[size_t(group)];
    for (quint32 position = 0; position < quint32(m_records.size()); ++position) {
        if (position + PrefetchAhead < m_records.size()) {
            const TConnectLog* coming = m_records[position + PrefetchAhead];
            __builtin_prefetch(&coming->SiteId);
            __builtin_prefetch(&coming->GroupName);
        }
        const TConnectLog* record = m_records[position];
        // Compares the raw name, trailing spaces included, not the trimmed one that is displayed.
        if (!sameBytes(record->GroupName, chosen.key))
            continue;
        auto site = std::find_if(m_sites.begin(), m_sites.end(),
                                 [&](const ChartSeries& s) { return sameBytes(s.key, record->SiteId); });
        if (site == m_sites.end()) {
            ChartSeries series;
            series.kind = ChartSeries::Kind::Site;
            series.key = record->SiteId;
            series.name = siteName(record->SiteId);
            m_sites.push_back(std::move(series));
            // The append may have moved the vector's storage, so the old iterator cannot be used.
            site = m_sites.end() - 1;
        }
        // Sites get a point for each of their records; runs are merged for groups only.
        site->points.push_back(position);
    }
    // By site ID: the same order whatever the list's sort.
    std::sort(m_sites.begin(), m_sites.end(),
              [](const ChartSeries& a, const ChartSeries& b) { return a.key < b.key; });
    // The pointers are taken after the sort, which moves series between slots. The group itself
    // comes first, then its sites.
    m_shown.push_back(&chosen);
    for (const ChartSeries& series : m_sites)
        m_shown.push_back(&series);
}

int ChartData::percent(const ChartSeries& series, quint32 position) const {
    // The position is an index into the time-ordered records, not into the series' points, and is
    // not checked.
    const TConnectLog* record = m_records[position];
    return series.kind == ChartSeries::Kind::Group ? record->GroupPercent : record->SitePercent;
}

std::vector<ChartPoint> ChartData::decimate(const ChartSeries& series, double from, double to,
                                            int columns) const {
    std::vector<ChartPoint> kept;
    const std::vector<quint32>& points = series.points;
    // Written as a negation so that a NaN bound is refused too, along with an empty or reversed
    // range.
    if (points.empty() || columns < 1 || !(to > from))
        return kept;
    const auto timeOf = [this](quint32 position) {
        return m_records[position]->DateTime;
    };
    // Finds the first point at or after from; the search below finds the one just past to, so
    // points exactly on either bound are inside.
    const auto begin = std::lower_bound(points.begin(), points.end(), from,
                                        [&](quint32 position, double t) { return timeOf(position) < t; });
    const auto end = std::upper_bound(begin, points.end(), to,
                                      [&](double t, quint32 position) { return t < timeOf(position); });
    const bool group = series.kind == ChartSeries::Kind::Group;
    const auto pointAt = [&](quint32 position) {
        const TConnectLog* record = m_records[position];
        return ChartPoint{record->DateTime, group ? record->GroupPercent : record->SitePercent, position};
    };
    // At most two points per column plus one neighbour on each side: 1000 points over 100 columns
    // reserve 202, 50 points reserve 52.
    kept.reserve(size_t(std::min<std::ptrdiff_t>(end - begin, 2 * std::ptrdiff_t(columns))) + 2);
    // The last point before the range is kept so that a line can enter from the left edge; the end
    // of the method does the same on the right.
    if (begin != points.begin())
        kept.push_back(pointAt(*(begin - 1)));

    const double scale = double(columns) / (to - from);
    int column = -1;
    ChartPoint low{}, high{};
    const auto flush = [&] {
        if (column < 0)
            return;
        // The position identifies the record, so equal positions mean one point is both lowest and
        // highest and is stored once. Otherwise the two go out in time order, or the line would
        // run backwards.
        if (low.position == high.position) {
            kept.push_back(low);
        } else if (low.position < high.position) {
            kept.push_back(low);
            kept.push_back(high);
        } else {
            kept.push_back(high);
            kept.push_back(low);
        }
    };
    qint32 TLogClass::*const percentField = group ? &TLogClass::GroupPercent : &TLogClass::SitePercent;
    for (auto it = begin; it != end; ++it) {
        if (end - it > std::ptrdiff_t(PrefetchAhead)) {
            const TConnectLog* coming = m_records[*(it + PrefetchAhead)];
            __builtin_prefetch(&coming->DateTime);
            __builtin_prefetch(&(coming->*percentField));
        }
        const ChartPoint point = pointAt(*it);
        // A range of 0 to 10 over 100 columns has a scale of 10, so 3.27 falls in column 32. A
        // point exactly at 10 would give column 100 and is held to 99.
        const int at = std::min(columns - 1, int((point.time - from) * scale));
        // Times never fall along the points, so a finished column does not come back and can be
        // written out at once.
        if (at != column) {
            flush();
            column = at;
            low = high = point;
            continue;
        }
        // Strict comparisons keep the earliest of equal values. A column with 50, 80, 30, 60 ends
        // with 80 and then 30; a flat one keeps its first point.
        if (point.percent < low.percent)
            low = point;
        if (point.percent > high.percent)
            high = point;
    }
    // No change of column follows the last one, so it is written out here.
    flush();
    if (end != points.end())
        kept.push_back(pointAt(*end));
    return kept;
}

QString ChartData::tipText(const ChartSeries& series, quint32 position) const {
    const TConnectLog* record = m_records[position];
    QStringList lines;
    lines << QStringLiteral("Date: %1 (%2)")
                 .arg(DateToStr(record->DateTime), dayName(DayOfWeek(record->DateTime)));
    lines << QStringLiteral("Time: %1").arg(TimeToStr(record->DateTime));
    if (series.kind == ChartSeries::Kind::Group) {
        lines << QStringLiteral("Group: %1").arg(displayName(record->GroupName));
        // The run's sites: the lines of the group that follow with the same second and group percent.
        QStringList sites;
        const qint64 second = secondOf(record->DateTime);
        // Starts at the point's own record, which matches itself, so at least one site is listed.
        // Time order lets the loop stop at the first line of another second, while lines of other
        // groups within the second are passed over.
        for (quint32 p = position; p < quint32(m_records.size()); ++p) {
            const TConnectLog* line = m_records[p];
            if (secondOf(line->DateTime) != second)
                break;
            if (sameBytes(line->GroupName, record->GroupName) && line->GroupPercent == record->GroupPercent)
                sites << siteName(line->SiteId);
        }
        lines << (sites.size() == 1 ? QStringLiteral("Site: %1") : QStringLiteral("Sites: %1"))
                     .arg(sites.join(QStringLiteral(", ")));
    } else {
        lines << QStringLiteral("Group: %1 (%2%)")
                     .arg(displayName(record->GroupName))
                     .arg(record->GroupPercent);
        const QString location = siteLocation(record->SiteId);
        lines << (location.isEmpty()
                      ? QStringLiteral("Site: %1").arg(siteName(record->SiteId))
                      : QStringLiteral("Site: %1 (%2)").arg(siteName(record->SiteId), location));
    }
    lines << QStringLiteral("Service: %1").arg(Ansi::decode(record->Service));
    lines << QStringLiteral("Speed: %1").arg(record->Speed);
    lines << QStringLiteral("Performance: %1%").arg(percent(series, position));
    lines << QStringLiteral("Tweak: %1").arg(record->TweakLevel);
    return lines.join(u'\n');
}

QString ChartData::axisFormat(double spanDays) {
    // The limits are inclusive: a span of 1.5 days shows times alone, 2 days add the date, and 4.5
    // days drop the time.
    if (spanDays <= 1.5)
        return QStringLiteral("HH:mm");
    if (spanDays <= 4.0)
        return QStringLiteral("dd MMM HH:mm");
    if (spanDays <= 180.0)
        return QStringLiteral("dd MMM");
    return QStringLiteral("MMM yyyy");
}

QString ChartData::displayName(const QByteArray& groupName) {
    qsizetype size = groupName.size();
    // Trims spaces at the end only; a name made up of spaces becomes empty. Two groups that differ
    // just in trailing spaces stay separate series but read the same.
    while (size > 0 && groupName[size - 1] == ' ')
        --size;
    return Ansi::decode(groupName.left(size));
}
