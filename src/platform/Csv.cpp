// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Csv.h"

#include <QStringDecoder>

namespace Csv {

namespace {

// Turns fields into CSV records and CSV bytes back into fields. Writing goes from a whole record
// down to single fields, which are quoted only where needed. Reading walks once through the bytes
// with a shared position and line counter: records are split into fields, plain or quoted, and
// each helper leaves the position where the next one expects it. The first fault ends the reading
// and replaces the records gathered so far.
bool needsQuotes(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            return true;
        }
    }
    return text.front().isSpace() || text.back().isSpace();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads the records of the bytes: commas, quotes and line ends are ASCII, so UTF-8 is split as bytes and
// each field decoded once it is whole.
class Reader {
public:
    Reader(const QByteArray& text, ReadOptions options)
        : m_text(text)
        , m_lenient(options.lenient) {
        if (m_text.startsWith("\xEF\xBB\xBF")) {
            m_at = 3;
        }
    }

    std::variant<QList<Record>, ReadError> records() {
        QList<Record> out;
        while (m_at < m_text.size()) {
            Record next;
            // Taken before reading, because line breaks inside quotes and the record's end move
            // the counter on.
            next.line = m_line;
            if (!readRecord(next.fields)) {
                return m_error;
            }
            // A line holding just "" is kept, since its quote clears the flag.
            if (m_lenient && next.fields.size() == 1 && m_blankRecord) {
                continue;
            }
            out.append(std::move(next));
        }
        return out;
    }

private:
    // Reports the line where the record begins, even if the fault lies further down in a quoted
    // field.
    bool fail(const QString& message) {
        m_error = {m_recordLine, message};
        return false;
    }

    // A CR without an LF after it is ordinary field text.
    bool atRecordEnd() const {
        return m_at >= m_text.size() || m_text[m_at] == '\n' ||
               (m_text[m_at] == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n');
    }

    // Call it only when atRecordEnd() holds: a CR is then known to have its LF, so two bytes can
    // be skipped.
    void skipRecordEnd() {
        if (m_at < m_text.size()) {
            m_at += m_text[m_at] == '\r' ? 2 : 1;
            ++m_line;
        }
    }

    void skipBlanks() {
        while (m_lenient && m_at < m_text.size() && isBlank(m_text[m_at])) {
            ++m_at;
        }
    }

    bool readRecord(QStringList& fields) {
        m_recordLine = m_line;
        m_blankRecord = true;
        while (true) {
            QByteArray bytes;
            if (!readField(bytes, static_cast<int>(fields.size()) + 1)) {
                return false;
            }
            // Stateless makes a character cut off at the field's end an error rather than a
            // remainder kept for later.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            fields.append(decoder.decode(bytes));
            if (decoder.hasError()) {
                return fail(QStringLiteral("the line is not valid UTF-8"));
            }
            if (atRecordEnd()) {
                skipRecordEnd();
                return true;
            }
            // A comma promises another field: "a," at the end of the text gives a and an empty
            // one.
            ++m_at; // the comma
            m_blankRecord = false;
        }
    }

    // Without lenient, a blank before an opening quote makes the field a plain one, so its quote
    // is a fault.
    bool readField(QByteArray& bytes, int number) {
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            m_blankRecord = false;
            return readQuoted(bytes, number);
        }
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != ',' && !atRecordEnd()) {
            if (m_text[m_at] == '"') {
                return fail(QStringLiteral("field %1 has a quote but does not start with one").arg(number));
            }
            ++m_at;
        }
        qsizetype end = m_at;
        while (m_lenient && end > start && isBlank(m_text[end - 1])) {
            --end;
        }
        bytes = m_text.mid(start, end - start);
        m_blankRecord = m_blankRecord && bytes.isEmpty();
        return true;
    }

    // A quote followed by another is one quote of the text, a single one closes the field: "a""b"
    // gives a"b.
    bool readQuoted(QByteArray& bytes, int number) {
        ++m_at;
        while (true) {
            if (m_at >= m_text.size()) {
                return fail(QStringLiteral("field %1 has no closing quote").arg(number));
            }
            const char c = m_text[m_at++];
            if (c == '"') {
                if (m_at < m_text.size() && m_text[m_at] == '"') {
                    bytes += '"';
                    ++m_at;
                    continue;
                }
                break;
            }
            // Counted here so that later records keep their true line numbers; a CR LF counts
            // once, by its LF.
            if (c == '\n') {
                ++m_line;
            }
            bytes += c;
        }
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] != ',' && !atRecordEnd()) {
            return fail(QStringLiteral("field %1 has text after its closing quote").arg(number));
        }
        return true;
    }

    const QByteArray& m_text;
    const bool m_lenient;
    qsizetype m_at = 0;
    int m_line = 1;
    int m_recordLine = 1;
    // Nothing but blanks so far: a line a lenient reading skips.
    bool m_blankRecord = true;
    ReadError m_error;
};

} // namespace

QString field(QStringView text) {
    if (!needsQuotes(text)) {
        return text.toString();
    }
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'"';
    for (const QChar c : text) {
        if (c == u'"') {
            quoted += u'"';
        }
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

void appendField(QByteArray& record, QStringView text) {
    if (!needsQuotes(text)) {
        record += text.toUtf8();
        return;
    }
    record += field(text).toUtf8();
}

// An empty list and a single empty field both give a bare CR LF, which reads back as one empty
// field or, leniently, as no record.
QByteArray record(const QStringList& fields) {
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        appendField(out, fields[i]);
    }
    return out + "\r\n";
}

std::variant<QList<Record>, ReadError> read(const QByteArray& text, ReadOptions options) {
    return Reader(text, options).records();
}

} // namespace Csv
