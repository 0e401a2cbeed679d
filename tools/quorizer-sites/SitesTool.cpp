// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorizer-sites/SitesTool.h"

#include "platform/AnsiCodec.h"
#include "platform/Csv.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

#include <variant>

#include <algorithm>
#include <cstring>

namespace SitesTool {

namespace {

// Converts site records between validated CSV text, packed fixed-size binary records and an
// aligned listing. ParseSitesCsv is the strict way in: it checks the header, passes each later
// line to recordFrom, and stops with ESitesCsvError at the first fault. DecodeSites checks only
// the total length, so its records may break the CSV rules. UnbuildableSites finds such records by
// sending each one through WriteSitesCsv and ParseSitesCsv, which keeps the field rules in one
// place. No state outlives a call except constant patterns and the split header.
QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// Every text field: present, printable, in the code page and within its capacity.
QByteArray checkedText(const QString& name, const QString& value, int capacity, int lineNumber) {
    if (value.isEmpty()) {
        throw ESitesCsvError(lineNumber, QStringLiteral("%1 is empty").arg(name));
    }
    // Walking code points instead of UTF-16 units keeps a character beyond U+FFFF whole, so the
    // message can show it.
    for (const char32_t c : value.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        // The test is on code points, not on encoded bytes: the euro sign is U+20AC and passes
        // here, although Windows-1252 stores it as byte 0x80.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            throw ESitesCsvError(
                lineNumber, QStringLiteral("%1 %2 contains a control character").arg(name, quoted(value)));
        }
        if (!Ansi::canEncode(character)) {
            throw ESitesCsvError(lineNumber, QStringLiteral("%1 %2 has a character outside Windows-1252: %3")
                                                 .arg(name, quoted(value), quoted(character)));
        }
    }
    // By now every character is known to be in Windows-1252, so the UTF-16 length equals the
    // number of bytes that encoding yields. A text may fill its field completely: with a capacity
    // of 50, 50 characters pass and 51 are refused.
    if (value.size() > capacity) {
        throw ESitesCsvError(lineNumber, QStringLiteral("%1 %2 has %3 characters; at most %4 fit")
                                             .arg(name, quoted(value))
                                             .arg(value.size())
                                             .arg(capacity));
    }
    return Ansi::encode(value);
}

// Host and file become part of a URL on the request line: plain printable ASCII without blanks.
void checkAddressPart(const QString& name, const QString& value, int lineNumber) {
    // Stricter than checkedText, which lets through spaces and accented letters. Callers run that
    // first, so an empty value or a control character has already been reported.
    for (const QChar c : value) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) {
            throw ESitesCsvError(lineNumber, QStringLiteral("%1 %2 has a character that does not belong in a "
                                                            "web address: %3")
                                                 .arg(name, quoted(value), quoted(QString(c))));
        }
    }
}

// Builds one record from a CSV line or throws at its first bad field. The caller must have checked
// that there are six fields, since they are indexed directly. idLines carries the IDs accepted so
// far, with their lines, from one call to the next.
SiteRecord recordFrom(const QStringList& fields, int lineNumber, QHash<QString, int>& idLines) {
    // The letter must be lower case and both digits present: "A01" and "a1" are refused.
    static const QRegularExpression idForm(QStringLiteral("^a[0-9]{2}$"));
    const QString& id = fields[0];
    if (!idForm.match(id).hasMatch()) {
        throw ESitesCsvError(lineNumber,
                             QStringLiteral("ID %1 is not \"a\" followed by two digits").arg(quoted(id)));
    }
    if (const auto seen = idLines.constFind(id); seen != idLines.constEnd()) {
        throw ESitesCsvError(lineNumber,
                             QStringLiteral("ID %1 is already used on line %2").arg(quoted(id)).arg(*seen));
    }

    const QString& host = fields[1];
    const QByteArray hostBytes = checkedText(QStringLiteral("host"), host, 150, lineNumber);
    checkAddressPart(QStringLiteral("host"), host, lineNumber);
    if (host.contains(QStringLiteral("://"))) {
        throw ESitesCsvError(
            lineNumber,
            QStringLiteral("host %1 must not start with a scheme such as \"http://\"").arg(quoted(host)));
    }
    // SiteAddress also supplies the "/" between host and file, so neither may bring its own at the
    // join. A slash inside the host is accepted, which lets it carry a directory path.
    if (host.endsWith(u'/')) {
        throw ESitesCsvError(lineNumber, QStringLiteral("host %1 must not end with \"/\"").arg(quoted(host)));
    }

    const QString& file = fields[2];
    const QByteArray fileBytes = checkedText(QStringLiteral("file"), file, 50, lineNumber);
    checkAddressPart(QStringLiteral("file"), file, lineNumber);
    if (file.startsWith(u'/')) {
        throw ESitesCsvError(lineNumber,
                             QStringLiteral("file %1 must not start with \"/\"").arg(quoted(file)));
    }

    const QByteArray locationBytes = checkedText(QStringLiteral("location"), fields[3], 100, lineNumber);

    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    const QString& sizeText = fields[4];
    // Text that is not one to ten digits, such as "-5" or "1e3", becomes 0 and falls into the
    // range check below, so one message serves both cases. Ten digits always fit in 64 bits:
    // "2147483648" is read exactly and then refused, and the later narrowing to 32 bits loses
    // nothing.
    const qint64 size = digits.match(sizeText).hasMatch() ? sizeText.toLongLong() : 0;
    if (size < 1 || size > 2147483647) {
        throw ESitesCsvError(
            lineNumber,
            QStringLiteral("size %1 is not a whole number from 1 to 2147483647").arg(quoted(sizeText)));
    }

    const QString& removed = fields[5];
    if (removed != u"0" && removed != u"1") {
        throw ESitesCsvError(lineNumber,
                             QStringLiteral("removed %1 is neither 0 nor 1").arg(quoted(removed)));
    }

    SiteRecord record;
    // EncodeSites copies the record's raw memory into its output, so bytes that no assignment
    // below reaches need a fixed value. Without this, equal CSV input could give different files.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    // The CSV has no column for this field, so a parsed record starts with it at 0 whatever it
    // held before being written.
    record.Ticked = 0;
    record.Removed = removed == u"1" ? 1 : 0;
    record.Host.setText(hostBytes);
    record.FileName.setText(fileBytes);
    record.Location.setText(locationBytes);
    record.Id.setText(id.toLatin1());
    record.FileSize = static_cast<qint32>(size);
    // Registered only once every field has passed; the next calls compare their IDs with this
    // entry.
    idLines.insert(id, lineNumber);
    return record;
}

} // namespace

