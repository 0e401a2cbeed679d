// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ConnLog.h"

#include "log/LoadedLog.h"
#include "log/LogFile.h"
#include "platform/LocaleFormat.h"
#include "platform/NativeFile.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LoadedLogState;

namespace {

int openForReading(const QString& name) {
    return LogFile::open(name, O_RDONLY);
}

// The log's lock for a whole write-back (or Clear Log): no line can be appended between reading what
// the file gained and replacing the file, and a writer that waited on the replaced file opens the new
// one. Without `create`, a missing log stays missing (exists() false) and nothing is locked: with no
// file there is nothing another writer's line could be lost from.
class HeldLog {
public:
    explicit HeldLog(bool create) {
        const int flags = create ? O_CREAT : 0;
        m_fd = LogFile::openLocked(logName(), O_RDONLY | flags);
        if (m_fd < 0 && errno == EACCES)
            m_fd = LogFile::openLocked(logName(), O_WRONLY | flags);
        // A file nobody may open cannot be written by another writer either: it is replaced or
        // removed without the lock, as its folder allows.
        const int code = m_fd >= 0 ? 0 : errno;
        m_exists = m_fd >= 0 || (code == EACCES && LogFile::exists(logName()));
        if (!m_exists && code != ENOENT)
            LogFile::raise(logName(), code);
    }
    ~HeldLog() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;
    bool exists() const { return m_exists; }

private:
    int m_fd = -1;
    bool m_exists = false;
};

// Cuts the file open as fd to nothing and closes it.
void truncateAndClose(int fd, const QString& fileName) {
    if (fd < 0)
        LogFile::raise(fileName, errno);
    if (::ftruncate(fd, 0) != 0) {
        const int code = errno;
        ::close(fd);
        LogFile::raise(fileName, code);
    }
    if (::close(fd) != 0)
        LogFile::raise(fileName, errno);
}

// EmptyLogFile for a file whose lock this process holds already.
void truncateHeld(const QString& fileName) {
    truncateAndClose(LogFile::open(fileName, O_WRONLY | O_CREAT), fileName);
}

// Reads up to `length` bytes at `offset`; fewer only at the end of the file.
qint64 readAt(int fd, char* data, qint64 length, qint64 offset) {
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, data + done, size_t(length - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// The bytes "Quorizer.log" gained after LoadLog read it. A file that shrank or was replaced is kept
// whole: written after the list, nothing of it is lost.
QByteArray gainedSinceLoad(const LoadedLog& loaded) {
    if (!loaded.known)
        return {};
    const int fd = openForReading(logName());
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        LogFile::raise(logName(), errno);
    }
    auto fail = [fd](int code) {
        ::close(fd);
        LogFile::raise(logName(), code);
    };
    struct stat info;
    if (::fstat(fd, &info) != 0)
        fail(errno);
    bool same = loaded.existed && info.st_dev == loaded.device && info.st_ino == loaded.inode &&
                qint64(info.st_size) >= loaded.size;
    if (same && !loaded.lastBytes.isEmpty()) {
        QByteArray check(loaded.lastBytes.size(), Qt::Uninitialized);
        const qint64 n = readAt(fd, check.data(), check.size(), loaded.size - check.size());
        if (n < 0)
            fail(errno);
        same = check == loaded.lastBytes;
    }
    const qint64 from = same ? loaded.size : 0;
    QByteArray tail;
    for (qint64 at = from;;) {
        const qint64 want = std::max<qint64>(qint64(info.st_size) - at, 0) + 65536;
        const qsizetype old = tail.size();
        tail.resize(old + qsizetype(want));
        const qint64 n = readAt(fd, tail.data() + old, want, at);
        if (n < 0)
            fail(errno);
        tail.resize(old + qsizetype(n));
        at += n;
        if (n < want)
            break;
    }
    ::close(fd);
    // Our own append ended the loaded last line before adding its line.
    if (same && !loaded.endsWithLineEnd) {
        if (tail.startsWith("\r\n"))
            tail.remove(0, 2);
        else if (tail.startsWith('\n'))
            tail.remove(0, 1);
    }
    return tail;
}

// Writes the content over the file from its start, or gives the error code.
int overwrite(int fd, const QByteArray& content) {
    const char* p = content.constData();
    qint64 left = content.size();
    qint64 at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(left), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        at += n;
        left -= n;
    }
    return ::ftruncate(fd, content.size()) == 0 && ::fsync(fd) == 0 ? 0 : errno;
}

// Overwrites the file with the content, cut to its length and flushed to the disk. When that fails
// (a full disk, a quota), the old content, read first, is written back before the error is raised.
void rewriteInPlace(const QString& name, const QByteArray& content) {
    const int fd = LogFile::open(name, O_RDWR);
    if (fd < 0)
        LogFile::raise(name, errno);
    QByteArray old;
    for (char chunk[65536];;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, old.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            LogFile::raise(name, code);
        }
        if (n == 0)
            break;
        old.append(chunk, qsizetype(n));
    }
    if (const int code = overwrite(fd, content)) {
        if (overwrite(fd, old) != 0) {
            // The first error is the one to report.
        }
        ::close(fd);
        LogFile::raise(name, code);
    }
    if (::close(fd) != 0)
        LogFile::raise(name, errno);
}

