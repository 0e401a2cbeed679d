// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A working folder whose name is not UTF-8 ("caf" and the Latin-1 byte of e acute), inside a fresh
// temporary folder, for the helper's lifetime. Qt's own file classes cannot name it; everything here
// goes by bytes.

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

class NonUtf8Cwd {
public:
    NonUtf8Cwd() {
        char previous[PATH_MAX];
        if (!m_parent.isValid() || !::getcwd(previous, sizeof previous)) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        m_previous = previous;
        m_path = QByteArray(m_parent.path().toUtf8()) + "/caf\xe9";
        if (::mkdir(m_path.constData(), 0755) != 0 || ::chdir(m_path.constData()) != 0) {
            throw std::runtime_error("cannot enter a folder whose name is not UTF-8");
        }
    }
    ~NonUtf8Cwd() {
        if (::chdir(m_previous.constData()) != 0) {
            // The folder is removed all the same.
        }
        removeTree(m_path);
    }
    NonUtf8Cwd(const NonUtf8Cwd&) = delete;
    NonUtf8Cwd& operator=(const NonUtf8Cwd&) = delete;

    // The folder's bytes, absolute.
    const QByteArray& path() const { return m_path; }

    // The file's bytes, or a null array when it cannot be read.
    static QByteArray read(const QByteArray& name) {
        FILE* file = std::fopen(name.constData(), "rb");
        if (!file) {
            return {};
        }
        QByteArray bytes("");
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            bytes.append(chunk, qsizetype(n));
        }
        std::fclose(file);
        return bytes;
    }

    // The names in a folder, sorted, without "." and "..".
    static QList<QByteArray> entries(const QByteArray& folder) {
        QList<QByteArray> names;
        if (DIR* dir = ::opendir(folder.constData())) {
            while (const dirent* entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..") {
                    names.append(name);
                }
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static void removeTree(const QByteArray& path) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0) {
            return;
        }
        if (S_ISDIR(info.st_mode)) {
            for (const QByteArray& name : entries(path)) {
                removeTree(path + '/' + name);
            }
            ::rmdir(path.constData());
        } else {
            ::unlink(path.constData());
        }
    }

    QTemporaryDir m_parent;
    QByteArray m_previous;
    QByteArray m_path;
};
