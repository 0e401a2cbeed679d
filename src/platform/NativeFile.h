// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files opened by the bytes of their names. A folder name need not be UTF-8 (mkdir $'caf\xe9'): Qt's
// own file classes turn such bytes into U+FFFD and then open another name. Here every byte that is no
// part of valid UTF-8 travels in the QString as the lone surrogate U+DC00 + byte, so that a name read
// from the system goes back to it unchanged.

#include <QByteArray>
#include <QString>

#include <optional>

namespace NativeFile {

// The bytes of a name; the inverse of decodeName. Valid Unicode becomes UTF-8, as QFile::encodeName.
QByteArray encodeName(const QString& name);
// A name from the system: valid UTF-8 as QFile::decodeName gives it, any other byte kept as U+DC00 + byte.
QString decodeName(const QByteArray& bytes);

// The working folder and the running program, decoded so that they can be opened again.
QString currentPath();
QString executablePath();

bool exists(const QString& name);
bool isDir(const QString& name);
// A folder this process may create files in (by its permission bits).
bool isWritableFolder(const QString& name);
// Creates the folder and the folders above it as needed; true when it exists afterwards.
bool makePath(const QString& folder);

// The whole content; nothing, with errno, when the file cannot be opened or read.
std::optional<QByteArray> readAll(const QString& name);

// Writes a file whole beside it and renames it over the old one at commit(), as QSaveFile does, but by
// the bytes of the name. A link is followed: its target is replaced. Each call that fails returns false
// with errno set; the old file stays as it was until a commit succeeds.
class SaveFile {
public:
    explicit SaveFile(const QString& name);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // Flushes the new file to the disk and renames it over the old one.
    bool commit();
    // Removes the new file; the old one stays.
    void cancel();

private:
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
};

// SaveFile in one call.
bool replace(const QString& name, const QByteArray& content);

} // namespace NativeFile
