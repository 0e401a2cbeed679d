// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the loader read of "Quorizer.log", kept by the ConnectionLog for its write-back.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <limits>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace LoadedLogState {

const QString& logName();

// A line of the file that is no whole record (an append cut short, a damaged line), kept byte for byte
// with its line end, so that writing the list back puts it where it stood: after the record that came
// before it in the file (or the nearest earlier one still listed), or first.
struct DamagedLine {
    static constexpr qint64 First = std::numeric_limits<qint64>::min();
    qint64 after; // the sequence number of the record before it, or First
    QByteArray bytes;
};

// What LoadLog read of "Quorizer.log", so that writing the list back keeps the lines a run appended
// meanwhile.
struct LoadedLog {
    bool known = false;   // LoadLog or DeleteLogFile since the last release
    bool existed = false; // the file was there (and is what `size` and `lastBytes` describe)
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    bool endsWithLineEnd = true;
    QByteArray lastBytes;
    std::vector<DamagedLine> damaged;
};
inline constexpr qsizetype FingerprintSize = 64;

void rememberContent(LoadedLog& loaded, const struct stat& info, qint64 size, const QByteArray& lastBytes);
void forget(LoadedLog& loaded);

// After a sort the records lie in memory in another order than in the list: reading ahead keeps
// several cache misses in flight instead of one.
inline constexpr int ReadAhead = 16;

} // namespace LoadedLogState
