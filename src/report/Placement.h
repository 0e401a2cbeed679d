#pragma once

// The window-placement file: a text file of CR LF lines beside the executable (its path with the
// extension ".wqz"), first "New Screen-File created: <short date> - <long time>", then one line per key:
//   Quorizer Report: L246 T128 W730 H559   XXX
// Lines are Windows-1252 bytes. A file that cannot be read or written, or a line whose numbers do not
// convert, gives the caller's defaults; nothing here raises to the window.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

struct PlacementBounds {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;

    friend bool operator==(const PlacementBounds&, const PlacementBounds&) = default;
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

    // The file for this process: the test hook's path when set, else PlacementFileFor(the executable,
    // the user's configuration folder "Quorizer").
    static QString PlacementFileName();
    // executable with its extension replaced by ".wqz" when its folder can be written, else the same
    // file name inside fallbackFolder.
    static QString PlacementFileFor(const QString& executable, const QString& fallbackFolder);
    // The user's configuration folder for the program (where the settings lie too).
    static QString ConfigFolder();

    // Every WindowPlacement created afterwards uses this path; an empty path goes back to the default.
    static void SetFileNameForTest(const QString& path);

private:
    bool load();
    void save();

    QString m_fileName;
    QList<QByteArray> m_lines;
    // Loaded (or started) successfully: only then is the file ever replaced, so that a file that could
    // not be read is left as it is.
    bool m_usable = false;
};
