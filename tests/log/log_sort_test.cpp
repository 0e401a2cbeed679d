// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "LogFixture.h"
#include "data/DateTime.h"
#include "platform/Errors.h"

#include <cctype>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Checks the order in which the report lists its records after a click on a column. Each sort
// turns the column's flag, which starts at +1, and LessThan then answers for that column and
// direction: -1 gives ascending order, +1 descending. One test compares whole lists with a
// reference partition sort, the others use small lists with a known order. The names here stand in
// column order, so a position in this array is also the column number.
const char* const Columns[] = {"Date",        "Day",   "Time",    "Service", "Speed",
                               "Performance", "Group", "Group %", "Tweak"};

// The partition sort as the report has always done it, over plain pointers with LessThan.
void referenceSort(const ConnectionLog& log, std::vector<TConnectLog*>& list, int L, int R) {
    int I = L, J = R;
    // The pivot is kept as a record, not as a position, so it stays the same while swaps move it
    // about. The list must hold at least one record, since this reads an element before any range
    // is checked.
    TConnectLog* pivot = list[size_t((L + R) / 2)];
    do {
        // Both scans stop at a key equal to the pivot's, which keeps them inside the range, and
        // equal records get swapped. The sort is therefore not stable, and the order it leaves
        // equal keys in is part of what is compared.
        while (log.LessThan(list[size_t(I)], pivot))
            ++I;
        while (log.LessThan(pivot, list[size_t(J)]))
            --J;
        if (I <= J) {
            std::swap(list[size_t(I)], list[size_t(J)]);
            ++I;
            --J;
        }
    } while (I <= J);
    if (L < J)
        referenceSort(log, list, L, J);
    if (I < R)
        referenceSort(log, list, I, R);
}

// A copy of the current order as pointers, so that two lists compare by which record stands where
// and not by equal keys.
std::vector<TConnectLog*> listed(const ConnectionLog& log) {
    std::vector<TConnectLog*> records;
    for (int i = 0; i < log.RecordCount(); ++i)
        records.push_back(log.GetRecord(i));
    return records;
}

// Few distinct values per field, so that equal keys abound and their final order matters.
void fillVariedRecords(ConnectionLog& log, int count) {
    // Three of these differ in case alone and are one key for the Service column; the bytes above
    // 0x7F show whether bytes compare as unsigned.
    const char* const services[] = {"dial", "DIAL", "Direct Connection", "", "Zed", "\xe9t\xe9", "a", "dIal"};
    const char* const groups[] = {"Zeta", "alpha", "Default Group   ", "", "Zeta ", "\xc4rger"};
    // Negative and extreme speeds would land in the wrong place if the key were taken as unsigned.
    const qint32 extremes[] = {std::numeric_limits<qint32>::min(), -1, 0, 1,
                               std::numeric_limits<qint32>::max()};
    // A fixed seed gives the same records in each run, so a failure can be repeated.
    quint32 seed = 12345;
    auto next = [&](quint32 range) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are dropped before
        // the remainder is taken.
        return (seed >> 8) % range;
    };
    for (int i = 0; i < count; ++i) {
        auto* r = log.NewRecord();
        // Whole seconds and odd milliseconds, days before and after 1899, some identical stamps.
        const double day = double(int(next(20)) - 5) + 36890;
        // The milliseconds reach at most 86399999 of the 86400000 in a day, so the fraction stays
        // below 1 and does not spill into the next day.
        r->DateTime = next(8) == 0 ? 36892.5 : day + (next(86400) * 1000 + next(1000)) / 86400000.0;
        if (next(50) == 0)
            r->DateTime = -double(next(3)) - next(1000) / 1000.0;
        r->Service = services[next(std::size(services))];
        r->Speed = next(10) == 0 ? extremes[next(5)] : qint32(next(5)) * 14400;
        r->SitePercent = qint32(next(130));
        r->GroupName = groups[next(std::size(groups))];
        r->GroupPercent = qint32(next(30));
        r->TweakLevel = qint32(next(11)) - 5;
    }
}

class SortColumnTest : public LogTest, public ::testing::WithParamInterface<int> {};

