// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One connection-log record and its line in "Quorizer.log":
//   "36892.604167", "12", "Direct Connection", "56000", "85", "a01", "Default Group ...", "80", "0"
// Texts are the Windows-1252 bytes exactly as on disk.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

// The log's bare name: it lies in the working directory.
inline constexpr char QuorizerLogName[] = "Quorizer.log";

class TLogClass {
public:
    double DateTime = 0;
    qint32 Seconds = 0;
    QByteArray Service;
    // 64 bits, as the connect speed it records; older lines hold 32-bit values and read the same.
    qint64 Speed = 0;
    qint32 SitePercent = 0;
    QByteArray SiteId;
    QByteArray GroupName;
    qint32 GroupPercent = 0;
    qint32 TweakLevel = 0;

    // Appends the record's line to "Quorizer.log", creating the file; one whole line per call (a file
    // whose last line lacks its line end gets one first), under the log's lock that every writer takes.
    // Raises EInOutError, also when the lock stays taken past FileLock::waitLimitMs(). Returns true.
    bool AppendToLog() const;

    // The record's line with its CR LF, the date-time written with the locale's decimal separator.
    QByteArray LogLine() const;
    // Appends the line to `out` with the given decimal separator (the fast path of a rewrite).
    void AppendLogLine(QByteArray& out, char decimalSeparator) const;

    // The field texts of one line (without its line end) by the log's reading rules. A quoted field
    // without its closing quote runs to the end of the line.
    static QList<QByteArray> SplitLine(QByteArrayView line);
    // Reads one line (without its line end) into the record by the log's layout (log/LogLayout.h): text 0
    // into DateTime ('.', ',' or the locale's separator), texts 1, 3, 4, 7, 8 into the numbers, 2, 5, 6
    // into the strings; texts after the ninth are ignored. True when the line is a whole record: nine
    // texts, each quoted one closed and each number converted. A line that is not (an append cut short,
    // a damaged line) is no record: the fields it did fill mean nothing.
    static bool ReadFields(TLogClass& record, QByteArrayView line);

    // The conversions ReadFields uses; false (and `value` untouched) when the text does not convert.
    static bool TextToDateTime(QByteArrayView text, double& value);
    static bool TextToInteger(QByteArrayView text, qint32& value);
    static bool TextToInteger(QByteArrayView text, qint64& value);
    // "%12.6f" with the given separator, ties rounded away from zero.
    static void AppendFixed(QByteArray& out, double value, char decimalSeparator);
};