QList<SiteRecord> ParseSitesCsv(const QByteArray& csv) {
    const auto read = Csv::read(csv, {.lenient = true});
    // A malformed CSV is raised as the same exception as a bad field, so callers have one type to
    // catch and always get a line number.
    if (const Csv::ReadError* error = std::get_if<Csv::ReadError>(&read)) {
        throw ESitesCsvError(error->line, error->message);
    }
    static const QStringList header = QString::fromLatin1(CsvHeader).split(u',');
    bool headerSeen = false;
    int headerLine = 1;
    QList<SiteRecord> records;
    QHash<QString, int> idLines;
    for (const Csv::Record& line : std::get<QList<Csv::Record>>(read)) {
        const QStringList& fields = line.fields;
        const int lineNumber = line.line;
        if (!headerSeen) {
            QStringList names;
            for (const QString& field : fields) {
                // Only the header is compared without regard to case: "ID,Host,..." is accepted,
                // but names in another order, missing or added are not.
                names.append(field.toLower());
            }
            if (names != header) {
                throw ESitesCsvError(lineNumber, QStringLiteral("the first line is not the header \"%1\"")
                                                     .arg(QString::fromLatin1(CsvHeader)));
            }
            headerSeen = true;
            headerLine = lineNumber;
            continue;
        }
        // recordFrom indexes the fields without checking, so this must come first.
        if (fields.size() != header.size()) {
            throw ESitesCsvError(lineNumber, QStringLiteral("%1 fields instead of %2 (%3)")
                                                 .arg(fields.size())
                                                 .arg(header.size())
                                                 .arg(QString::fromLatin1(CsvHeader)));
        }
        // Tested before the line is parsed, so the first line beyond the limit is reported for the
        // excess, whatever its fields contain.
        if (records.size() == MaxSites) {
            throw ESitesCsvError(
                lineNumber,
                QStringLiteral("more than %1 sites; the program reads only the first %1").arg(MaxSites));
        }
        records.append(recordFrom(fields, lineNumber, idLines));
    }
    // Reached when the reader returned no lines at all, so there is no line number to take and 1
    // is used.
    if (!headerSeen) {
        throw ESitesCsvError(
            1, QStringLiteral("the first line is not the header \"%1\"").arg(QString::fromLatin1(CsvHeader)));
    }
    if (records.isEmpty()) {
        throw ESitesCsvError(headerLine, QStringLiteral("no sites follow the header"));
    }
    return records;
}

// Writes whatever the records hold, without validating them. An empty list gives only the header,
// which ParseSitesCsv refuses.
QByteArray WriteSitesCsv(const QList<SiteRecord>& records) {
    QByteArray text = QByteArray(CsvHeader) + "\r\n";
    for (const SiteRecord& record : records) {
        // The order must match CsvHeader and the field indexes in recordFrom.
        text += Csv::record({Ansi::decode(record.Id.text()), Ansi::decode(record.Host.text()),
                             Ansi::decode(record.FileName.text()), Ansi::decode(record.Location.text()),
                             QString::number(record.FileSize), QString::number(record.Removed)});
    }
    return text;
}

