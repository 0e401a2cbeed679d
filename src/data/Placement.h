// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window-placement file: a text file of CR LF lines beside the executable (its path with the
// extension ".wqz"), first "New Screen-File created: <short date> - <long time>", then one line per key:
//   Quorizer Report: L246 T128 W730 H559   XXX
// Lines are Windows-1252 bytes. A file that cannot be read or written, or a line whose numbers do not
// convert, gives the caller's defaults; nothing here raises to the window.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

struct PlacementBounds {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;

    friend bool operator==(const PlacementBounds&, const PlacementBounds&) = default;
};

// The screens a window may be placed on: their available areas now, the primary screen's first. The
// window that places itself answers from its screens, so that the placement needs none.
class ScreenAreas {
public:
    virtual ~ScreenAreas() = default;
    virtual QList<QRect> availableAreas() const = 0;
};

// One window's copy of the file's lines, kept from its first StackRest until it is destroyed.
class WindowPlacement {
public:
    // The file is fixed at construction: PlacementFileName() unless given.
    WindowPlacement();
    explicit WindowPlacement(const QString& fileName);

    // Loads the file (or starts it with its first line), takes the last line that contains key and
    // writes the lines back, so that the file exists afterwards.
    PlacementBounds StackRest(const QByteArray& key, const PlacementBounds& defaults);
    // Replaces the last line containing key, or appends one, and writes the lines back.
    void StackSave(const QByteArray& key, qint32 left, qint32 top, qint32 width, qint32 height);

    const QList<QByteArray>& PlacementLines() const { return m_lines; }
    QString fileName() const { return m_fileName; }

    // The number after the first occurrence of marker (" L", " T", " W", " H"), up to the next blank.
    // Raises EConvertError when there is no marker or the text is not a 32-bit decimal integer.
    static qint32 PlacementNumber(QByteArrayView marker, QByteArrayView line);

    // "New Screen-File created: " + short date + " - " + long time, of the clock's now.
    static QByteArray FirstLine();
    // key + ": L%d T%d W%d H%d   XXX".
    static QByteArray PlacementLine(const QByteArray& key, qint32 left, qint32 top, qint32 width,
                                    qint32 height);

    // The file for this process: PlacementFileFor(the executable, the user's configuration folder
    // "Quorizer").
    static QString PlacementFileName();
    // executable with its extension replaced by ".wqz" when its folder can be written, else the same
    // file name inside fallbackFolder.
    static QString PlacementFileFor(const QString& executable, const QString& fallbackFolder);
    // The user's configuration folder for the program (where the settings lie too).
    static QString ConfigFolder();

    // Makes bounds fit the screens' available areas (the primary screen's first), so that a line asking
    // for an absurd size or a place on no screen cannot make a window that the user cannot reach or that
    // takes the memory of a huge surface. The area is the one bounds overlap most (the first when they
    // overlap none). A width or height larger than it is cut to it, and the window is then moved wholly
    // into it; a window that overlaps no area at all is moved into it too. Anything else, a window
    // partly beyond an edge or on a screen left of the primary one, is left as it is. No areas: unchanged.
    static PlacementBounds FitToAreas(const PlacementBounds& bounds, const QList<QRect>& areas);

private:
    bool load();
    void save();

    QString m_fileName;
    QList<QByteArray> m_lines;
    // Loaded (or started) successfully: only then is the file ever replaced, so that a file that could
    // not be read is left as it is.
    bool m_usable = false;
};
