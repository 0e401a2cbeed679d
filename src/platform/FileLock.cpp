// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLock.h"

#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

namespace FileLock {

namespace {

constexpr qint64 DefaultWaitMs = 10'000;
std::atomic<qint64> waitLimit{DefaultWaitMs};

void pause(int attempt, qint64 leftMs) {
    // A writer holds the lock for a few system calls: yield at first, then sleep a little longer each
    // time, never past the deadline.
    if (attempt < 4) {
        sched_yield();
        return;
    }
    const qint64 micros =
        std::min<qint64>(qint64(20) << std::min(attempt - 4, 7), std::max<qint64>(leftMs, 1) * 1000);
    const timespec delay{time_t(micros / 1'000'000), long(micros % 1'000'000) * 1000};
    nanosleep(&delay, nullptr);
}

} // namespace

qint64 waitLimitMs() {
    return waitLimit.load();
}

void setWaitLimitForTest(qint64 ms) {
    waitLimit.store(ms < 0 ? DefaultWaitMs : ms);
}

qint64 deadlineFromNow() {
    return Clock::monotonicMs() + waitLimitMs();
}

// flock(2) has no timed wait: a holder is asked again and again, which costs little since each
// writer holds the lock only for its own few system calls.
Outcome lock(int fd, Kind kind, qint64 deadlineMs) {
    const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, operation) == 0)
            return Outcome::Locked;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return Outcome::Unsupported;
        const qint64 left = deadlineMs - Clock::monotonicMs();
        if (left <= 0)
            return Outcome::TimedOut;
        pause(attempt, left);
    }
}

bool stillNamed(int fd, const QByteArray& name) {
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::stat(name.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace FileLock