// Reports each refused record once, in list order, with its zero-based position and the first
// reason found.
QList<UnbuildableSite> UnbuildableSites(const QList<SiteRecord>& records) {
    QList<UnbuildableSite> refused;
    QHash<QByteArray, qsizetype> idPositions;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const SiteRecord& record = records[i];
        const QByteArray id = record.Id.text();
        if (i >= MaxSites) {
            refused.append(
                {i, QStringLiteral("more than %1 sites; the program reads only the first %1").arg(MaxSites)});
            continue;
        }
        // Each record alone, so that every one is named and not only the first.
        try {
            // A one-record CSV makes the parser judge this record alone. A FileSize of 0, for
            // instance, is written as "0" and comes back as the parser's size error. The parser
            // throws rather than return an empty list, so first() below always has an element.
            const QList<SiteRecord> back = ParseSitesCsv(WriteSitesCsv({record}));
            const SiteRecord& read = back.first();
            const bool same = read.Removed == record.Removed && read.FileSize == record.FileSize &&
                              read.Id.text() == id && read.Host.text() == record.Host.text() &&
                              read.FileName.text() == record.FileName.text() &&
                              read.Location.text() == record.Location.text();
            if (!same) {
                refused.append({i, QStringLiteral("it would be read back as another record")});
                continue;
            }
        } catch (const ESitesCsvError& e) {
            // Only the message is kept; the exception's line refers to the temporary CSV and would
            // mislead beside the position.
            refused.append({i, e.message()});
            continue;
        }
        // Parsing records one by one cannot reveal an ID shared between them, so that is checked
        // here.
        if (const auto seen = idPositions.constFind(id); seen != idPositions.constEnd()) {
            refused.append({i, QStringLiteral("ID %1 is already used at position %2")
                                   .arg(quoted(Ansi::decode(id)))
                                   .arg(*seen)});
            continue;
        }
        // Only accepted records claim their ID. If positions 0 and 3 share one, 3 is reported as
        // the duplicate; but if 0 was refused for an empty host, 3 is accepted.
        idPositions.insert(id, i);
    }
    return refused;
}

QByteArray EncodeSites(const QList<SiteRecord>& records) {
    QByteArray bytes;
    bytes.reserve(records.size() * qsizetype(sizeof(SiteRecord)));
    // The loop takes a copy, so converting the size to little-endian leaves the caller's record
    // unchanged.
    for (SiteRecord record : records) {
        record.FileSize = qToLittleEndian(record.FileSize);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

QList<SiteRecord> DecodeSites(const QByteArray& bytes) {
    constexpr qsizetype recordSize = sizeof(SiteRecord);
    // With 320-byte records, 960 bytes give three records, while 1000 leave a remainder of 40 and
    // throw. Empty input passes and gives an empty list.
    if (bytes.size() % recordSize != 0) {
        throw EReadError(QStringLiteral("%1 bytes are not a whole number of %2-byte records")
                             .arg(bytes.size())
                             .arg(recordSize));
    }
    QList<SiteRecord> records;
    records.reserve(bytes.size() / recordSize);
    for (qsizetype offset = 0; offset < bytes.size(); offset += recordSize) {
        SiteRecord record;
        // Copying, rather than casting the pointer, avoids relying on the buffer's alignment for a
        // record.
        std::memcpy(static_cast<void*>(&record), bytes.constData() + offset, recordSize);
        record.FileSize = qFromLittleEndian(record.FileSize);
        records.append(record);
    }
    return records;
}

QString FormatSitesTable(const QList<SiteRecord>& records) {
    // The header is an ordinary row, so its names count towards the column widths and an empty
    // list still prints it.
    QList<QStringList> rows = {{QStringLiteral("Pos"), QStringLiteral("ID"), QStringLiteral("Host"),
                                QStringLiteral("File"), QStringLiteral("Location"), QStringLiteral("Size"),
                                QStringLiteral("Removed")}};
    for (qsizetype i = 0; i < records.size(); ++i) {
        const SiteRecord& record = records[i];
        rows.append({QString::number(i), Ansi::decode(record.Id.text()), Ansi::decode(record.Host.text()),
                     Ansi::decode(record.FileName.text()), Ansi::decode(record.Location.text()),
                     QString::number(record.FileSize),
                     record.Removed ? QStringLiteral("yes") : QStringLiteral("no")});
    }
    const qsizetype columns = rows.first().size();
    QList<qsizetype> widths(columns, 0);
    for (const QStringList& row : rows) {
        for (qsizetype c = 0; c < columns; ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    // Numbers line up on the right, texts on the left.
    const auto rightAligned = [](qsizetype column) {
        // These are the positions of Pos and Size in the rows built above; a change to the column
        // order must be followed here. Sizes 900 and 12345 give a width of 5, so 900 gets two
        // leading spaces.
        return column == 0 || column == 5;
    };
    QString table;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype c = 0; c < columns; ++c) {
            cells.append(rightAligned(c) ? row[c].rightJustified(widths[c])
                                         : row[c].leftJustified(widths[c]));
        }
        QString line = cells.join(QStringLiteral("  "));
        // Left-aligned cells are padded to full width, which would leave blanks after a short last
        // cell such as "no".
        while (line.endsWith(u' ')) {
            line.chop(1);
        }
        table += line + u'\n';
    }
    return table;
}

// Joins the stored bytes as they are, with no decoding or escaping. Records from ParseSitesCsv
// hold only printable ASCII without blanks in both parts; for records from DecodeSites nothing has
// checked that.
QByteArray SiteAddress(const SiteRecord& record) {
    return "http://" + record.Host.text() + '/' + record.FileName.text();
}

} // namespace SitesTool
