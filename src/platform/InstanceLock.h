// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A per-user lock that marks a running instance of the program. The lock file lies in the user's runtime
// directory ($XDG_RUNTIME_DIR), else in a private per-user folder in the temp directory. A lock left by a
// process that has died is taken over; a live holder's lock never goes stale, however old.

#include <QString>

#include <memory>

class QLockFile;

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

} // namespace SingleInstance
