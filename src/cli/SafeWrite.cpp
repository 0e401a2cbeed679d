// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SafeWrite.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Cli {

namespace {

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns one descriptor and closes it on leaving scope, so the early returns further down leak
// nothing; -1 stands for none. Copying is deleted because two owners would close the same number
// twice, the second time perhaps hitting a descriptor opened in between.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

// ".name.Xq3v9a": beside the target, hidden from the collector's "*.prom".
QByteArray partialName(const QByteArray& name) {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray partial = '.' + name + '.';
    for (int i = 0; i < 8; ++i) {
        // sizeof counts the closing NUL, so 1 is taken off: bounded(62) gives an index from 0 to
        // 61, one for each letter and digit.
        partial += Letters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof Letters - 1))];
    }
    return partial;
}

// Makes partial in the folder, writes and syncs it and renames it over name. Only system calls, so that
// a forked child may run it. Returns 0 or the errno of the step that failed.
int replaceIn(int folder, const char* name, const char* partial, const char* bytes, size_t size,
              mode_t mode) {
    // O_EXCL makes an existing file or link of this name fail with EEXIST, which replaceFile
    // answers with a new name. The file starts as 0600 and gets its final mode from fchmod, which
    // the umask does not touch.
    const int fd = ::openat(folder, partial, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (::fchmod(fd, mode) != 0) {
        error = errno;
    }
    size_t done = 0;
    while (error == 0 && done < size) {
        // write may take less than it is offered, so done moves on by what was taken and the loop
        // offers the rest. A result of 0 becomes EIO, since trying again could loop without end.
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The bytes are synced before the rename, so that the name does not come to point at a file
    // whose content a crash could still lose. An error up to the rename leaves the target as it
    // was, and the partial file is unlinked below.
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    // A file system may report a late write error at close, so it counts, but not over an earlier
    // error. EINTR is passed over: on Linux the descriptor is released by then.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    if (error == 0 && ::renameat(folder, partial, folder, name) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(folder, partial, 0);
        return error;
    }
    // The rename itself reaches the disk; a file system that cannot sync a folder has done so already.
    if (::fsync(folder) != 0 && errno != EINVAL && errno != EROFS) {
        return errno;
    }
    return 0;
}

struct Walked {
    Fd folder;
    QByteArray name;
};

// Opens the folders of an absolute path from / without following a link; the last part is the name.
bool walk(const QString& path, Walked& walked, QString& error) {
    if (!path.startsWith(u'/')) {
        error = QStringLiteral("%1 is no absolute path").arg(path);
        return false;
    }
    // Empty parts and "." drop out, so "//srv/./a.prom" gives the names srv and a.prom. ".." is
    // refused rather than resolved, because the walk goes down one opened folder at a time.
    const QList<QByteArray> parts = QFile::encodeName(path).split('/');
    QList<QByteArray> names;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == ".") {
            continue;
        }
        if (part == "..") {
            error = QStringLiteral("%1 holds \"..\"").arg(path);
            return false;
        }
        names.append(part);
    }
    if (names.isEmpty()) {
        error = QStringLiteral("%1 names no file").arg(path);
        return false;
    }
    walked.folder.reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (walked.folder.get() < 0) {
        error = reason(errno);
        return false;
    }
    QByteArray reached;
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        reached += '/' + names[i];
        const int next = ::openat(walked.folder.get(), names[i].constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // Saved first because fstatat below may change errno. Linux reports a link opened with
            // O_DIRECTORY and O_NOFOLLOW as ENOTDIR, the same as a plain file in the way, so
            // fstatat tells the two apart for the message.
            const int why = errno;
            struct stat info {};
            if (why == ELOOP ||
                (why == ENOTDIR &&
                 ::fstatat(walked.folder.get(), names[i].constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(info.st_mode))) {
                error = QStringLiteral("the folder %1 on the way is a link, which root does not follow")
                            .arg(QFile::decodeName(reached));
            } else {
                error = QStringLiteral("%1: %2").arg(QFile::decodeName(reached), reason(why));
            }
            return false;
        }
        walked.folder.reset(next);
    }
    walked.name = names.last();
    return true;
}

} // namespace

// Splits the path into the folder to open and the name to replace in it: "a.prom" gives "." and
// a.prom, "/a.prom" gives "/" and a.prom. A path that ends in a slash has no name and fails as
// EISDIR.
bool replaceFile(const QString& path, const QByteArray& bytes, mode_t mode, QString& error) {
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray folderName = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : encoded.left(slash);
    const QByteArray name = slash < 0 ? encoded : encoded.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        error = reason(EISDIR);
        return false;
    }
    Fd folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        error = reason(errno);
        return false;
    }
    // Starting at EEXIST lets the loop make its first attempt. Each attempt draws a new partial
    // name; success, another error or the eighth taken name ends it.
    int result = EEXIST;
    for (int attempt = 0; attempt < 8 && result == EEXIST; ++attempt) {
        result = replaceIn(folder.get(), name.constData(), partialName(name).constData(), bytes.constData(),
                           static_cast<size_t>(bytes.size()), mode);
    }
    if (result != 0) {
        error = reason(result);
        return false;
    }
    return true;
}

