// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogReplace.h"

#include "log/LogFile.h"
#include "platform/NativeFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace LogReplace {

int replaceLines(const QList<std::pair<QByteArray, QByteArray>>& changes, const QString& fileName) {
    if (changes.isEmpty()) {
        return 0;
    }
    // Held until the new file has taken the name: an append waiting meanwhile goes to the new file.
    const int fd = LogFile::openLocked(fileName, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) {
            return 0;
        }
        LogFile::raise(fileName, errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    QByteArray content;
    for (char chunk[65536];;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            LogFile::raise(fileName, errno);
        }
        if (n == 0) {
            break;
        }
        content.append(chunk, n);
    }

    // The file's lines with their ends; a last line without one is a line too.
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < content.size();) {
        qsizetype end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1;
        lines << content.mid(start, end - start);
        start = end;
    }
    QList<bool> replaced(lines.size(), false);
    int found = 0;
    for (const auto& [from, to] : changes) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!replaced[i] && lines[i] == from) {
                lines[i] = to;
                replaced[i] = true;
                ++found;
                break;
            }
        }
    }
    if (found == 0) {
        return 0;
    }
    if (!NativeFile::replace(fileName, lines.join())) {
        LogFile::raise(fileName, errno);
    }
    return found;
}

} // namespace LogReplace
