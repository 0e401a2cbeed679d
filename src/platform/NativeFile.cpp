// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NativeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QUtf8StringView>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NativeFile {

namespace {

// Turns file names into bytes and back, and runs POSIX file calls on those bytes. Names going to
// the system pass through encodeName and names coming from it through decodeName, so the two must
// agree on the escape range below. SaveFile keeps its state in m_fd and m_temporary: open()
// creates the temporary file, write() appends to it, commit() moves it into place, and cancel(),
// which the destructor also runs, drops whatever is left.
constexpr char16_t EscapeBase = 0xDC00;

bool isEscape(char16_t c) {
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF;
}

// The length of the valid UTF-8 sequence at p, or 0 when none starts there.
int sequenceLength(const unsigned char* p, qsizetype left) {
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int length;
    char32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes, which rejects overlong
    // forms. Surrogates are rejected too: ED B2 80 would give U+DC80, which encodeName would turn
    // into the single byte 0x80, so its three bytes are escaped one by one.
    const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool statOf(const QString& name, struct stat& info) {
    return ::stat(encodeName(name).constData(), &info) == 0;
}

} // namespace

QByteArray encodeName(const QString& name) {
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    // Text is converted in whole runs, so both halves of a surrogate pair reach toUtf8 together.
    // For "caf" and U+DCE9, "caf" is flushed first, then 0xDCE9 - 0xDC00 = 0xE9 is added as one
    // byte.
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            bytes += QStringView(name).sliced(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A low surrogate after a high one is half of a pair, not an escaped byte.
        if (isEscape(c) && !(i > 0 && QChar::isHighSurrogate(name[i - 1].unicode()))) {
            flush(i);
            bytes += char(c - EscapeBase);
            runStart = i + 1;
        }
    }
    flush(name.size());
    return bytes;
}

QString decodeName(const QByteArray& bytes) {
    if (QUtf8StringView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const int length = sequenceLength(p + i, size - i);
        if (length == 0) {
            // Only one byte is escaped before trying again: E2 82 41 becomes U+DCE2, U+DC82 and a
            // normal "A".
            name += QChar(char16_t(EscapeBase + p[i]));
            ++i;
        } else {
            name += QString::fromUtf8(reinterpret_cast<const char*>(p + i), length);
            i += length;
        }
    }
    return name;
}

QString currentPath() {
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return decodeName(QByteArray(buffer.constData()));
}

QString executablePath() {
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), size_t(buffer.size()));
    // readlink adds no terminator and cuts a long path silently, so a completely filled buffer
    // counts as a failure.
    if (n <= 0 || n >= buffer.size())
        return QCoreApplication::applicationFilePath();
    buffer.truncate(n);
    return decodeName(buffer);
}

bool exists(const QString& name) {
    struct stat info;
    return statOf(name, info);
}

bool isDir(const QString& name) {
    struct stat info;
    return statOf(name, info) && S_ISDIR(info.st_mode);
}

bool isWritableFolder(const QString& name) {
    return isDir(name) && ::access(encodeName(name).constData(), W_OK) == 0;
}

bool makePath(const QString& folder) {
    const QByteArray path = encodeName(folder);
    for (qsizetype slash = path.indexOf('/', 1); slash >= 0; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = path.left(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST)
        return false;
    // mkdir gives EEXIST for a plain file of that name too, so only this check proves there is a
    // folder.
    return isDir(folder);
}

std::optional<QByteArray> readAll(const QString& name) {
    int fd;
    do
        fd = ::open(encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    QByteArray content;
    struct stat info;
    // The size is only a hint for the allocation; reading goes on until read() returns 0, as files
    // in /proc report size 0.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        content.reserve(qsizetype(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            errno = code;
            return std::nullopt;
        }
        if (n == 0)
            break;
        content.append(chunk, qsizetype(n));
    }
    ::close(fd);
    return content;
}

SaveFile::SaveFile(const QString& name)
    : m_target(encodeName(name)) {}

SaveFile::~SaveFile() {
    cancel();
}

bool SaveFile::open() {
    cancel();
    struct stat info;
    // rename() would replace the link itself, so m_target becomes the resolved path and the
    // temporary file is made in that folder.
    if (::lstat(m_target.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(m_target.constData(), nullptr)) {
            m_target = resolved;
            std::free(resolved);
        }
    }
    // The same folder normally means the same file system, which rename() needs. mkostemp writes
    // the chosen name over the X's.
    QByteArray temporary = m_target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_temporary = temporary;
    // The new file gets the old one's permissions, or those a newly created file would get.
    mode_t mode;
    if (::stat(m_target.constData(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. With 022 the mode is
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0) {
        // Still a file of ours; only its permissions differ.
    }
    return true;
}

bool SaveFile::write(const char* data, qint64 size) {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool SaveFile::commit() {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    int code = 0;
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (::fsync(m_fd) != 0)
        code = errno;
    if (::close(m_fd) != 0 && code == 0)
        code = errno;
    // Given up even when close() failed: the number may soon belong to another file, which
    // cancel() must not close.
    m_fd = -1;
    if (code == 0 && ::rename(m_temporary.constData(), m_target.constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
        errno = code;
        return false;
    }
    m_temporary.clear();
    return true;
}

void SaveFile::cancel() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        // When replace() fails in write(), the destructor comes here before the caller looks at
        // errno, so unlink must not change it.
        const int code = errno;
        ::unlink(m_temporary.constData());
        errno = code;
        m_temporary.clear();
    }
}

bool replace(const QString& name, const QByteArray& content) {
    SaveFile file(name);
    return file.open() && file.write(content) && file.commit();
}

} // namespace NativeFile
