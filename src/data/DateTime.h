// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TDateTime: days since 30 December 1899 00:00 local time, the time of day as the fraction (the OLE
// Automation date). Before that day the whole part counts back and the fraction still counts forward
// from midnight: -1.25 is 29 December 1899 06:00.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

using TDateTime = double;

inline constexpr qint64 MSecsPerDay = 86400000;
// 1 January 0001 and 31 December 9999 23:59:59.999; values beyond are taken as these limits.
inline constexpr TDateTime MinDateTime = -693593.0;
inline constexpr TDateTime MaxDateTime = 2958465.99999999;

// The local clock's now (Clock::now()).
TDateTime NowDateTime();

TDateTime ToDateTime(const QDateTime& dateTime);
// Local time; the value is first rounded to the millisecond.
QDateTime FromDateTime(TDateTime value);

// The value rounded to the millisecond and split into whole days since 30 December 1899 (toward zero)
// and milliseconds of the time of day (0 .. 86 399 999).
qint64 DayNumber(TDateTime value);
int TimeOfDayMSecs(TDateTime value);

// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);
// The name of the day of value in the user's language ("Sunday" .. "Saturday" in English), as the
// report's Day column shows it.
QString DayName(TDateTime value);

// The date in the user's short date format, the time of day in the long time format.
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value);
