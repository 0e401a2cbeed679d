// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "data/DateTime.h"
#include "log/LoadedLog.h"
#include "platform/AnsiCodec.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/LocaleFormat.h"

#include <QHash>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using LoadedLogState::ReadAhead;

namespace {

using LogLayout::SortKey;
using LogLayout::Type;

// The index is not checked here. ColumnName tests it before calling, and LessThan passes
// m_sortColumn, which SetSortColumn sets after a range test and SortByColumn sets from a found
// position.
const LogLayout::ColumnOfField& columnOf(int index) {
    return LogLayout::Columns[size_t(index)];
}

// The key sits beside the pointer so that partitionSort compares integers and never follows
// record. For texts and times the key first holds an id and then, after rankTexts, a rank.
struct Entry {
    qint64 key;
    TConnectLog* record;
};

template <class Key> void recordKeys(Entry* entries, int n, Key key) {
    for (int i = 0; i < n; ++i) {
        // The last ReadAhead entries have nothing ahead of them to fetch, and the test keeps the
        // index inside the array.
        if (i + ReadAhead < n)
            __builtin_prefetch(entries[i + ReadAhead].record);
        entries[i].key = key(entries[i].record);
    }
}

// Doubles as integers in the same order; -0 and 0 are one key.
qint64 numberKey(double value) {
    // -0 equals 0 here, so its sign bit is dropped. Left in, it would give the key -1 and sort
    // before 0.
    if (value == 0)
        value = 0;
    qint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Positive doubles already order as integers, but negative ones run backwards because a larger
    // magnitude has larger bits. Flipping the lower 63 bits of negatives turns them round: -2.0
    // becomes 0xBFFFFFFFFFFFFFFF and -1.0 becomes 0xC00FFFFFFFFFFFFF, so -2.0 is the smaller as a
    // signed number.
    return bits ^ ((bits >> 63) & std::numeric_limits<qint64>::max());
}

// By unsigned character codes; a text that begins another is the smaller.
int compareBytes(const QByteArray& a, const QByteArray& b) {
    const qsizetype common = std::min(a.size(), b.size());
    if (common > 0) {
        const int c = std::memcmp(a.constData(), b.constData(), size_t(common));
        if (c != 0)
            return c;
    }
    // Reached when the common part is equal or empty: "ab" against "abc" compares two bytes and
    // then gives -1.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Only a to z change, whatever the locale, and other bytes stay as they are. The copy shares its
// bytes with the argument until the first write, and at() reads without detaching it.
QByteArray upperLetters(const QByteArray& text) {
    QByteArray result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const char c = result.at(i);
        if (c >= 'a' && c <= 'z')
            result[i] = char(c - 'a' + 'A');
    }
    return result;
}

// The order is that of the formatted text, not of the clock: if the format writes hours without a
// leading zero, "10:00:00" comes before "9:00:00".
QByteArray timeKeyText(int msecs) {
    return Ansi::encode(LocaleFormat::formatTime(QTime::fromMSecsSinceStartOfDay(msecs)));
}

// Whether the long time format shows milliseconds (a z outside quotes).
bool formatShowsMillis(const QString& format) {
    // Two quotes in a row flip this twice, so a doubled quote leaves the state as it was.
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'z')
            return true;
    }
    return false;
}

// Replaces each entry's distinct-text id by the rank of its text among all ids.
void rankTexts(Entry* entries, int n, const std::vector<QByteArray>& texts) {
    // On entry each key must be an index into texts. For the texts B, A, B with ids 0, 1, 2, the
    // sorted order starts with id 1 and the ranks become 1, 0, 1.
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return compareBytes(texts[size_t(a)], texts[size_t(b)]) < 0; });
    std::vector<qint64> rank(texts.size());
    qint64 current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // Different ids can hold equal texts, for example after upperLetters. They must share a
        // rank, or the sort would tell apart records that LessThan calls equal.
        if (i > 0 && compareBytes(texts[size_t(order[i - 1])], texts[size_t(order[i])]) != 0)
            ++current;
        rank[size_t(order[i])] = current;
    }
    for (int i = 0; i < n; ++i)
        entries[i].key = rank[size_t(entries[i].key)];
}

// Gives each distinct text a small id, then transforms and ranks the distinct texts only. The cost
// of transform and of text comparison thus grows with the number of different texts, not of
// records.
template <class Text, class Transform>
void stringKeys(Entry* entries, int n, Text text, Transform transform) {
    QHash<QByteArray, int> ids;
    std::vector<QByteArray> distinct;
    const char* lastData = nullptr;
    // No text has this size, so the first record goes through the hash and sets lastId.
    qsizetype lastSize = -1;
    int lastId = -1;
    for (int i = 0; i < n; ++i) {
        if (i + ReadAhead < n)
            __builtin_prefetch(entries[i + ReadAhead].record);
        const QByteArray& value = text(entries[i].record);
        // Loaded texts are shared, so neighbours usually hold the very same bytes.
        if (value.constData() != lastData || value.size() != lastSize) {
            auto found = ids.constFind(value);
            if (found == ids.constEnd()) {
                lastId = int(distinct.size());
                ids.insert(value, lastId);
                distinct.push_back(value);
            } else {
                lastId = found.value();
            }
            lastData = value.constData();
            lastSize = value.size();
        }
        entries[i].key = lastId;
    }
    // This waits until the loop is done because ids is keyed by the untransformed texts.
    for (QByteArray& value : distinct)
        value = transform(value);
    rankTexts(entries, n, distinct);
}

