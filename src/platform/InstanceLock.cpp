// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceLock.h"

#include "platform/WindowLookup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Keeps one running instance per user with a lock file, and lets a later start ask the first one
// to restore itself over a Unix socket in the same folder. AnotherInstanceRuns tries the lock and
// then looks for a window; when neither shows another instance, a lock it obtained is parked in a
// function static. RestoreRequests listens on the socket, reads one line per client, answers "ok"
// and emits a signal, while AskToRestore is the blocking client side of that exchange. The lock
// must be held before a RestoreRequests is built, because its constructor removes whatever socket
// file it finds.
constexpr char LockName[] = "quorizer.lock";
constexpr char SocketName[] = "quorizer.socket";
// "restore", a blank, the token, a line feed. Longer requests are refused.
constexpr char RestoreWord[] = "restore";
constexpr qsizetype MaxRequest = 4096;
// A client that does not finish its request within this time is dropped.
constexpr int ClientTimeoutMs = 5000;

// False for an empty path or one that does not fit. Linux gives sun_path 108 bytes, so 107 is the
// longest accepted; the cleared structure then supplies the terminating zero.
bool fillAddress(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

// Waits until fd is ready for events or the deadline has passed.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The remaining time is computed anew on each round, so a signal that interrupts poll does
        // not extend the wait.
        const int n = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

// A folder may hold the lock only when it is ours alone: a folder that others can write to would let
// them plant or remove the lock.
bool privateFolder(const QString& folder) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test below.
    // Mode 0755 passes there, 0775 does not.
    if (lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

InstanceLock::InstanceLock(const QString& path)
    : m_path(path) {}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::DefaultPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && privateFolder(runtime)) {
        return runtime + u'/' + QLatin1String(LockName);
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/quorizer-%1").arg(getuid());
    // The result is not needed: an existing folder makes mkdir fail, and the check below decides
    // in either case whether the folder may be used.
    mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!privateFolder(folder)) {
        return {};
    }
    return folder + u'/' + QLatin1String(LockName);
}

// False has two meanings, told apart by m_lockedByAnother: another holder has the lock, or the
// lock could not be made at all, as with an empty path.
bool InstanceLock::tryLock() {
    m_lockedByAnother = false;
    if (isLocked()) {
        return true;
    }
    if (m_path.isEmpty()) {
        return false;
    }
    auto file = std::make_unique<QLockFile>(m_path);
    // An instance may run for weeks: its lock must never go stale by age, only when its process is gone.
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
        m_file = std::move(file);
        return true;
    }
    m_lockedByAnother = file->error() == QLockFile::LockFailedError;
    return false;
}

bool InstanceLock::isLocked() const {
    return m_file && m_file->isLocked();
}

void InstanceLock::unlock() {
    // Destroying the QLockFile releases the lock and removes its file.
    m_file.reset();
}

namespace SingleInstance {

namespace {

std::unique_ptr<InstanceLock>& claimed() {
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

} // namespace

// A window counts even when the lock was obtained; the local lock is then released on return
// instead of being kept. A lock that fails for a reason other than a holder does not by itself
// count as another instance.
bool AnotherInstanceRuns(const QString& caption) {
    auto lock = std::make_unique<InstanceLock>();
    const bool locked = lock->tryLock();
    if (!locked && lock->lockedByAnother()) {
        return true;
    }
    if (WindowLookup::TopLevelWindowExists(caption)) {
        return true;
    }
    if (locked) {
        claimed() = std::move(lock);
    }
    return false;
}

void ReleaseForTesting() {
    claimed().reset();
}

QString SocketPath(const QString& lockPath) {
    if (lockPath.isEmpty()) {
        return {};
    }
    const QString path = QFileInfo(lockPath).absolutePath() + u'/' + QLatin1String(SocketName);
    sockaddr_un address;
    return fillAddress(path, address) ? path : QString();
}

// One deadline covers connecting, sending and waiting for the answer together, not each step.
bool AskToRestore(const QByteArray& token, const QString& socketPath, int timeoutMs) {
    sockaddr_un address;
    // A token holds no blanks or line breaks; one that does is not passed on.
    const bool plain = token.size() < MaxRequest / 2 &&
                       std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c != 0x7f; });
    if (!fillAddress(socketPath, address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    bool done = false;
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result != 0 && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, deadline)) {
        // Writable only means that the connection attempt has ended; SO_ERROR tells whether it
        // succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        result = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
    }
    if (result == 0) {
        QByteArray request = QByteArray(RestoreWord);
        // An unsuitable token is left out, but the request is still sent. The longest one passed
        // on has 2047 bytes, which makes a request of 8 + 2047 + 1 = 2056 bytes, well within
        // MaxRequest.
        if (plain && !token.isEmpty()) {
            request += ' ' + token;
        }
        request += '\n';
        qsizetype sent = 0;
        while (sent < request.size() && waitFor(fd, POLLOUT, deadline)) {
            // MSG_NOSIGNAL turns a connection closed by the other side into an error return;
            // otherwise SIGPIPE would end the process.
            const ssize_t n =
                ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno != EINTR && errno != EAGAIN) {
                break;
            }
            sent += std::max<ssize_t>(n, 0);
        }
        // The running instance answers once it has taken the request.
        char answer[4] = {};
        if (sent == request.size() && waitFor(fd, POLLIN, deadline)) {
            // At most three bytes are read into the four, so the last zero still ends the string
            // for strcmp.
            done = ::recv(fd, answer, sizeof answer - 1, 0) == 3 && std::strcmp(answer, "ok\n") == 0;
        }
    }
    ::close(fd);
    return done;
}

