// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DateTime.h"

#include "platform/Clock.h"
#include "platform/LocaleFormat.h"

#include <cmath>

namespace {

// Days from 1 January 0001 (day 1) to 30 December 1899.
constexpr qint64 DateDelta = 693594;

const QDate& epoch() {
    static const QDate day(1899, 12, 30);
    return day;
}

// The value in whole milliseconds, rounded half to even, within the representable dates.
qint64 totalMSecs(TDateTime value) {
    // fmax and fmin pass over a NaN operand, so without this test NaN would become MinDateTime
    // instead of day 0.
    if (std::isnan(value))
        return 0;
    // The upper limit cannot round into the next day: its fraction gives 0.99999999 * 86 400 000 =
    // 86 399 999.136, which rounds to 86 399 999.
    const long double clamped = std::fmin(std::fmax(value, MinDateTime), MaxDateTime);
    return static_cast<qint64>(std::nearbyint(clamped * static_cast<long double>(MSecsPerDay)));
}

} // namespace

TDateTime NowDateTime() {
    return ToDateTime(Clock::now());
}

TDateTime ToDateTime(const QDateTime& dateTime) {
    const QDateTime local = dateTime.toLocalTime();
    const qint64 days = epoch().daysTo(local.date());
    const double time = local.time().msecsSinceStartOfDay() / double(MSecsPerDay);
    // Before the epoch the time is subtracted, so that the fraction still counts forward from
    // midnight: 28 December 1899 18:00 has days -2 and time 0.75, giving -2.75.
    return days >= 0 ? double(days) + time : double(days) - time;
}

qint64 DayNumber(TDateTime value) {
    return totalMSecs(value) / MSecsPerDay;
}

int TimeOfDayMSecs(TDateTime value) {
    const qint64 ms = totalMSecs(value);
    // The sign goes before the remainder is taken, which would otherwise be negative: -1.25 is
    // -108 000 000 ms and gives 21 600 000, or 06:00.
    return int((ms < 0 ? -ms : ms) % MSecsPerDay);
}

QDateTime FromDateTime(TDateTime value) {
    return QDateTime(epoch().addDays(DayNumber(value)),
                     QTime::fromMSecsSinceStartOfDay(TimeOfDayMSecs(value)));
}

int DayOfWeek(TDateTime value) {
    // The clamped day number is at least -693593, so the sum is at least 1 and the remainder is
    // never negative. Day 0 gives 693594 % 7 = 6, hence 7, a Saturday.
    return int((DateDelta + DayNumber(value)) % 7) + 1;
}

QString DayName(TDateTime value) {
    // In the user's language, as the date beside it; Qt counts the week from Monday (1) to Sunday (7).
    const int day = DayOfWeek(value);
    return day >= 1 && day <= 7 ? LocaleFormat::locale().dayName(day == 1 ? 7 : day - 1, QLocale::LongFormat)
                                : QString();
}

QString DateToStr(TDateTime value) {
    return LocaleFormat::formatDate(epoch().addDays(DayNumber(value)));
}

QString TimeToStr(TDateTime value) {
    return LocaleFormat::formatTime(QTime::fromMSecsSinceStartOfDay(TimeOfDayMSecs(value)));
}
