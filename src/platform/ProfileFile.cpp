#include "platform/ProfileFile.h"

#include "platform/AnsiCodec.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QList<QByteArray> splitTextLines(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            continue;
        }
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < size && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < size) {
        lines.append(text.mid(start));
    }
    return lines;
}

namespace {

bool sameName(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && Ansi::decode(a).compare(Ansi::decode(b), Qt::CaseInsensitive) == 0;
}

// The name of a section header line, or a null array for any other line.
QByteArray sectionName(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('[')) {
        return {};
    }
    qsizetype close = trimmed.indexOf(']');
    if (close < 0) {
        close = trimmed.size();
    }
    const QByteArray name = trimmed.mid(1, close - 1).trimmed();
    return name.isNull() ? QByteArray("") : name;
}

// Splits a "key=value" line; false for comments, lines without "=" and lines without a key.
bool splitEntry(const QByteArray& line, ProfileEntry& entry) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(';')) {
        return false;
    }
    const qsizetype equals = trimmed.indexOf('=');
    if (equals <= 0) {
        return false;
    }
    entry.key = trimmed.left(equals).trimmed();
    if (entry.key.isEmpty()) {
        return false;
    }
    QByteArray value = trimmed.mid(equals + 1).trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    entry.value = value;
    return true;
}

} // namespace

ProfileFile::ProfileFile(const QString& path)
    : m_path(path) {
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        return;
    }
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        // Reads as empty, but must not be replaced by a file that lost everything we could not read.
        m_unreadable = true;
        return;
    }
    m_lines = splitTextLines(file.readAll());
}

int ProfileFile::findSection(const QByteArray& section) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        const QByteArray name = sectionName(m_lines[i]);
        if (!name.isNull() && sameName(name, section)) {
            return i;
        }
    }
    return -1;
}

int ProfileFile::sectionEnd(int header) const {
    for (int i = header + 1; i < m_lines.size(); ++i) {
        if (!sectionName(m_lines[i]).isNull()) {
            return i;
        }
    }
    return static_cast<int>(m_lines.size());
}

QList<ProfileEntry> ProfileFile::readSection(const QByteArray& section) const {
    QList<ProfileEntry> entries;
    const int header = findSection(section);
    if (header < 0) {
        return entries;
    }
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        ProfileEntry entry;
        if (!splitEntry(m_lines[i], entry)) {
            continue;
        }
        const bool seen = std::any_of(entries.cbegin(), entries.cend(),
                                      [&](const ProfileEntry& e) { return sameName(e.key, entry.key); });
        if (!seen) {
            entries.append(entry);
        }
    }
    return entries;
}

QByteArray ProfileFile::readString(const QByteArray& section, const QByteArray& key,
                                   const QByteArray& fallback) const {
    for (const ProfileEntry& entry : readSection(section)) {
        if (sameName(entry.key, key)) {
            return entry.value;
        }
    }
    return fallback;
}

void ProfileFile::writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    // A line break in the value would start a line of its own and so invent keys.
    QByteArray flat = value;
    flat.replace('\r', ' ').replace('\n', ' ');

    const int header = findSection(section);
    if (header < 0) {
        m_lines.append('[' + section + ']');
        m_lines.append(key + '=' + flat);
        return;
    }
    const int end = sectionEnd(header);
    int last = header;
    for (int i = header + 1; i < end; ++i) {
        ProfileEntry entry;
        if (splitEntry(m_lines[i], entry) && sameName(entry.key, key)) {
            m_lines[i] = entry.key + '=' + flat;
            return;
        }
        if (!m_lines[i].trimmed().isEmpty()) {
            last = i;
        }
    }
    // After the section's last line that is not blank, so that blank lines before the next section stay.
    m_lines.insert(last + 1, key + '=' + flat);
}

void ProfileFile::updateFile() const {
    const auto failure = [this] {
        return EIniFileException(QStringLiteral("Unable to write to %1").arg(m_path));
    };
    if (m_unreadable) {
        throw failure();
    }
    QByteArray text;
    for (const QByteArray& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    // Unbuffered, because a buffered QSaveFile can commit after a short write (full disk) unnoticed.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(text) != text.size() ||
        !file.commit()) {
        throw failure();
    }
}
