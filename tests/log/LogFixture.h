// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/ConnLog.h"
#include "platform/LocaleFormat.h"
#include "support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

// A fresh working folder, a log of its own (an empty list, fresh sort directions) and the C locale; all
// undone afterwards.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { LocaleFormat::setLocaleForTest(QLocale::c()); }
    void TearDown() override {
        log.ReleaseAll();
        LocaleFormat::resetForTest();
    }

    ConnectionLog log;

    // Worked out on each call from the current folder, so it follows the temporary one.
    static QString logPath() { return QDir::current().filePath(QString::fromLatin1(QuorizerLogName)); }
    static QByteArray logBytes() { return readFileBytes(logPath()); }
    static void writeLog(const QByteArray& bytes) { writeFileBytes(logPath(), bytes); }
    static bool logExists() { return QFile::exists(logPath()); }

    // Only the four arguments vary; the rest is fixed, so two calls with equal arguments give
    // equal log lines.
    static TLogClass record(double dateTime, qint64 speed, const char* service = "Direct Connection",
                            const char* site = "a01") {
        TLogClass r;
        r.DateTime = dateTime;
        r.Seconds = 12;
        r.Service = service;
        r.Speed = speed;
        r.SitePercent = 85;
        r.SiteId = site;
        r.GroupName = "Default Group                 ";
        r.GroupPercent = 80;
        r.TweakLevel = 0;
        return r;
    }

    // The lines of the listed records, in list order.
    QByteArray listedLines() const {
        QByteArray bytes;
        for (int i = 0; i < log.RecordCount(); ++i)
            bytes += log.GetRecord(i)->LogLine();
        return bytes;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both resets run inside
    // the temporary folder.
    TempCwd m_cwd;
};