// Equal keys must end up in the same places as in the reference sort, not merely in some valid
// order.
TEST_P(SortColumnTest, OrdersExactlyAsThePartitionSortOverLessThan) {
    LocaleFormat::setLocaleForTest(QLocale(QStringLiteral("en_US"))); // "h:mm:ss AP": texts, not times
    fillVariedRecords(log, 3000);
    const QString name = ConnectionLog::ColumnName(GetParam());
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click == 0 ? "ascending" : "descending");
        // Taken before the click, as both sorts must start from the same order; the second click
        // starts from the result of the first.
        std::vector<TConnectLog*> expected = listed(log);
        log.SortByColumn(name);
        EXPECT_EQ(log.Column(int(size_t(GetParam()))).Direction, click == 0 ? -1 : +1);
        // Has to follow SortByColumn, because LessThan uses the column and direction that call has
        // just set.
        referenceSort(log, expected, 0, int(expected.size()) - 1);
        const std::vector<TConnectLog*> sorted = listed(log);
        ASSERT_EQ(sorted, expected);
        // A check that does not lean on the reference sort: no record may belong before its
        // neighbour.
        for (size_t i = 1; i < sorted.size(); ++i)
            ASSERT_FALSE(log.LessThan(sorted[i], sorted[i - 1])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, SortColumnTest, ::testing::Range(0, LogColumnCount),
                         [](const auto& tested) {
                             // Test names may hold letters, digits and underscores, so "Group %"
                             // becomes "Group__".
                             std::string name = Columns[tested.param];
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

using LogSortTest = LogTest;

TEST_F(LogSortTest, ColumnNamesAndDirections) {
    for (int i = 0; i < LogColumnCount; ++i) {
        EXPECT_EQ(ConnectionLog::ColumnName(i), QString::fromLatin1(Columns[i]));
        EXPECT_EQ(log.Column(i).Direction, +1);
    }
    EXPECT_THROW(ConnectionLog::ColumnName(9), EStringListError);
    EXPECT_THROW(ConnectionLog::ColumnName(-1), EStringListError);
    // With a record in the log, the refusals below cannot come from an empty list.
    log.NewRecord()->Speed = 1;
    // Names must match exactly: neither another case nor a missing blank is accepted.
    EXPECT_THROW(log.SortByColumn(QStringLiteral("speed")), EQuorizerError);
    EXPECT_THROW(log.SortByColumn(QStringLiteral("Group%")), EQuorizerError);
    // A refused name must not have turned any flag.
    for (int c = 0; c < LogColumnCount; ++c)
        EXPECT_EQ(log.Column(c).Direction, +1);
}

TEST_F(LogSortTest, EachClickReversesOnlyItsColumn) {
    for (qint32 speed : {300, 100, 200})
        log.NewRecord()->Speed = speed;
    auto speeds = [&] {
        QList<qint64> s;
        for (TConnectLog* r : listed(log))
            s << r->Speed;
        return s;
    };
    log.SortByColumn(QStringLiteral("Speed"));
    EXPECT_EQ(speeds(), (QList<qint64>{100, 200, 300}));
    // A sort by another column in between must not make Speed forget its direction; its second
    // click still gives descending order.
    log.SortByColumn(QStringLiteral("Tweak"));
    log.SortByColumn(QStringLiteral("Speed"));
    EXPECT_EQ(speeds(), (QList<qint64>{300, 200, 100}));
    // Speed was clicked twice and is back at +1, Tweak once and stands at -1.
    EXPECT_EQ(log.Column(int(4)).Direction, +1);
    EXPECT_EQ(log.Column(int(8)).Direction, -1);
}

TEST_F(LogSortTest, KeysCompareAsTheColumnsSay) {
    LocaleFormat::setLocaleForTest(QLocale(QStringLiteral("en_US")));
    auto at = [](QDate date, QTime time) {
        return ToDateTime(QDateTime(date, time));
    };
    struct Case {
        const char* column;
        std::function<void(TLogClass&, TLogClass&)> fill; // a should come first when ascending
        bool equal;
    } const cases[] = {
        {"Service",
         [](TLogClass& a, TLogClass& b) {
             // Letter case does not count for Service, whereas Group below puts "Zeta" before
             // "alpha" because 'Z' has the lower code.
             a.Service = "dial";
             b.Service = "DIAL";
         },
         true},
        {"Service",
         [](TLogClass& a, TLogClass& b) {
             a.Service = "Dial";
             b.Service = "dialup";
         },
         false},
        {"Service",
         [](TLogClass& a, TLogClass& b) {
             a.Service = "Z";
             b.Service = "\xe9";
         },
         false},
        {"Group",
         [](TLogClass& a, TLogClass& b) {
             a.GroupName = "Zeta";
             b.GroupName = "alpha";
         },
         false},
        {"Group",
         [](TLogClass& a, TLogClass& b) {
             a.GroupName = "G";
             b.GroupName = "G ";
         },
         false},
        {"Date",
         [&](TLogClass& a, TLogClass& b) {
             // The Date key includes the time of day, so two records of one day are still ordered.
             a.DateTime = at(QDate(2001, 1, 1), QTime(9, 0));
             b.DateTime = at(QDate(2001, 1, 1), QTime(10, 0));
         },
         false},
        {"Date",
         [](TLogClass& a, TLogClass& b) {
             // The two zeros differ in their bits but are equal as numbers.
             a.DateTime = -0.0;
             b.DateTime = 0.0;
         },
         true},
        {"Day",
         [&](TLogClass& a, TLogClass& b) {
             // Sunday is the first day of the week here, and the weekday decides even against the
             // later date.
             a.DateTime = at(QDate(2001, 1, 7), QTime(23, 0)); // Sunday
             b.DateTime = at(QDate(2001, 1, 1), QTime(1, 0));  // Monday, earlier
         },
         false},
        {"Day",
         [&](TLogClass& a, TLogClass& b) {
             a.DateTime = at(QDate(2001, 1, 1), QTime(1, 0));
             b.DateTime = at(QDate(2001, 1, 8), QTime(2, 0));
         },
         true},
        {"Time",
         [&](TLogClass& a, TLogClass& b) {
             a.DateTime = at(QDate(2001, 1, 2), QTime(10, 0)); // "10:00:00 AM"
             b.DateTime = at(QDate(2001, 1, 1), QTime(9, 5));  // "9:05:00 AM"
         },
         false},
        {"Time",
         [&](TLogClass& a, TLogClass& b) {
             // The time text shows whole seconds, so records 800 milliseconds apart have the same
             // key.
             a.DateTime = at(QDate(2001, 1, 2), QTime(10, 0, 0, 100));
             b.DateTime = at(QDate(2001, 1, 1), QTime(10, 0, 0, 900));
         },
         true},
        {"Speed",
         [](TLogClass& a, TLogClass& b) {
             a.Speed = -1;
             b.Speed = 0;
         },
         false},
        {"Performance",
         [](TLogClass& a, TLogClass& b) {
             // Compared as numbers; as texts, "105" would come before "99".
             a.SitePercent = 99;
             b.SitePercent = 105;
         },
         false},
        {"Group %",
         [](TLogClass& a, TLogClass& b) {
             a.GroupPercent = 1;
             b.GroupPercent = 2;
         },
         false},
        {"Tweak",
         [](TLogClass& a, TLogClass& b) {
             a.TweakLevel = -5;
             b.TweakLevel = 5;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        log.ReleaseAll();
        // Listed the wrong way round, so that a sort has something to do.
        auto* second = log.NewRecord();
        auto* first = log.NewRecord();
        c.fill(*first, *second);
        // The two clicks bring the flag back to +1, so the next case on the same column starts
        // from ascending again.
        for (int direction : {-1, +1}) {
            log.SortByColumn(QString::fromLatin1(c.column));
            // A record must not be less than itself, or the scans of a partition sort could run
            // past the pivot.
            EXPECT_FALSE(log.LessThan(first, first));
            if (c.equal) {
                EXPECT_FALSE(log.LessThan(first, second));
                EXPECT_FALSE(log.LessThan(second, first));
            } else {
                EXPECT_EQ(log.LessThan(first, second), direction < 0);
                EXPECT_EQ(log.LessThan(second, first), direction > 0);
                // Sorting moves the pointers in the list and not the records, so first and second
                // stay usable after each click.
                EXPECT_EQ(log.GetRecord(0), direction < 0 ? first : second);
            }
        }
    }
}

// The key rules pinned by orders worked out by hand from the byte codes, not by the code under test:
// Service capitalises a to z only ("a" before "B", lower-case letters before '[' once capitalised,
// 0xD0 before 0xE0 as they stand), Group keeps its letters ('_' between "Zeta " and "a"), Time sorts
// the long time texts (en_US "10:00:00 AM" before "1:00:00 PM" since '0' < ':'), all as unsigned bytes.
TEST_F(LogSortTest, TextKeysSortInOrdersWorkedOutByHand) {
    LocaleFormat::setLocaleForTest(QLocale(QStringLiteral("en_US")));
    // For Time the values are 24-hour times, while the keys are 12-hour texts: 00:30 sorts as
    // "12:30:00 AM", after "10:00:00 AM" and before "1:00:00 PM".
    struct Case {
        const char* column;
        std::vector<QByteArray> given;
        std::vector<QByteArray> ascending;
    } const cases[] = {
        {"Service",
         {"zz", "\xe0", "B", "_x", "a", "", "zte2", "\xd0", "Zed", "[", "ab"},
         {"", "a", "ab", "B", "Zed", "zte2", "zz", "[", "_x", "\xd0", "\xe0"}},
        {"Group",
         {"alpha", "Zeta ", "\xc4rger", "G", "_", "", "a", "Zeta"},
         {"", "G", "Zeta", "Zeta ", "_", "a", "alpha", "\xc4rger"}},
        {"Time",
         {"21:45", "10:00", "00:30", "09:05", "13:00"},
         {"10:00", "00:30", "13:00", "09:05", "21:45"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        log.ReleaseAll();
        const bool time = std::string(c.column) == "Time";
        for (const QByteArray& value : c.given) {
            auto* r = log.NewRecord();
            if (time)
                r->DateTime = ToDateTime(
                    QDateTime(QDate(2001, 1, 1), QTime::fromString(QString::fromLatin1(value), u"hh:mm")));
            else if (std::string(c.column) == "Service")
                r->Service = value;
            else
                r->GroupName = value;
        }
        // Reads the list back in the form the cases are written in, so times are compared without
        // the locale's text.
        auto keys = [&] {
            std::vector<QByteArray> found;
            for (TConnectLog* r : listed(log)) {
                if (time)
                    found.push_back(QTime::fromMSecsSinceStartOfDay(TimeOfDayMSecs(r->DateTime))
                                        .toString(u"hh:mm")
                                        .toLatin1());
                else
                    found.push_back(std::string(c.column) == "Service" ? r->Service : r->GroupName);
            }
            return found;
        };
        log.SortByColumn(QString::fromLatin1(c.column));
        EXPECT_EQ(keys(), c.ascending);
        log.SortByColumn(QString::fromLatin1(c.column));
        // The second click gives the exact reverse because no two values in a case have equal
        // keys; with ties this would not have to hold.
        EXPECT_EQ(keys(), std::vector<QByteArray>(c.ascending.rbegin(), c.ascending.rend()));
    }
}

TEST_F(LogSortTest, OneRecordStaysButItsFlagTurns) {
    auto* only = log.NewRecord();
    EXPECT_EQ(log.SortByColumn(QStringLiteral("Group %")), 0);
    EXPECT_EQ(log.GetRecord(0), only);
    // The flag turns even though one record leaves nothing to reorder, so the direction does not
    // depend on how many records there are.
    EXPECT_EQ(log.Column(int(7)).Direction, -1);
    EXPECT_EQ(log.SortByColumn(QStringLiteral("Group %")), 0);
    EXPECT_EQ(log.Column(int(7)).Direction, +1);
}

} // namespace
