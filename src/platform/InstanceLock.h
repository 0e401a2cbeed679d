// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A per-user lock that marks a running instance of the program. The lock file lies in the user's runtime
// directory ($XDG_RUNTIME_DIR), else in a private per-user folder in the temp directory. A lock left by a
// process that has died is taken over; a live holder's lock never goes stale, however old.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QLockFile;
class QSocketNotifier;

class InstanceLock {
public:
    explicit InstanceLock(const QString& path = DefaultPath());
    ~InstanceLock(); // releases the lock if held
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object holds the lock now (also when it already did).
    bool tryLock();
    bool isLocked() const;
    void unlock();

    // True when the last tryLock failed because a live process holds the lock (not for want of a place).
    bool lockedByAnother() const { return m_lockedByAnother; }

    QString path() const { return m_path; }

    // The lock file for this user; empty when no safe place exists for it.
    static QString DefaultPath();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_file;
    bool m_lockedByAnother = false;
};

namespace SingleInstance {

// The program entry's test. True when another instance runs: on X11 a top-level window titled exactly
// caption exists (hidden ones too, of any program), or the instance lock is held by a live process;
// where windows cannot be listed, the lock alone decides. When it gives false, this process holds the
// instance lock until it ends. Call it once the application object exists, before any window shows.
bool AnotherInstanceRuns(const QString& caption);

// Tests: releases the lock that AnotherInstanceRuns took.
void ReleaseForTesting();

// The socket beside a lock file ("quorizer.socket" in its folder); empty for an empty lock path, or
// when the path would not fit a socket's address.
QString SocketPath(const QString& lockPath);

// A later start's request to the running instance: bring your window forward. token is the desktop's
// activation token of that start (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11), or
// empty; with it the desktop lets the running instance take the focus. True when the running instance
// took the request within timeoutMs.
bool AskToRestore(const QByteArray& token,
                  const QString& socketPath = SocketPath(InstanceLock::DefaultPath()), int timeoutMs = 5000);

// The running instance's end of the socket. Listen only while holding the instance lock: a socket
// left behind by an instance that died is replaced. Requests are taken only from this user's
// processes.
class RestoreRequests : public QObject {
    Q_OBJECT
public:
    explicit RestoreRequests(const QString& socketPath = SocketPath(InstanceLock::DefaultPath()),
                             QObject* parent = nullptr);
    ~RestoreRequests() override; // removes the socket

    bool listening() const { return m_fd >= 0; }

signals:
    void restoreAsked(const QByteArray& token);

private:
    struct Client;

    void accept();
    void readFrom(Client* client);
    void drop(Client* client);

    QString m_path;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<std::unique_ptr<Client>> m_clients;
};

} // namespace SingleInstance
