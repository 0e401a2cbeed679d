// SPDX-License-Identifier: GPL-3.0-or-later
// A run's own lines put right in the log: only those lines change, wherever they stand by now, and
// every other byte (other writers' lines, a damaged line, a torn last line) stays as it was.

#include "log/LogReplace.h"

#include "log/LogClass.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(LogReplace, OnlyTheGivenLinesChangeAndEverythingElseStaysByteForByte) {
    TempCwd cwd;
    const QString log = QString::fromLatin1(QuorizerLogName);
    const QByteArray other = "\"46000.500000\", \"12\", \"Direct Connection\", \"56000\", \"85\", \"a09\", "
                             "\"X\", \"80\", \"0\"\r\n";
    const QByteArray ours1 = "\"46001.500000\", \"1\", \"Direct Connection\", \"56000\", \"80714\", \"a01\", "
                             "\"G\", \"80714\", \"0\"\r\n";
    const QByteArray ours2 = "\"46001.500012\", \"1\", \"Direct Connection\", \"56000\", \"80714\", \"a02\", "
                             "\"G\", \"80714\", \"0\"\r\n";
    const QByteArray damaged = "\"46001.5, half a line\n";
    const QByteArray torn = "\"46002.000000\", \"3\", \"Dir";
    writeFileBytes(log, other + ours1 + damaged + other + ours2 + torn);

    const QByteArray new1 = "\"46001.500000\", \"1\", \"Direct Connection\", \"50000000\", \"90\", \"a01\", "
                            "\"G\", \"90\", \"0\"\r\n";
    const QByteArray new2 = "\"46001.500012\", \"1\", \"Direct Connection\", \"50000000\", \"90\", \"a02\", "
                            "\"G\", \"90\", \"0\"\r\n";
    EXPECT_EQ(LogReplace::replaceLines({{ours1, new1}, {ours2, new2}}, log), 2);
    EXPECT_EQ(readFileBytes(log), other + new1 + damaged + other + new2 + torn);

    // Lines no longer there (deleted in the report meanwhile) are not made up again.
    EXPECT_EQ(LogReplace::replaceLines({{ours1, new1}}, log), 0);
    EXPECT_EQ(readFileBytes(log), other + new1 + damaged + other + new2 + torn);
    // The same line twice: each change takes one occurrence, the first not changed yet.
    writeFileBytes(log, ours1 + ours1);
    EXPECT_EQ(LogReplace::replaceLines({{ours1, new1}}, log), 1);
    EXPECT_EQ(readFileBytes(log), new1 + ours1);
    // No log: nothing to put right, and none is made.
    QFile::remove(log);
    EXPECT_EQ(LogReplace::replaceLines({{ours1, new1}}, log), 0);
    EXPECT_FALSE(QFile::exists(log));
}

} // namespace
