// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProfileFile.h"

#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/NativeFile.h"

#include <algorithm>
#include <optional>
#include <vector>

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

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArrayView trimmedView(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

} // namespace

// Names match without regard to case. Plain ASCII, the usual case, is folded byte by byte; other texts
// through their Windows-1252 characters (no character of the code page outside ASCII folds into ASCII,
// so the two forms never meet).
QByteArray ProfileFile::folded(QByteArrayView name) {
    QByteArray key(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            return Ansi::decode(name.toByteArray()).toCaseFolded().toUtf8();
        }
        key[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return key;
}

namespace {

// The name of a section header line, or a null array for any other line.
QByteArray sectionName(const QByteArray& line) {
    const QByteArrayView trimmed = trimmedView(line);
    if (!trimmed.startsWith('[')) {
        return {};
    }
    qsizetype close = trimmed.indexOf(']');
    if (close < 0) {
        close = trimmed.size();
    }
    const QByteArray name = trimmedView(trimmed.sliced(1, close - 1)).toByteArray();
    return name.isNull() ? QByteArray("") : name;
}

// The key of a "key=value" line, or an empty view where splitEntry gives no entry.
QByteArrayView keyOf(const QByteArray& line) {
    const QByteArrayView trimmed = trimmedView(line);
    if (trimmed.startsWith(';')) {
        return {};
    }
    const qsizetype equals = trimmed.indexOf('=');
    if (equals <= 0) {
        return {};
    }
    return trimmedView(trimmed.first(equals));
}

// Splits a "key=value" line; false for comments, lines without "=" and lines without a key.
bool splitEntry(const QByteArray& line, ProfileEntry& entry) {
    const QByteArrayView trimmed = trimmedView(line);
    if (trimmed.startsWith(';')) {
        return false;
    }
    const qsizetype equals = trimmed.indexOf('=');
    if (equals <= 0) {
        return false;
    }
    const QByteArrayView key = trimmedView(trimmed.first(equals));
    if (key.isEmpty()) {
        return false;
    }
    QByteArrayView value = trimmedView(trimmed.sliced(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.sliced(1, value.size() - 2);
    }
    entry.key = key.toByteArray();
    entry.value = value.toByteArray();
    return true;
}

} // namespace

ProfileFile::ProfileFile(const QString& path)
    : m_path(path) {
    m_sections.append(Section{});
    if (!NativeFile::exists(path)) {
        return;
    }
    const std::optional<QByteArray> text = NativeFile::isDir(path) ? std::nullopt : NativeFile::readAll(path);
    if (!text) {
        // Reads as empty, but must not be replaced by a file that lost everything we could not read.
        m_unreadable = true;
        return;
    }
    for (const QByteArray& line : splitTextLines(*text)) {
        const QByteArray name = sectionName(line);
        if (name.isNull()) {
            m_sections.last().add(line);
            continue;
        }
        m_sections.append(Section{line, {}, {}, -1});
        const QByteArray key = folded(name);
        if (!m_sectionIndex.contains(key)) {
            m_sectionIndex.insert(key, m_sections.size() - 1);
        }
    }
}

void ProfileFile::Section::add(const QByteArray& line) {
    lines.append(line);
    const qsizetype index = lines.size() - 1;
    const QByteArrayView key = header.isNull() ? QByteArrayView() : keyOf(line);
    if (!key.isEmpty()) {
        const QByteArray name = folded(key);
        if (!keys.contains(name)) {
            keys.insert(name, index);
        }
    }
    if (!trimmedView(line).isEmpty()) {
        lastFilled = index;
    }
}

const ProfileFile::Section* ProfileFile::findSection(const QByteArray& name) const {
    const auto found = m_sectionIndex.constFind(folded(name));
    if (found == m_sectionIndex.constEnd()) {
        return nullptr;
    }
    return &m_sections[*found];
}

QList<ProfileEntry> ProfileFile::readSection(const QByteArray& name) const {
    QList<ProfileEntry> entries;
    const Section* section = findSection(name);
    if (!section) {
        return entries;
    }
    // The index holds the line of each key's first occurrence: those lines in file order.
    std::vector<qsizetype> first;
    first.reserve(size_t(section->keys.size()));
    for (const qsizetype line : section->keys) {
        first.push_back(line);
    }
    std::sort(first.begin(), first.end());
    entries.reserve(qsizetype(first.size()));
    for (const qsizetype line : first) {
        ProfileEntry entry;
        if (splitEntry(section->lines[line], entry)) {
            entries.append(entry);
        }
    }
    return entries;
}

QByteArray ProfileFile::readString(const QByteArray& name, const QByteArray& key,
                                   const QByteArray& fallback) const {
    const Section* section = findSection(name);
    if (!section) {
        return fallback;
    }
    const auto found = section->keys.constFind(folded(key));
    ProfileEntry entry;
    if (found == section->keys.constEnd() || !splitEntry(section->lines[*found], entry)) {
        return fallback;
    }
    return entry.value;
}

void ProfileFile::writeString(const QByteArray& name, const QByteArray& key, const QByteArray& value) {
    // A line break in the value would start a line of its own and so invent keys.
    QByteArray flat = value;
    if (flat.contains('\r') || flat.contains('\n')) {
        flat.replace('\r', ' ').replace('\n', ' ');
    }
    QByteArray line;
    line.reserve(key.size() + 1 + flat.size());
    line.append(key).append('=').append(flat);

    // A save writes one section key after key: its lookup is kept for the next call.
    if (m_writeSection < 0 || name != m_writeName) {
        const Section* found = findSection(name);
        if (!found) {
            m_sections.append(Section{'[' + name + ']', {}, {}, -1});
            m_sections.last().add(line);
            const QByteArray header = folded(sectionName(m_sections.last().header));
            if (!m_sectionIndex.contains(header)) {
                m_sectionIndex.insert(header, m_sections.size() - 1);
            }
            m_writeSection = -1;
            return;
        }
        m_writeSection = found - m_sections.constData();
        m_writeName = name;
    }
    Section& section = m_sections[m_writeSection];
    const QByteArray foldedKey = folded(key);
    if (const auto at = section.keys.constFind(foldedKey); at != section.keys.constEnd()) {
        QByteArray& text = section.lines[*at];
        const QByteArrayView stored = keyOf(text);
        QByteArray replaced;
        replaced.reserve(stored.size() + 1 + flat.size());
        replaced.append(stored).append('=').append(flat);
        text = replaced;
        return;
    }
    // After the section's last line that is not blank, so that blank lines before the next section stay.
    // Only blank lines follow that place, so no indexed line moves.
    const qsizetype at = section.lastFilled + 1;
    section.lines.insert(at, line);
    section.lastFilled = at;
    if (const QByteArrayView added = keyOf(line); !added.isEmpty()) {
        const QByteArray addedKey = added == QByteArrayView(key) ? foldedKey : folded(added);
        if (!section.keys.contains(addedKey)) {
            section.keys.insert(addedKey, at);
        }
    }
}

QList<QByteArray> ProfileFile::lines() const {
    QList<QByteArray> all;
    for (const Section& section : m_sections) {
        if (!section.header.isNull()) {
            all.append(section.header);
        }
        all.append(section.lines);
    }
    return all;
}

void ProfileFile::updateFile() const {
    const auto failure = [this] {
        return EIniFileException(QStringLiteral("Unable to write to %1").arg(m_path));
    };
    if (m_unreadable) {
        throw failure();
    }
    qsizetype size = 0;
    for (const Section& section : m_sections) {
        size += section.header.size() + 2;
        for (const QByteArray& line : section.lines) {
            size += line.size() + 2;
        }
    }
    QByteArray text;
    text.reserve(size);
    for (const Section& section : m_sections) {
        if (!section.header.isNull()) {
            text += section.header;
            text += "\r\n";
        }
        for (const QByteArray& line : section.lines) {
            text += line;
            text += "\r\n";
        }
    }
    if (!NativeFile::replace(m_path, text)) {
        throw failure();
    }
}