// Formatting a time is the slow step, so each distinct time is formatted once and the records
// carry ids until rankTexts replaces them.
void timeKeys(Entry* entries, int n, double TLogClass::*dateTime) {
    const bool millis = formatShowsMillis(LocaleFormat::longTimeFormat());
    // Without milliseconds in the format the text changes once a second: one text per second.
    const int unit = millis ? 1 : 1000;
    QHash<int, int> ids;
    // One slot for each second of a day, with -1 for a second not met yet. With milliseconds there
    // are 86,400,000 possible values, so the hash is used and this table stays empty.
    std::vector<int> idOfSecond(millis ? 0 : 86400, -1);
    std::vector<int> times;
    for (int i = 0; i < n; ++i) {
        if (i + ReadAhead < n)
            __builtin_prefetch(entries[i + ReadAhead].record);
        // Integer division drops the milliseconds: 36,610,250 becomes 36,610, which is 10:10:10.
        // As a table index the result must lie between 0 and 86,399.
        const int t = TimeOfDayMSecs(entries[i].record->*dateTime) / unit;
        int id;
        if (!millis) {
            id = idOfSecond[size_t(t)];
            if (id < 0) {
                id = idOfSecond[size_t(t)] = int(times.size());
                times.push_back(t);
            }
        } else {
            auto found = ids.constFind(t);
            if (found == ids.constEnd()) {
                id = int(times.size());
                ids.insert(t, id);
                times.push_back(t);
            } else {
                id = found.value();
            }
        }
        entries[i].key = id;
    }
    std::vector<QByteArray> texts;
    texts.reserve(times.size());
    for (int t : times)
        texts.push_back(timeKeyText(t * unit));
    rankTexts(entries, n, texts);
}

// A number of the field as a key in the field's order.
qint64 numberOf(const LogLayout::Field& field, const TLogClass* record) {
    switch (field.type) {
    case Type::DateTime:
        // The same conversion as in columnKeys, so that LessThan and SortByColumn agree on the
        // order of dates.
        return numberKey(record->*field.dateTime);
    case Type::Int32:
        return record->*field.int32;
    case Type::Int64:
        return record->*field.int64;
    case Type::Text:
        break;
    }
    return 0;
}

// Has the signature of upperLetters, so that columnKeys can choose between the two in one
// conditional expression.
QByteArray sameText(const QByteArray& value) {
    return value;
}

// The keys of report column C, its field's member fixed at compile time as if written out by hand.
template <size_t C> void columnKeys(Entry* entries, int n) {
    constexpr const LogLayout::Column& column = *LogLayout::Columns[C].column;
    constexpr const LogLayout::Field& field = *LogLayout::Columns[C].field;
    // The branches are chosen at compile time. A Number column over a Text field would match none
    // of them and keep the zero keys that SortByColumn's vector starts with, just as numberOf
    // gives 0.
    if constexpr (column.key == SortKey::Number && field.type == Type::DateTime) {
        constexpr auto member = field.dateTime;
        recordKeys(entries, n, [](const TConnectLog* r) { return numberKey(r->*member); });
    } else if constexpr (column.key == SortKey::Number && field.type == Type::Int32) {
        constexpr auto member = field.int32;
        recordKeys(entries, n, [](const TConnectLog* r) { return qint64(r->*member); });
    } else if constexpr (column.key == SortKey::Number && field.type == Type::Int64) {
        constexpr auto member = field.int64;
        recordKeys(entries, n, [](const TConnectLog* r) { return qint64(r->*member); });
    } else if constexpr (column.key == SortKey::DayOfWeek) {
        constexpr auto member = field.dateTime;
        recordKeys(entries, n, [](const TConnectLog* r) { return qint64(DayOfWeek(r->*member)); });
    } else if constexpr (column.key == SortKey::TimeText) {
        timeKeys(entries, n, field.dateTime);
    } else if constexpr (column.key == SortKey::Text || column.key == SortKey::UpperText) {
        constexpr auto member = field.text;
        stringKeys(
            entries, n, [](const TConnectLog* r) -> const QByteArray& { return r->*member; },
            column.key == SortKey::UpperText ? upperLetters : sameText);
    }
}

// Turns the run-time column into a template argument: the fold tests each C in turn, and only the
// matching columnKeys runs. A column outside the sequence leaves the keys untouched.
template <size_t... C> void computeKeys(int column, Entry* entries, int n, std::index_sequence<C...>) {
    ((column == int(C) ? columnKeys<C>(entries, n) : void()), ...);
}

