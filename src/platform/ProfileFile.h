// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A profile (INI) file read and written as Windows profile files behave for the program's calls:
// sections and keys are matched without regard to case, the first of a repeated key wins, the value is
// the text after the first "=" (blanks around key and value and one pair of enclosing quotes dropped).
// Writes change the lines in memory and updateFile() replaces the file whole, keeping every other line
// (junk included) and ending each line with CR LF. Texts are 8-bit bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

// The lines of a text file: CR, LF and CR LF each end a line, and the end after the last line is optional.
QList<QByteArray> splitTextLines(const QByteArray& text);

struct ProfileEntry {
    QByteArray key;
    QByteArray value;
};

class ProfileFile {
public:
    // Reads the file; a missing or unreadable file reads as empty.
    explicit ProfileFile(const QString& path);

    const QString& path() const { return m_path; }

    // The keys of the section in file order, each once with the value of its first occurrence. Lines
    // without "=" and comment lines give no key.
    QList<ProfileEntry> readSection(const QByteArray& section) const;

    // The value of the key, or fallback when the section or key is missing.
    QByteArray readString(const QByteArray& section, const QByteArray& key, const QByteArray& fallback) const;

    // Replaces the key's line in place, or appends the key to its section, or appends the section with
    // the key at the end.
    void writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    // Replaces the file by the lines (temp file + rename); raises EIniFileException "Unable to write to
    // %s" with the path, and the previous file stays as it was.
    void updateFile() const;

    // Every line of the file as it would be written.
    QList<QByteArray> lines() const;

private:
    // A header line and the lines up to the next one; the lines before the first header have no header.
    // Keys are found through an index, so that reading or writing many keys stays linear.
    struct Section {
        QByteArray header;
        QList<QByteArray> lines;
        // The line of the first occurrence of each key, by the key's case-folded text.
        QHash<QByteArray, qsizetype> keys;
        // The last line that is not blank, -1 when there is none.
        qsizetype lastFilled = -1;

        void add(const QByteArray& line);
    };

    static QByteArray folded(QByteArrayView name);
    const Section* findSection(const QByteArray& name) const;

    QString m_path;
    QList<Section> m_sections;
    // The first section of each case-folded name.
    QHash<QByteArray, qsizetype> m_sectionIndex;
    bool m_unreadable = false;
    // The section of the latest writeString and the name it was given, -1 for none.
    qsizetype m_writeSection = -1;
    QByteArray m_writeName;
};