// Replaces the file whole; fill(write) writes the content through write(data, size).
template <class Fill> void replaceFile(LoadedLog& loaded, const QString& name, Fill&& fill) {
    LogFile::refuseIrregular(name);
    // By the bytes of the name: the working folder's name need not be UTF-8.
    NativeFile::SaveFile file(name);
    if (!file.open()) {
        const int code = errno;
        if (!LogFile::exists(name))
            LogFile::raise(name, code);
        // No new file can stand beside the log (a folder closed to new files): write into the log
        // itself, once the whole new content is ready.
        QByteArray content;
        fill([&](const char* data, qint64 size) {
            if (size > 0)
                content.append(data, qsizetype(size));
        });
        rewriteInPlace(name, content);
        if (name == logName()) {
            struct stat info;
            if (::stat(QuorizerLogName, &info) == 0)
                rememberContent(loaded, info, content.size(), content.right(FingerprintSize));
            else
                forget(loaded);
        }
        return;
    }
    QByteArray last;
    qint64 written = 0;
    auto write = [&](const char* data, qint64 size) {
        if (size <= 0)
            return;
        if (!file.write(data, size)) {
            const int code = errno;
            file.cancel();
            LogFile::raise(name, code);
        }
        written += size;
        last = QByteArray(data + std::max<qint64>(size - FingerprintSize, 0), std::min(size, FingerprintSize))
                   .prepend(last)
                   .right(FingerprintSize);
    };
    fill(write);
    if (!file.commit())
        LogFile::raise(name, errno);
    if (name == logName()) {
        // The size written, not the size seen: a writer that opened the new file may have added to it.
        struct stat info;
        if (::stat(QuorizerLogName, &info) == 0)
            rememberContent(loaded, info, written, last);
        else
            forget(loaded);
    }
}

// Where the damaged lines go among the listed records: each after the record that came before it in the
// file, or the nearest earlier one still listed (one deleted takes its damaged lines' place with it),
// and before every record when there is none.
class DamagedPlaces {
public:
    DamagedPlaces(const ConnectionLog& log, const std::vector<DamagedLine>& damaged) {
        if (damaged.empty())
            return;
        const int n = log.RecordCount();
        std::vector<qint64> listed;
        listed.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            listed.push_back(log.GetRecord(i)->SequenceNumber);
        std::sort(listed.begin(), listed.end());
        for (const DamagedLine& line : damaged) {
            const auto next = std::upper_bound(listed.begin(), listed.end(), line.after);
            if (next == listed.begin())
                m_first.push_back(&line);
            else
                m_after[*std::prev(next)].push_back(&line);
        }
    }

    bool any() const { return !m_first.empty() || !m_after.isEmpty(); }
    void appendFirst(QByteArray& out) const { append(out, m_first); }
    void appendAfter(QByteArray& out, qint64 sequence) const {
        const auto found = m_after.constFind(sequence);
        if (found != m_after.constEnd())
            append(out, found.value());
    }

private:
    static void append(QByteArray& out, const std::vector<const DamagedLine*>& lines) {
        for (const DamagedLine* line : lines)
            out += line->bytes;
    }

    std::vector<const DamagedLine*> m_first;
    QHash<qint64, std::vector<const DamagedLine*>> m_after;
};

} // namespace

void ConnectionLog::RewriteLog(const QString& fileName) {
    if (fileName != logName()) {
        EmptyLogFile(fileName);
        return;
    }
    const HeldLog held(true);
    const QByteArray gained = gainedSinceLoad(m_loaded);
    const DamagedPlaces damaged(*this, m_loaded.damaged);
    replaceFile(m_loaded, fileName, [&](auto&& write) {
        constexpr qsizetype Batch = 1 << 20;
        const char separator = LocaleFormat::decimalSeparatorByte();
        QByteArray text;
        text.reserve(Batch + 4096);
        const bool anyDamaged = damaged.any();
        damaged.appendFirst(text);
        const int n = RecordCount();
        TConnectLog* const* items = m_items.data() + m_front;
        for (int i = 0; i < n; ++i) {
            if (i + ReadAhead < n)
                __builtin_prefetch(items[i + ReadAhead]);
            const TConnectLog* record = items[i];
            record->AppendLogLine(text, separator);
            if (anyDamaged)
                damaged.appendAfter(text, record->SequenceNumber);
            if (text.size() >= Batch) {
                write(text.constData(), text.size());
                text.resize(0);
            }
        }
        write(text.constData(), text.size());
        write(gained.constData(), gained.size());
    });
}

void ConnectionLog::SaveAndRelease(const QString& fileName) {
    if (fileName.isEmpty())
        return;
    // Released whatever happens: a list left behind would be loaded twice by the next window.
    struct Release {
        ConnectionLog& log;
        ~Release() { log.ReleaseAll(); }
    } release{*this};
    if (RecordCount() > 0) {
        RewriteLog(fileName);
        return;
    }
    if (fileName != logName()) {
        if (LogFile::exists(fileName))
            EmptyLogFile(fileName);
        return;
    }
    const HeldLog held(false);
    if (!held.exists())
        return;
    QByteArray kept;
    DamagedPlaces(*this, m_loaded.damaged).appendFirst(kept);
    kept += gainedSinceLoad(m_loaded);
    if (!kept.isEmpty())
        replaceFile(m_loaded, fileName, [&](auto&& write) { write(kept.constData(), kept.size()); });
    else
        truncateHeld(fileName);
}

bool ConnectionLog::DeleteLogFile() {
    // A writer waiting on the removed file finds it gone and starts a new one.
    const HeldLog held(false);
    const bool existed = held.exists();
    if (existed && ::unlink(QuorizerLogName) != 0 && errno != ENOENT)
        LogFile::raise(logName(), errno);
    forget(m_loaded);
    m_loaded.known = true;
    return existed;
}

bool EmptyLogFile(const QString& fileName) {
    const bool existed = LogFile::exists(fileName);
    // Cut under the lock, not by O_TRUNC at the open: a line being appended is either kept whole
    // before the cut or written after it.
    truncateAndClose(LogFile::openLocked(fileName, O_WRONLY | O_CREAT), fileName);
    return existed;
}
