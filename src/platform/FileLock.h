// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Advisory locks (flock) for a file that several processes write: the window, quorizer-run and the
// report all take the same lock on the connection log. A lock belongs to the open file, so a file that
// was renamed over or removed while a writer waited is no longer the one under the name: stillNamed
// tells the writer to open the name again.

#include <QByteArray>
#include <QtGlobal>

namespace FileLock {

enum class Kind { Shared, Exclusive };

enum class Outcome {
    Locked,
    // Another holder kept the lock past the deadline.
    TimedOut,
    // The file system has no locks (errno says why); the caller goes on without one.
    Unsupported,
};

// How long a writer waits for the lock before it gives up: 10 s.
qint64 waitLimitMs();
// A shorter (or longer) wait for tests; a negative value restores 10 s.
void setWaitLimitForTest(qint64 ms);
// Clock::monotonicMs() at which a wait that starts now ends.
qint64 deadlineFromNow();

// Takes the lock of the open file, waiting until the deadline (a Clock::monotonicMs() reading).
Outcome lock(int fd, Kind kind, qint64 deadlineMs);

// Whether the open file is the one the name leads to now.
bool stillNamed(int fd, const QByteArray& name);

} // namespace FileLock
