// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SiteTable.h"

#include "data/Maker.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

// Loads fixed-size site records into one process-wide table and answers lookups by site ID.
// LoadSites has to run first: until then Count is 0, so FindSite gives -1, SiteUrl an empty text
// and SiteFileSize 0. Both of these go through FindSite, which compares the decoded text of each
// Id and not its raw bytes.
TSiteTable SiteTable{};

SiteRecord BuiltInSite() {
    SiteRecord site{};
    site.Ticked = 1;
    site.Removed = 0;
    site.Host.setText(Maker::WebHost);
    site.FileName.setText("test.zip");
    site.Location.setText("Seattle, Washington, USA");
    site.Id.setText("a01");
    site.FileSize = 36864;
    return site;
}

void ResetSiteTableForTest() {
    std::memset(static_cast<void*>(&SiteTable), 0, sizeof SiteTable);
}

void LoadSites() {
    ResetSiteTableForTest();
    const QFileInfo info(QString::fromLatin1(SitesFileName));
    if (!info.exists()) {
        SiteTable.Records[0] = BuiltInSite();
        SiteTable.Count = 1;
        return;
    }
    QFile file(info.filePath());
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        throw EFOpenError(QStringLiteral("Cannot open file %1").arg(QString::fromLatin1(SitesFileName)));
    }
    // Only MaxSites records fit; the rest of a longer file is not read.
    const qint64 length = file.size();
    qint64 position = 0;
    int count = 0;
    while (position < length && count < MaxSites) {
        SiteRecord& record = SiteTable.Records[count];
        // A short read means a partial record: a 700-byte file fills two records, then gets 60
        // bytes instead of 320 and raises the error.
        if (file.read(reinterpret_cast<char*>(&record), sizeof record) != qint64(sizeof record)) {
            throw EReadError(QStringLiteral("Stream read error"));
        }
        record.FileSize = qFromLittleEndian(record.FileSize);
        position += sizeof record;
        ++count;
    }
    // Set only once every read has succeeded, so records filled before a failure stay out of reach
    // of FindSite.
    SiteTable.Count = count;
}

int FindSite(const QByteArray& id) {
    // The second bound keeps the scan inside Records even if Count, a public field, held more than
    // MaxSites.
    for (int i = 0; i < SiteTable.Count && i < MaxSites; ++i) {
        if (SiteTable.Records[i].Id.text() == id) {
            return i;
        }
    }
    return -1;
}

QByteArray SiteUrl(const QByteArray& id) {
    const int i = FindSite(id);
    if (i < 0) {
        return {};
    }
    const SiteRecord& site = SiteTable.Records[i];
    return "http://" + site.Host.text() + '/' + site.FileName.text();
}

qint32 SiteFileSize(const QByteArray& id) {
    const int i = FindSite(id);
    return i < 0 ? 0 : SiteTable.Records[i].FileSize;
}
