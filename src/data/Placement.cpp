// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Placement.h"

#include "data/DateTime.h"
#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/NativeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The overlap of a rectangle (in 64 bits: a stored width may reach 2^31 - 1) with an area, in pixels.
qint64 overlap(qint64 left, qint64 top, qint64 width, qint64 height, const QRect& area) {
    // Edges are half-open: left + width is the first column past the rectangle, unlike
    // QRect::right(), which is the last one inside. Rectangles that only touch give 0, and
    // separated ones a negative extent.
    const qint64 w =
        std::min(left + width, qint64(area.left()) + area.width()) - std::max(left, qint64(area.left()));
    const qint64 h =
        std::min(top + height, qint64(area.top()) + area.height()) - std::max(top, qint64(area.top()));
    // Both extents are tested because two negative ones would multiply into a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

// Lines as a string list loads them: CR LF, LF or a lone CR ends a line; a last line without its end
// counts, an empty file has none.
QList<QByteArray> splitLines(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(text.mid(start, i - start));
        // The LF of a CR LF pair is skipped; otherwise "A", CR LF, "B" would give an empty line
        // between A and B.
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // After a final line end start equals the size and nothing is added, so loading and saving
    // again does not grow the file by empty lines.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// Searches from the end, so with duplicates the last line wins. The key may stand anywhere in the
// line, and letter case matters.
qsizetype lastLineContaining(const QList<QByteArray>& lines, const QByteArray& key) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(key))
            return i;
    }
    return -1;
}

bool writableFolder(const QString& folder) {
    return NativeFile::isWritableFolder(folder);
}

} // namespace

WindowPlacement::WindowPlacement()
    : WindowPlacement(PlacementFileName()) {}

WindowPlacement::WindowPlacement(const QString& fileName)
    : m_fileName(fileName) {}

PlacementBounds WindowPlacement::StackRest(const QByteArray& key, const PlacementBounds& defaults) {
    // load() appends the heading to the list when it starts a new file, so lines from an earlier
    // call must go first.
    m_lines.clear();
    m_usable = load();
    if (!m_usable)
        return defaults;

    PlacementBounds result = defaults;
    const qsizetype found = lastLineContaining(m_lines, key);
    if (found >= 0) {
        const QByteArray& line = m_lines.at(found);
        try {
            // One unreadable number discards all four, so stored and default values are never
            // mixed. "Quorizer Report: L246 T128 W730 H559   XXX" gives 246, 128, 730, 559.
            result = PlacementBounds{PlacementNumber(" L", line), PlacementNumber(" T", line),
                                     PlacementNumber(" W", line), PlacementNumber(" H", line)};
        } catch (const EConvertError&) {
            result = defaults;
        }
    }
    save();
    return result;
}

void WindowPlacement::StackSave(const QByteArray& key, qint32 left, qint32 top, qint32 width, qint32 height) {
    const QByteArray line = PlacementLine(key, left, top, width, height);
    const qsizetype found = lastLineContaining(m_lines, key);
    if (found >= 0)
        m_lines[found] = line;
    else
        m_lines.append(line);
    // m_usable is false until StackRest has loaded the file, so a StackSave before that changes
    // only the list in memory.
    if (m_usable)
        save();
}

qint32 WindowPlacement::PlacementNumber(QByteArrayView marker, QByteArrayView line) {
    const qsizetype at = line.indexOf(marker);
    if (at < 0 || marker.isEmpty())
        throw EConvertError(QStringLiteral("'' is not a valid integer value"));
    QByteArrayView text = line.sliced(at + marker.size());
    // At most 99 characters after the marker are looked at; without a blank among them, all of
    // them must form the number.
    text = text.first(std::min<qsizetype>(text.size(), 99));
    const qsizetype blank = text.indexOf(' ');
    if (blank >= 0)
        text = text.first(blank);

    qint32 value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a leading '-' and nothing else before the digits: no '+', no blanks, no hex.
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    // "730" passes; "73x" stops before the end, and 2147483648 is out of range for 32 bits.
    if (text.isEmpty() || error != std::errc() || stop != end) {
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(Ansi::decode(text.toByteArray())));
    }
    return value;
}

QByteArray WindowPlacement::FirstLine() {
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const TDateTime now = NowDateTime();
    return "New Screen-File created: " + Ansi::encode(DateToStr(now)) + " - " + Ansi::encode(TimeToStr(now));
}

