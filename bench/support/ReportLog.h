// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The log and the sites the report and chart benchmarks open: Lines lines, each its own run at a random
// time (the most points a group's line can have), over four sites, in the working folder.

#include "data/SiteTable.h"
#include "log/LogClass.h"
#include "platform/LocaleFormat.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QString>

#include <random>

namespace ReportLog {

inline void writeLog(int lines) {
    const char* services[] = {"Direct Connection", "My Mobile", "dial-up ISP"};
    const char* sites[] = {"a01", "a02", "a03", "a04"};
    std::mt19937 random(42);
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * 110);
    const char separator = LocaleFormat::decimalSeparatorByte();
    for (int i = 0; i < lines; ++i) {
        TLogClass r;
        r.DateTime = 36892.0 + double(random() % 9000000) / 1000.0;
        r.Seconds = int(random() % 60);
        r.Service = services[random() % 3];
        r.Speed = int(random() % 1000000);
        r.SitePercent = int(random() % 150);
        r.SiteId = sites[random() % 4];
        r.GroupName = "Default Group                 ";
        r.GroupPercent = int(random() % 120);
        r.TweakLevel = int(random() % 11) - 5;
        r.AppendLogLine(bytes, separator);
    }
    writeFileBytes(QString::fromLatin1(QuorizerLogName), bytes);
}

inline void addSites() {
    ResetSiteTableForTest();
    for (const char* id : {"a01", "a02", "a03", "a04"}) {
        SiteRecord& r = SiteTable.Records[SiteTable.Count++];
        r.Host.setText(QByteArray("host-") + id + ".example");
        r.FileName.setText("test.bin");
        r.Location.setText("Somewhere");
        r.Id.setText(id);
        r.FileSize = 100000;
    }
}

} // namespace ReportLog
