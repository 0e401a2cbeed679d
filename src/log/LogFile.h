// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File helpers of the connection log: POSIX calls, so that a failure carries the system's error code.

#include <QByteArray>
#include <QString>

namespace LogFile {

// Raises EInOutError for the file with the error code (errno).
[[noreturn]] void raise(const QString& fileName, int code);

// Raises EInOutError "%s is not a regular file" when the name leads to a FIFO, a device or a socket:
// reading one could block for ever or never end. A folder is left to the open, which fails on it.
void refuseIrregular(const QString& fileName);

// open(2) of the file after refuseIrregular, never blocking on what it finds; -1 with errno when the
// open fails.
int open(const QString& fileName, int flags, int mode = 0666);

// open() as above, then the file's lock (FileLock): exclusive for a writer, shared for a reader. A file
// renamed over or removed while this one waited is not under the name any more: the name is opened
// again. -1 with errno when an open fails; EInOutError when another holder keeps the lock past
// FileLock::waitLimitMs(). The lock goes with the descriptor's close.
int openLocked(const QString& fileName, int flags, bool shared = false, int mode = 0666);

// True when the file exists (anything that can be stat'ed under the name).
bool exists(const QString& fileName);

} // namespace LogFile