QByteArray WindowPlacement::PlacementLine(const QByteArray& key, qint32 left, qint32 top, qint32 width,
                                          qint32 height) {
    // The blanks after the height end its number when PlacementNumber reads the line back; without
    // them "XXX" would belong to it and the conversion would fail.
    return key + ": L" + QByteArray::number(left) + " T" + QByteArray::number(top) + " W" +
           QByteArray::number(width) + " H" + QByteArray::number(height) + "   XXX";
}

QString WindowPlacement::PlacementFileName() {
    // Decoded so that a program folder whose name is not UTF-8 still gives a file that opens.
    return PlacementFileFor(NativeFile::executablePath(), ConfigFolder());
}

QString WindowPlacement::PlacementFileFor(const QString& executable, const QString& fallbackFolder) {
    const QFileInfo info(executable);
    // The extension is what follows the last dot of the file's own name; a dot in a folder name is not.
    QString name = info.fileName();
    // "tool.1.exe" becomes "tool.1.wqz"; a name without a dot just gets the extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    name += QStringLiteral(".wqz");
    // An installed program's folder is not the user's to write: the file goes to the user's own folder.
    if (writableFolder(info.path()))
        return QDir(info.path()).filePath(name);
    return QDir(fallbackFolder).filePath(name);
}

QString WindowPlacement::ConfigFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("Quorizer"));
}

bool WindowPlacement::load() {
    struct stat info;
    // lstat does not follow links, so a link whose target is missing counts as an existing file
    // and goes on to the read instead of starting a new list.
    if (::lstat(NativeFile::encodeName(m_fileName).constData(), &info) != 0) {
        m_lines.append(FirstLine());
        return true;
    }
    const std::optional<QByteArray> text =
        NativeFile::isDir(m_fileName) ? std::nullopt : NativeFile::readAll(m_fileName);
    // The list stays empty and StackRest records the failure in m_usable, which blocks later
    // saves. An empty file is different: it loads as no lines and stays usable.
    if (!text)
        return false;
    m_lines = splitLines(*text);
    return true;
}

void WindowPlacement::save() {
    QByteArray text;
    for (const QByteArray& line : std::as_const(m_lines))
        text += line + "\r\n";
    // The user's configuration folder may not exist yet on a first run, so it is made before the
    // write.
    NativeFile::makePath(QFileInfo(m_fileName).path());
    // A failed write (a full disk) keeps the old file.
    NativeFile::replace(m_fileName, text);
}

PlacementBounds WindowPlacement::FitToAreas(const PlacementBounds& bounds, const QList<QRect>& areas) {
    if (areas.isEmpty())
        return bounds;
    qint64 left = bounds.Left;
    qint64 top = bounds.Top;
    qint64 width = bounds.Width;
    qint64 height = bounds.Height;
    const QRect* area = &areas.first();
    qint64 best = 0;
    for (const QRect& candidate : areas) {
        const qint64 shared = overlap(left, top, width, height, candidate);
        // Strictly greater, so on a tie the earlier area wins, and without any overlap the first
        // one stays chosen.
        if (shared > best) {
            best = shared;
            area = &candidate;
        }
    }
    // Must be worked out before the clamps below, after which neither size exceeds the area.
    const bool cut = width > area->width() || height > area->height();
    // The inner max keeps the upper limit at 1 or more, as std::clamp requires limits in order. A
    // zero or negative width becomes 1.
    width = std::clamp<qint64>(width, 1, std::max(1, area->width()));
    height = std::clamp<qint64>(height, 1, std::max(1, area->height()));
    bool onScreen = false;
    // Tested again with the final size: a stored 0 by 0 window overlaps nothing above, but as 1 by
    // 1 inside an area it may stay where it is.
    for (const QRect& candidate : areas)
        onScreen = onScreen || overlap(left, top, width, height, candidate) > 0;
    if (cut || !onScreen) {
        // With an area from 0 and 1920 wide, a window 730 wide stored at left 3000 moves to 1190,
        // its right edge on the area's edge.
        left = std::clamp<qint64>(left, area->left(), qint64(area->left()) + area->width() - width);
        top = std::clamp<qint64>(top, area->top(), qint64(area->top()) + area->height() - height);
    }
    return {qint32(left), qint32(top), qint32(width), qint32(height)};
}
