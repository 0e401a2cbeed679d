// SPDX-License-Identifier: GPL-3.0-or-later
// The sites CSV that quorizer-sites builds a sites file from: what it accepts must write back as CSV
// that reads to the same records, and as a sites file that decodes to them.

#include "FuzzSupport.h"

#include "quorizer-sites/SitesTool.h"

#include <QRegularExpression>
#include <QSet>

#include <cstring>

namespace {

bool sameRecords(const QList<SiteRecord>& a, const QList<SiteRecord>& b) {
    return SitesTool::EncodeSites(a) == SitesTool::EncodeSites(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    QList<SiteRecord> records;
    try {
        records = SitesTool::ParseSitesCsv(input);
    } catch (const SitesTool::ESitesCsvError& e) {
        Fuzz::check(e.line() >= 1 && e.line() <= input.count('\n') + 1,
                    "a refusal names a line of the input");
        Fuzz::check(!e.message().isEmpty(), "a refusal says what is wrong");
        return 0;
    }

    Fuzz::check(!records.isEmpty() && records.size() <= MaxSites, "1 to 101 records");
    static const QRegularExpression idForm(QStringLiteral("^a[0-9]{2}$"));
    QSet<QByteArray> ids;
    for (const SiteRecord& record : records) {
        const QByteArray id = record.Id.text();
        Fuzz::check(idForm.match(QString::fromLatin1(id)).hasMatch(), "an accepted ID is a and two digits",
                    id);
        Fuzz::check(!ids.contains(id), "an accepted ID is used once", id);
        ids.insert(id);
        Fuzz::check(record.FileSize >= 1, "an accepted size is positive");
        Fuzz::check(record.Removed <= 1 && record.Ticked == 0, "flags are 0 or 1");
        Fuzz::check(!record.Host.text().isEmpty() && !record.FileName.text().isEmpty() &&
                        !record.Location.text().isEmpty(),
                    "accepted texts are not empty");
    }

    // CSV out, CSV in: the same records, and the same CSV again.
    const QByteArray csv = SitesTool::WriteSitesCsv(records);
    Fuzz::check(csv.count('\n') == records.size() + 1, "one line per record after the header", csv);
    QList<SiteRecord> again;
    try {
        again = SitesTool::ParseSitesCsv(csv);
    } catch (const SitesTool::ESitesCsvError& e) {
        Fuzz::fail("the written CSV reads back", csv + "\n" + e.message().toUtf8());
    }
    Fuzz::check(sameRecords(records, again), "the written CSV reads back to the same records", csv);
    Fuzz::check(SitesTool::WriteSitesCsv(again) == csv, "write, read, write gives the same CSV", csv);

    // The sites file built from them decodes to them.
    const QByteArray file = SitesTool::EncodeSites(records);
    Fuzz::check(file.size() == records.size() * qsizetype(sizeof(SiteRecord)), "320 bytes per record");
    Fuzz::check(sameRecords(SitesTool::DecodeSites(file), records), "the built file decodes to the records");
    return 0;
}
