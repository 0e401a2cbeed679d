// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The local clock as the program reads it. Tests replace "now" so that a download can last 7.9 s
// without waiting; the monotonic reading is never replaced.

#include <QDateTime>
#include <QtGlobal>

namespace Clock {

// The local date and time to the millisecond (a fixed time or the real clock plus an offset in tests).
QDateTime now();

// Milliseconds of a monotonic clock with an arbitrary origin, for measuring elapsed time.
qint64 monotonicMs();

// From now on now() returns this time (converted to local time, milliseconds kept) until changed.
void setNowForTest(const QDateTime& fixed);
// Moves a fixed time on (or, without one, the offset) by ms milliseconds; negative moves back.
void advanceForTest(qint64 ms);
// now() reads the real clock shifted by ms milliseconds.
void setOffsetForTest(qint64 ms);
// Back to the real clock.
void resetForTest();

} // namespace Clock