void computeKeys(int column, Entry* entries, int n) {
    computeKeys(column, entries, n, std::make_index_sequence<LogColumnCount>());
}

// Strict in both directions: equal keys give false either way, which the scans in partitionSort
// need in order to stop.
template <bool Ascending> inline bool keyLess(qint64 a, qint64 b) {
    return Ascending ? a < b : b < a;
}

// The partition sort with the middle entry as pivot. Its two parts [L, J] and [I, R] are disjoint, so
// sorting them in either order gives the same result: the smaller part recurses and the larger one
// loops, which keeps the stack shallow whatever the input.
template <bool Ascending> void partitionSort(Entry* entries, int L, int R) {
    while (L < R) {
        int I = L;
        int J = R;
        // The sum is taken in 64 bits because two large int positions can exceed the int range.
        // The key is copied, since the swaps below may move the pivot entry.
        const qint64 pivot = entries[(qint64(L) + R) / 2].key;
        do {
            // No bounds test is needed: the first scans stop at the pivot at the latest, and later
            // ones at an entry already swapped across.
            while (keyLess<Ascending>(entries[I].key, pivot))
                ++I;
            while (keyLess<Ascending>(pivot, entries[J].key))
                --J;
            if (I <= J) {
                std::swap(entries[I], entries[J]);
                ++I;
                --J;
            }
        } while (I <= J);
        if (J - L < R - I) {
            if (L < J)
                partitionSort<Ascending>(entries, L, J);
            L = I;
        } else {
            if (I < R)
                partitionSort<Ascending>(entries, I, R);
            R = J;
        }
    }
}

} // namespace

QString ConnectionLog::ColumnName(int index) {
    if (index < 0 || index >= LogColumnCount)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return QString::fromLatin1(columnOf(index).column->name);
}

const TLogColumn& ConnectionLog::Column(int index) const {
    if (index < 0 || index >= LogColumnCount)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_columns[size_t(index)];
}

// Only selects the column that LessThan compares by; no record moves and no direction changes.
void ConnectionLog::SetSortColumn(int index) {
    if (index < 0 || index >= LogColumnCount)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_sortColumn = index;
}

bool ConnectionLog::LessThan(const TConnectLog* a, const TConnectLog* b) const {
    const bool ascending = m_columns[size_t(m_sortColumn)].Direction < 0;
    // Swapping the arguments reverses the order and keeps it strict, so equal records still give
    // false. Negating the result would not.
    if (!ascending)
        std::swap(a, b);
    const LogLayout::Field& field = *columnOf(m_sortColumn).field;
    // Each case must order records as columnKeys does for the same key kind, because SortByColumn
    // sorts by those keys and not through this method.
    switch (columnOf(m_sortColumn).column->key) {
    case SortKey::Number:
        return numberOf(field, a) < numberOf(field, b);
    case SortKey::DayOfWeek:
        return DayOfWeek(a->*field.dateTime) < DayOfWeek(b->*field.dateTime);
    case SortKey::TimeText:
        return compareBytes(timeKeyText(TimeOfDayMSecs(a->*field.dateTime)),
                            timeKeyText(TimeOfDayMSecs(b->*field.dateTime))) < 0;
    case SortKey::Text:
        return compareBytes(a->*field.text, b->*field.text) < 0;
    case SortKey::UpperText:
        return compareBytes(upperLetters(a->*field.text), upperLetters(b->*field.text)) < 0;
    }
    return false;
}

qint32 ConnectionLog::SortByColumn(const QString& name) {
    int column = -1;
    for (int i = 0; i < LogColumnCount && column < 0; ++i)
        if (name == QLatin1String(m_columns[size_t(i)].Name))
            column = i;
    // Thrown before any member changes, so an unknown name leaves the direction, the sort column
    // and the records as they were.
    if (column < 0)
        throw EQuorizerError(QStringLiteral("'%1' is not a column of the connection log").arg(name));
    TLogColumn& entry = m_columns[size_t(column)];
    // The flip comes before the sort and also happens with no or one record. A Direction of 1
    // becomes -1 and sorts ascending; the next call on the same column turns it back and sorts
    // descending.
    entry.Direction = -entry.Direction;
    m_sortColumn = column;

    const int n = RecordCount();
    if (n <= 1)
        return 0;
    const qint64 started = Clock::monotonicMs();
    std::vector<Entry> entries(static_cast<size_t>(n));
    // The records in use begin at m_front. Only the pointers are rearranged; the records
    // themselves stay where they are in memory.
    TConnectLog** items = m_items.data() + m_front;
    for (int i = 0; i < n; ++i)
        entries[size_t(i)].record = items[i];
    computeKeys(column, entries.data(), n);
    if (entry.Direction < 0)
        partitionSort<true>(entries.data(), 0, n - 1);
    else
        partitionSort<false>(entries.data(), 0, n - 1);
    for (int i = 0; i < n; ++i)
        items[i] = entries[size_t(i)].record;
    return qint32(Clock::monotonicMs() - started);
}
