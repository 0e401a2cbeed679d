// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DateTime.h"
#include "platform/Clock.h"
#include "platform/LocaleFormat.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversion between calendar times and day-number doubles, and the texts made from
// them. Such a value counts days from 30 December 1899, with the time of day as its fraction.
// Several tests replace the process-wide clock or locale, so the fixture puts both back after each
// test; otherwise a later test would run with a frozen time or a foreign format. The time zone
// stripping needs neither and runs without the fixture.
class LocaleGuard : public ::testing::Test {
protected:
    void TearDown() override {
        LocaleFormat::resetForTest();
        Clock::resetForTest();
    }
};

using DateTimeTest = LocaleGuard;

// Before the epoch the fraction still counts forward from midnight: -1.25 is day -1, 29 December,
// plus a quarter of a day, 06:00. The last case is 12:34:56.789, or 45296789 of the day's 86400000
// milliseconds.
TEST_F(DateTimeTest, ConvertsBothWaysAroundTheEpoch) {
    struct Case {
        QDateTime local;
        double value;
    } const cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(12, 0)), 1.5},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 36526.0},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 30), QTime(18, 0)), 0.75},
        {QDateTime(QDate(2001, 1, 1), QTime(12, 34, 56, 789)), 36892.0 + 45296789.0 / 86400000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local.toString(Qt::ISODateWithMs).toStdString());
        // The double may differ by a few units in its last place, but the way back must give the
        // exact millisecond.
        EXPECT_DOUBLE_EQ(ToDateTime(c.local), c.value);
        EXPECT_EQ(FromDateTime(c.value), c.local);
    }
}

// Weekdays run from 1 for Sunday to 7 for Saturday. All three functions must agree on the
// rounding: 2.9999999999 lies 0.00864 ms before midnight, so it becomes day 3 at 0 ms, and its
// weekday moves on as well.
TEST_F(DateTimeTest, SplitsIntoDayTimeAndWeekday) {
    struct Case {
        double value;
        qint64 day;
        int msecs;
        int weekday;
    } const cases[] = {
        {0.0, 0, 0, 7},                    // Saturday 30 December 1899
        {1.0, 1, 0, 1},                    // Sunday
        {36526.5, 36526, 43200000, 7},     // Saturday 1 January 2000, noon
        {-1.25, -1, 21600000, 6},          // Friday 29 December 1899, 06:00
        {-0.5, 0, 43200000, 7},            // the fraction counts forward even before the epoch
        {2.9999999999, 3, 0, 3},           // rounds to the next midnight, never to 24:00
        {1.0 + 1.5 / 86400000.0, 1, 2, 1}, // 1.5 ms: halves go to the even millisecond
        {1e300, 2958465, 86399999, 6},     // beyond the last date: taken as 31 December 9999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DayNumber(c.value), c.day);
        EXPECT_EQ(TimeOfDayMSecs(c.value), c.msecs);
        EXPECT_EQ(DayOfWeek(c.value), c.weekday);
    }
}

// Noon is half a day, hence 36892.5; 7900 ms later the time of day is 43200000 + 7900.
TEST_F(DateTimeTest, NowFollowsTheClockToTheMillisecond) {
    const QDateTime start(QDate(2001, 1, 1), QTime(12, 0));
    Clock::setNowForTest(start);
    EXPECT_DOUBLE_EQ(NowDateTime(), 36892.5);
    Clock::advanceForTest(7900);
    EXPECT_EQ(Clock::now(), start.addMSecs(7900));
    EXPECT_EQ(TimeOfDayMSecs(NowDateTime()), 43207900);
    Clock::resetForTest();
    // After the reset the real clock is back, which is past the year set above.
    EXPECT_GT(Clock::now().date().year(), 2001);
}

TEST_F(DateTimeTest, DateAndTimeTextsFollowTheLocale) {
    struct Case {
        const char* locale;
        const char* date;
        const char* time;
        char separator;
        const char* day; // 2 January 2001 was a Tuesday
    } const cases[] = {
        {"en_US", "1/2/01", "1:05:09 PM", '.', "Tuesday"}, {"de_DE", "02.01.01", "13:05:09", ',', "Dienstag"},
        {"fr_FR", "02/01/2001", "13:05:09", ',', "mardi"}, {"es_ES", "2/1/01", "13:05:09", ',', "martes"},
        {"ar_EG", nullptr, nullptr, '.', nullptr}, // its separator has no Windows-1252 byte
    };
    // The 999 ms are there to show that the time text drops them: it reads 13:05:09, not 13:05:10.
    const double value = ToDateTime(QDateTime(QDate(2001, 1, 2), QTime(13, 5, 9, 999)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleFormat::setLocaleForTest(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(LocaleFormat::decimalSeparatorByte(), c.separator);
        EXPECT_FALSE(LocaleFormat::longTimeFormat().contains(u't'));
        // A row without texts checks the separator and the time format alone; there the separator
        // falls back to a point.
        if (c.date) {
            EXPECT_EQ(DateToStr(value), QString::fromLatin1(c.date));
            EXPECT_EQ(TimeToStr(value), QString::fromLatin1(c.time));
            EXPECT_EQ(DayName(value), QString::fromUtf8(c.day));
        }
    }
}

// What joins the zone to the time goes with it: blanks, a comma, round or square brackets, before
// or after. Quoted text stays whole, including the doubled quote in 'it''s'.
TEST(LocaleFormatTest, StripsTheTimeZoneFromLongTimeFormats) {
    struct Case {
        const char* format;
        const char* stripped;
    } const cases[] = {
        {"h:mm:ss AP t", "h:mm:ss AP"},
        {"HH:mm:ss t", "HH:mm:ss"},
        {"HH:mm:ss (t)", "HH:mm:ss"},
        {"APh:mm:ss [t]", "APh:mm:ss"},
        {"h:mm:ss AP, t", "h:mm:ss AP"},
        {"t HH:mm:ss", "HH:mm:ss"},
        {"HH 'h' mm 'min' ss 's' t", "HH 'h' mm 'min' ss 's'"},
        {"'kl'. HH:mm:ss tttt", "'kl'. HH:mm:ss"},
        {"H 'it''s' mm", "H 'it''s' mm"}, // a quoted t is text
        {"HH:mm:ss", "HH:mm:ss"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocaleFormat::stripTimeZone(QString::fromUtf8(c.format)), QString::fromUtf8(c.stripped))
            << c.format;
}

} // namespace