bool replaceFileNoFollow(const QString& path, const QByteArray& bytes, mode_t mode, QString& error,
                         QString& note) {
    Walked walked;
    if (!walk(path, walked, error)) {
        return false;
    }
    struct stat folder {};
    if (::fstat(walked.folder.get(), &folder) != 0) {
        error = reason(errno);
        return false;
    }
    struct stat target {};
    if (::fstatat(walked.folder.get(), walked.name.constData(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(target.st_mode)) {
            note = QStringLiteral("%1 was a link: it is replaced by the file, never followed").arg(path);
        } else if (S_ISDIR(target.st_mode)) {
            error = reason(EISDIR);
            return false;
        }
    }
    // Drawn before the fork, because making the name allocates memory, which a forked child should
    // not rely on.
    const QByteArray partial = partialName(walked.name);
    if (::geteuid() != 0 || folder.st_uid == 0) {
        const int result = replaceIn(walked.folder.get(), walked.name.constData(), partial.constData(),
                                     bytes.constData(), static_cast<size_t>(bytes.size()), mode);
        if (result != 0) {
            error = reason(result);
            return false;
        }
        return true;
    }
    // Root in another user's folder: whatever that user placed there is met with that user's rights.
    const uid_t uid = folder.st_uid;
    const gid_t gid = folder.st_gid;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        error = reason(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = reason(errno);
        ::close(channel[0]);
        ::close(channel[1]);
        return false;
    }
    if (child == 0) {
        ::close(channel[0]);
        int result = 0;
        // The groups go first because setuid gives away the right to change them. Going back to
        // uid 0 must then fail; if it works, the file is not touched and EPERM is reported.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            result = errno != 0 ? errno : EPERM;
        } else if (::setuid(0) == 0) {
            result = EPERM; // the rights are not given up for good
        } else {
            result = replaceIn(walked.folder.get(), walked.name.constData(), partial.constData(),
                               bytes.constData(), static_cast<size_t>(bytes.size()), mode);
        }
        [[maybe_unused]] const ssize_t sent = ::write(channel[1], &result, sizeof result);
        ::_exit(0);
    }
    ::close(channel[1]);
    // EIO stands until the child has sent a whole int: if it dies first, read meets the end of the
    // pipe and gives 0. That end comes only because the parent has closed its own copy of the
    // write end above.
    int result = EIO;
    ssize_t got = 0;
    do {
        got = ::read(channel[0], &result, sizeof result);
    } while (got < 0 && errno == EINTR);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof result)) {
        result = EIO;
    }
    if (result != 0) {
        error = reason(result) + QStringLiteral(" (as the folder's owner, uid %1)").arg(uid);
        return false;
    }
    return true;
}

bool removeFileNoFollow(const QString& path, QString& error) {
    Walked walked;
    if (!walk(path, walked, error)) {
        // When the walk fails, the file may simply be gone together with its folder: ENOENT makes
        // that a success, and another outcome keeps walk's error.
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT;
    }
    if (::unlinkat(walked.folder.get(), walked.name.constData(), 0) != 0 && errno != ENOENT) {
        error = reason(errno);
        return false;
    }
    return true;
}

bool readPlainFileNoFollow(const QString& path, qint64 limit, QByteArray& bytes, QString& error) {
    Walked walked;
    if (!walk(path, walked, error)) {
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a writer when a FIFO stands there; fstat then
    // refuses it. The checks are made on the open descriptor, so what is checked is what is read.
    Fd fd(::openat(walked.folder.get(), walked.name.constData(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        error = errno == ELOOP ? QStringLiteral("%1 is a link").arg(path) : reason(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        error = QStringLiteral("%1 is no plain file of its own").arg(path);
        return false;
    }
    if (info.st_size > limit) {
        error = QStringLiteral("%1 holds more than %2 bytes").arg(path).arg(limit);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = reason(errno);
            return false;
        }
        if (n == 0) {
            return true;
        }
        // The size was checked above, but the file may grow while it is read, so the limit is
        // applied again to what has arrived.
        if (bytes.size() + n > limit) {
            error = QStringLiteral("%1 holds more than %2 bytes").arg(path).arg(limit);
            return false;
        }
        bytes.append(buffer, n);
    }
}

QByteArray quorizerSeries(const QByteArray& text, QStringList& refused) {
    // A sample is a quorizer_ name, optional labels in braces, one space, a number and perhaps a
    // timestamp: quorizer_x{site="a"} 1.5 matches, and the same line with two spaces before the
    // number does not.
    static const QRegularExpression sample(QStringLiteral(
        R"(^quorizer_[A-Za-z0-9_:]*(\{([A-Za-z_][A-Za-z0-9_]*="([^"\\\n]|\\[\\"n])*"(,[A-Za-z_][A-Za-z0-9_]*="([^"\\\n]|\\[\\"n])*")*,?)?\})? )"
        R"(([-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][-+]?[0-9]+)?|[-+]?Inf|NaN)( -?[0-9]{1,19})?$)"));
    static const QRegularExpression comment(
        QStringLiteral(R"(^# (HELP quorizer_[A-Za-z0-9_:]*( [^\n]*)?|TYPE quorizer_[A-Za-z0-9_:]* )"
                       R"((gauge|counter|untyped|summary|histogram))$)"));
    QByteArray out;
    int number = 0;
    for (const QByteArray& line : text.split('\n')) {
        ++number;
        if (line.isEmpty()) {
            continue;
        }
        const QString decoded = QString::fromUtf8(line);
        // fromUtf8 replaces invalid bytes, so text that does not encode back to the same bytes was
        // not valid UTF-8 and is refused.
        const bool wellFormed = line.size() <= 4096 && decoded.toUtf8() == line &&
                                (sample.match(decoded).hasMatch() || comment.match(decoded).hasMatch());
        if (wellFormed) {
            out += line + '\n';
        } else {
            refused << QStringLiteral("line %1: %2").arg(number).arg(decoded.left(80));
        }
    }
    return out;
}

} // namespace Cli
