// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The user's locale as the program sees it: the decimal separator, the short date format and the long
// time format that dates and numbers shown to the user (and the log's date-time) follow.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace LocaleFormat {

// QLocale(): the system's locale unless a test chose another.
QLocale locale();

QString decimalSeparator();
// The separator as one Windows-1252 byte, as the log writes it; '.' when the locale's separator is not
// a single character of the code page.
char decimalSeparatorByte();

QString shortDateFormat();
// The locale's long time format without its time-zone part (Windows' long time format has none).
QString longTimeFormat();

QString formatDate(const QDate& date);
QString formatTime(const QTime& time);

// Removes the time-zone tokens ('t' runs outside quotes) and the blanks that joined them to the rest.
QString stripTimeZone(const QString& format);

// Makes `locale` the program's locale (QLocale::setDefault) until resetForTest().
void setLocaleForTest(const QLocale& locale);
void resetForTest();

} // namespace LocaleFormat
