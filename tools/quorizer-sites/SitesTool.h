// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sites file as a tool sees it: records read from and written to bytes, the UTF-8 CSV that a
// sites file is built from, and the readable table that lists one.

#include "data/SiteTable.h"
#include "platform/Errors.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace SitesTool {

// The header line every sites CSV starts with.
inline constexpr char CsvHeader[] = "id,host,file,location,size,removed";

// A CSV that cannot become a sites file: the 1-based line and what is wrong with it.
class ESitesCsvError : public EQuorizerError {
public:
    ESitesCsvError(int line, const QString& message)
        : EQuorizerError(message)
        , m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

// Reads every line of a sites CSV (UTF-8, CR LF or LF) and validates each record: an ID of "a" and two
// digits used once, every text within its field's capacity and in Windows-1252, a size from 1 to
// 2147483647, removed 0 or 1, at most MaxSites records. Raises ESitesCsvError at the first fault.
QList<SiteRecord> ParseSitesCsv(const QByteArray& csv);

// The records as CSV with the header, quoting a field only where it needs it; ParseSitesCsv reads it
// back to the same records. Ends lines with LF.
QByteArray WriteSitesCsv(const QList<SiteRecord>& records);

struct UnbuildableSite {
    qsizetype position;
    QString reason;
};

// The records that WriteSitesCsv cannot give to ParseSitesCsv as they are: refused by it (with its
// reason), or read back into another record.
QList<UnbuildableSite> UnbuildableSites(const QList<SiteRecord>& records);

// The records one after another, 320 bytes each, the size little-endian.
QByteArray EncodeSites(const QList<SiteRecord>& records);

// Splits sites-file bytes into records. Raises EReadError when the length is not a whole number of
// records.
QList<SiteRecord> DecodeSites(const QByteArray& bytes);

// A table with one row per record (position, ID, host, file, location, size, removed) under a header
// row, columns aligned; texts decoded from Windows-1252.
QString FormatSitesTable(const QList<SiteRecord>& records);

// "http://" + Host + "/" + FileName, as the program builds a site's download address.
QByteArray SiteAddress(const SiteRecord& record);

} // namespace SitesTool
