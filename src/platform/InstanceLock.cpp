// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceLock.h"

#include "platform/WindowLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char LockName[] = "quorizer.lock";

// A folder may hold the lock only when it is ours alone: a folder that others can write to would let
// them plant or remove the lock.
bool privateFolder(const QString& folder) {
    struct stat info {};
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
    mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!privateFolder(folder)) {
        return {};
    }
    return folder + u'/' + QLatin1String(LockName);
}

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
    m_file.reset();
}

namespace SingleInstance {

namespace {

std::unique_ptr<InstanceLock>& claimed() {
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

} // namespace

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

} // namespace SingleInstance