// One accepted connection. The notifier and timer are children of the RestoreRequests; drop() ends
// all of them together.
struct RestoreRequests::Client {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* timeout = nullptr;
    QByteArray received;
};

RestoreRequests::RestoreRequests(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , m_path(socketPath) {
    sockaddr_un address;
    if (!fillAddress(m_path, address)) {
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return;
    }
    // A socket left by an instance that has died; the caller holds the lock, so no live one owns it.
    ::unlink(address.sun_path);
    // Only this user may connect (the folder is private too).
    const mode_t before = ::umask(0077);
    // The socket file gets its permissions from the umask during bind. That mask is process-wide,
    // so it is put back straight away, whether or not bind succeeded.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(before);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    // Set only once listening works, so the destructor closes and unlinks nothing after a failed
    // start.
    m_fd = fd;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RestoreRequests::accept);
}

RestoreRequests::~RestoreRequests() {
    while (!m_clients.empty()) {
        drop(m_clients.back().get());
    }
    if (m_fd >= 0) {
        // The notifier goes before its descriptor is closed, so it never watches a closed one.
        delete m_notifier;
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

void RestoreRequests::accept() {
    // One activation may stand for several waiting connections; the non-blocking accept4 fails
    // once the queue is empty.
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        // The kernel reports the user at the other end; a connection from a different user is
        // closed unread.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        Client* c = client.get();
        c->fd = fd;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(c->notifier, &QSocketNotifier::activated, this, [this, c] { readFrom(c); });
        c->timeout = new QTimer(this);
        c->timeout->setSingleShot(true);
        connect(c->timeout, &QTimer::timeout, this, [this, c] { drop(c); });
        // Started once and not restarted by arriving data, so a client sending byte by byte gets
        // no extra time.
        c->timeout->start(ClientTimeoutMs);
        m_clients.push_back(std::move(client));
    }
}

void RestoreRequests::readFrom(Client* client) {
    char bytes[512];
    bool closed = false;
    for (;;) {
        const ssize_t n = ::recv(client->fd, bytes, sizeof bytes, 0);
        if (n > 0) {
            client->received.append(bytes, n);
            // Exactly 4096 bytes are still accepted, 4097 are not.
            if (client->received.size() > MaxRequest) {
                drop(client);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN only means nothing more for now; the partial line stays in received until the
        // next activation.
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    // A complete line is handled even if the client has already closed its end. Bytes after the
    // first line feed are ignored.
    const qsizetype end = client->received.indexOf('\n');
    if (end < 0) {
        // Closed before a whole line came.
        if (closed) {
            drop(client);
        }
        return;
    }
    const QByteArray line = client->received.left(end);
    const QByteArray word = QByteArray(RestoreWord);
    QByteArray token;
    bool valid = line == word;
    // "restore abc" gives the token "abc", taken from offset 8. "restore" alone is valid with an
    // empty token, while "restore " with nothing after the blank is refused.
    if (!valid && line.startsWith(word + ' ')) {
        token = line.mid(word.size() + 1);
        valid = !token.isEmpty() && !token.contains(' ');
    }
    if (valid) {
        ::send(client->fd, "ok\n", 3, MSG_NOSIGNAL);
    }
    // The answer must go out before this, since drop() closes the descriptor and frees the client.
    // The signal comes last, when its handler can no longer meet a half-finished client; token is
    // a local copy and survives.
    drop(client);
    if (valid) {
        emit restoreAsked(token);
    }
}

void RestoreRequests::drop(Client* client) {
    const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                 [client](const std::unique_ptr<Client>& c) { return c.get() == client; });
    // The pointer is only compared up to here, so one that is no longer in the list is harmless.
    if (it == m_clients.end()) {
        return;
    }
    // Possibly called from the notifier's or the timer's own signal: they go once it has returned.
    client->notifier->setEnabled(false);
    client->notifier->deleteLater();
    client->timeout->stop();
    client->timeout->deleteLater();
    ::close(client->fd);
    // Frees the Client, so callers must not touch the pointer afterwards.
    m_clients.erase(it);
}

} // namespace SingleInstance
