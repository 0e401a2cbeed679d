// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogFile.h"

#include "platform/Errors.h"
#include "platform/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace LogFile {

// Opens the log through POSIX calls, takes its lock and reports failures. openLocked builds on
// open, which builds on refuseIrregular, so each caller gets the file type checks of the layers
// below. A failed system call in the open functions comes back as -1 with errno, while an
// irregular file or a lock timeout throws, so callers have to expect both.
void raise(const QString& fileName, int code) {
    throw EInOutError(QStringLiteral("%1: %2 (I/O error %3)")
                          .arg(fileName, QString::fromLocal8Bit(std::strerror(code)))
                          .arg(code),
                      code);
}

namespace {

bool irregular(const struct stat& info) {
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

[[noreturn]] void raiseIrregular(const QString& fileName) {
    throw EInOutError(QStringLiteral("%1 is not a regular file").arg(fileName), EINVAL);
}

} // namespace

void refuseIrregular(const QString& fileName) {
    struct stat info;
    // A failed stat passes without complaint, which lets open create a missing file or report the
    // error itself.
    if (::stat(QFile::encodeName(fileName).constData(), &info) == 0 && irregular(info))
        raiseIrregular(fileName);
}

int open(const QString& fileName, int flags, int mode) {
    refuseIrregular(fileName);
    // Non-blocking, so that a FIFO put there meanwhile cannot hold the open.
    int fd;
    do
        fd = ::open(QFile::encodeName(fileName).constData(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        errno = code;
        return -1;
    }
    // The name may have come to mean something else since the first check, so the test is repeated
    // on the descriptor, which cannot change. Only then is the non-blocking flag taken off again.
    if (irregular(info)) {
        ::close(fd);
        raiseIrregular(fileName);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int openLocked(const QString& fileName, int flags, bool shared, int mode) {
    // Set once, outside the loop, so that opening the file again does not extend the total wait.
    const qint64 deadline = FileLock::deadlineFromNow();
    const QByteArray name = QFile::encodeName(fileName);
    for (;;) {
        const int fd = open(fileName, flags, mode);
        if (fd < 0)
            return -1;
        switch (FileLock::lock(fd, shared ? FileLock::Kind::Shared : FileLock::Kind::Exclusive, deadline)) {
        // Leaves only the switch; the name still has to be checked below.
        case FileLock::Outcome::Locked:
            break;
        case FileLock::Outcome::Unsupported:
            // No locks on this file system: as good as it gets there.
            return fd;
        case FileLock::Outcome::TimedOut:
            ::close(fd);
            throw EInOutError(
                QStringLiteral("%1: locked by another program for more than %2 seconds; the log "
                               "was left as it was")
                    .arg(fileName, QString::number(double(FileLock::waitLimitMs()) / 1000.0)),
                ETIMEDOUT);
        }
        // The lock belongs to the opened file, not to its name. If the file was replaced during
        // the wait, a writer would otherwise append to one that no longer has this name.
        if (FileLock::stillNamed(fd, name))
            return fd;
        ::close(fd);
    }
}

bool exists(const QString& fileName) {
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as absent.
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0;
}

} // namespace LogFile
