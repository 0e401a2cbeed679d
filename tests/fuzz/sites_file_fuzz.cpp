// SPDX-License-Identifier: GPL-3.0-or-later
// The sites file "Quorizer.ste" as LoadSites reads it, and the lookups over the loaded table.

#include "FuzzSupport.h"

#include "data/SiteTable.h"
#include "platform/Errors.h"
#include "quorizer-sites/SitesTool.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype RecordSize = sizeof(SiteRecord);

template <int Capacity> void checkText(const ShortString<Capacity>& field) {
    Fuzz::check(field.text().size() <= Capacity, "a text is never longer than its field");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    Fuzz::writeFile(QString::fromLatin1(SitesFileName), input);

    bool raised = false;
    try {
        LoadSites();
    } catch (const EReadError&) {
        raised = true;
    }
    const qsizetype whole = input.size() / RecordSize;
    // Only the first MaxSites records are read; a partial record among them is an error.
    if (whole < MaxSites && input.size() % RecordSize != 0) {
        Fuzz::check(raised && SiteTable.Count == 0, "a partial record raises and leaves the table empty");
        return 0;
    }
    Fuzz::check(!raised, "whole records load without an error");
    const int count = int(std::min<qsizetype>(whole, MaxSites));
    Fuzz::check(SiteTable.Count == count, "one record per 320 bytes, at most 101");

    // The table holds the file's bytes; the tool's codec reads and writes the same records.
    const QByteArray used = input.left(count * RecordSize);
    const QList<SiteRecord> decoded = SitesTool::DecodeSites(used);
    Fuzz::check(decoded.size() == count, "the tool decodes as many records");
    Fuzz::check(SitesTool::EncodeSites(decoded) == used, "decode then encode gives the bytes back");
    for (int i = 0; i < count; ++i) {
        const SiteRecord& record = SiteTable.Records[i];
        Fuzz::check(std::memcmp(&record, &decoded[i], sizeof record) == 0, "the program and the tool agree");
        checkText(record.Host);
        checkText(record.FileName);
        checkText(record.Location);
        checkText(record.Id);

        // Lookups by ID find the first record carrying it, duplicates included.
        const QByteArray id = record.Id.text();
        const int found = FindSite(id);
        Fuzz::check(found >= 0 && found <= i, "FindSite finds a record with the ID, at or before it");
        const SiteRecord& first = SiteTable.Records[found];
        Fuzz::check(first.Id.text() == id, "FindSite finds the same ID");
        for (int j = 0; j < found; ++j)
            Fuzz::check(SiteTable.Records[j].Id.text() != id, "FindSite finds the first record of an ID");
        const QByteArray url = SiteUrl(id);
        Fuzz::check(url == "http://" + first.Host.text() + '/' + first.FileName.text(),
                    "SiteUrl joins the parts");
        Fuzz::check(url.size() <= 208, "a URL is at most 208 characters");
        Fuzz::check(SiteFileSize(id) == first.FileSize, "SiteFileSize gives the record's size");
        Fuzz::check(SitesTool::SiteAddress(record) ==
                        "http://" + record.Host.text() + '/' + record.FileName.text(),
                    "the tool builds the same address");
    }
    // An ID longer than any field holds is never found.
    const QByteArray unknown(11, 'a');
    Fuzz::check(FindSite(unknown) == -1 && SiteUrl(unknown).isEmpty() && SiteFileSize(unknown) == 0,
                "an unknown ID gives -1, no URL and size 0");
    return 0;
}
