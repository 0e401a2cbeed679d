// SPDX-License-Identifier: GPL-3.0-or-later
// The window-placement file: StackRest over whatever the file holds, StackSave and StackRest again.

#include "FuzzSupport.h"

#include "data/Placement.h"
#include "platform/Errors.h"

#include <QDir>

#include <cstring>

namespace {

const QString FileName = QStringLiteral("Quorizer.wqz");
const QByteArray Key = "Quorizer Report";
const PlacementBounds Defaults{246, 128, 730, 559};

// Reads four bytes from the given offset, highest first, and counts bytes past the end of the
// input as zero, so even an empty input gives a number. The sum is built unsigned and cast last,
// which lets negatives through: FF FF FF FE gives -2.
qint32 number(const uint8_t* data, size_t size, size_t at) {
    quint32 value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | (at + i < size ? data[at + i] : 0u);
    return qint32(value);
}

// CR LF, a lone CR and a lone LF each end one line. The CR of a CR LF pair is passed over and its
// LF counted, so "a\r\nb\rc" has two ends and, with the unended "c", three lines.
qsizetype lineCount(const QByteArray& text) {
    qsizetype lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    // Text after the last line end is a line too; an empty file has none.
    if (!text.isEmpty() && text.back() != '\r' && text.back() != '\n')
        ++lines;
    return lines;
}

QByteArray joined(const QList<QByteArray>& lines) {
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    Fuzz::writeFile(FileName, input);

    // Reading keeps every line, and writes them back each with CR LF.
    WindowPlacement window(QDir::current().filePath(FileName));
    // StackRest also writes the file, so the bytes read back below are its output and no longer
    // the input.
    const PlacementBounds restored = window.StackRest(Key, Defaults);
    Fuzz::check(window.PlacementLines().size() == lineCount(input),
                "one placement line per line of the file");
    const QByteArray saved = Fuzz::readFile(FileName);
    Fuzz::check(saved == joined(window.PlacementLines()), "the lines are written back with CR LF");

    // The numbers of the last line holding the key, when all four convert; the defaults otherwise.
    qsizetype last = -1;
    // There is no break, so a later match replaces an earlier one; -1 stays when no line contains
    // the key.
    for (qsizetype i = 0; i < window.PlacementLines().size(); ++i)
        if (window.PlacementLines()[i].contains(Key))
            last = i;
    if (last < 0) {
        Fuzz::check(restored == Defaults, "no line for the key gives the defaults");
    } else {
        const QByteArray& line = window.PlacementLines()[last];
        // One number that fails to convert throws before the comparison, so the defaults are then
        // expected for all four, never a mix.
        try {
            const PlacementBounds read{
                WindowPlacement::PlacementNumber(" L", line), WindowPlacement::PlacementNumber(" T", line),
                WindowPlacement::PlacementNumber(" W", line), WindowPlacement::PlacementNumber(" H", line)};
            Fuzz::check(restored == read, "the key's line gives its numbers", line);
        } catch (const EConvertError&) {
            Fuzz::check(restored == Defaults, "a line that does not convert gives the defaults", line);
        }
    }

    // Stored, then restored by the next window: the same four numbers, and the other lines unchanged.
    const PlacementBounds moved{number(data, size, 0), number(data, size, 4), number(data, size, 8),
                                number(data, size, 12)};
    window.StackSave(Key, moved.Left, moved.Top, moved.Width, moved.Height);
    const QByteArray stored = Fuzz::readFile(FileName);
    Fuzz::check(stored == joined(window.PlacementLines()), "a stored placement is written");
    // Here last still describes the lines as they were before StackSave.
    Fuzz::check(window.PlacementLines().size() == lineCount(input) + (last < 0 ? 1 : 0),
                "storing replaces the key's line or adds one");
    // A second object has to get the numbers from the file, not from what the first holds in
    // memory.
    WindowPlacement next(QDir::current().filePath(FileName));
    Fuzz::check(next.StackRest(Key, Defaults) == moved, "a stored placement is restored", stored);
    Fuzz::check(Fuzz::readFile(FileName) == stored, "restoring writes the same bytes");
    return 0;
}
