// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Clock.h"

#include <QElapsedTimer>

#include <optional>

namespace {

// Gives the time from a fixed instant if one is set, else from the real clock plus an offset;
// elapsed time comes from a separate timer that the test setters do not touch.
std::optional<QDateTime> fixedNow;
qint64 offsetMs = 0;

} // namespace

namespace Clock {

QDateTime now() {
    if (fixedNow)
        return *fixedNow;
    QDateTime real = QDateTime::currentDateTime();
    return offsetMs == 0 ? real : real.addMSecs(offsetMs);
}

qint64 monotonicMs() {
    // Started by the first call, so readings count from there.
    static const QElapsedTimer origin = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return origin.elapsed();
}

void setNowForTest(const QDateTime& fixed) {
    fixedNow = fixed.toLocalTime();
}

void advanceForTest(qint64 ms) {
    if (fixedNow)
        fixedNow = fixedNow->addMSecs(ms);
    else
        offsetMs += ms;
}

void setOffsetForTest(qint64 ms) {
    // A fixed time left in place would hide the offset from now().
    fixedNow.reset();
    offsetMs = ms;
}

void resetForTest() {
    fixedNow.reset();
    offsetMs = 0;
}

} // namespace Clock
