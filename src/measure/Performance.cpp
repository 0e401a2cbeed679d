// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/Performance.h"

#include "data/Settings.h"

#include <cmath>
#include <limits>

namespace {

// Truncation toward zero into 32 bits; quotients of 64-bit counts may exceed the range.
qint32 truncated(long double value) {
    if (std::isnan(value))
        return 0;
    constexpr long double low = std::numeric_limits<qint32>::min();
    constexpr long double high = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::trunc(std::fmin(std::fmax(value, low), high)));
}

} // namespace

void TPerformance::StartTiming() {
    BytesRead = 0;
    StartTime = NowDateTime();
}

void TPerformance::AddBytes(qint64 n) {
    BytesRead += n;
}

qint32 TPerformance::PercentDone() {
    // A size below 1 (a damaged sites record) is as unknown as a missing one.
    if (ExpectedSize < 1)
        ExpectedSize = DefaultExpectedSize;
    const long double quotient = static_cast<long double>(BytesRead) / ExpectedSize;
    const long double percent = quotient * 100;
    if (percent > 100)
        return 100;
    return truncated(percent);
}

void TPerformance::StopTiming() {
    EndTime = NowDateTime();
    ConnectSpeed = Settings.ConnectSpeed;
    Calculate();
}

void TPerformance::Calculate() {
    // The default rounding mode sends halves to the even neighbour: 4 / 8 gives 0, 12 / 8 gives 2.
    BytesPerSec = static_cast<qint64>(std::nearbyint(static_cast<long double>(ConnectSpeed) / 8));

    Elapsed = EndTime - StartTime;
    const long double totalMs = std::nearbyint(static_cast<long double>(Elapsed) * MSecsPerDay);
    // Whole days of elapsed time do not count.
    const qint64 t =
        std::isfinite(totalMs) ? static_cast<qint64>(std::fmod(std::fabs(totalMs), MSecsPerDay)) : 0;
    Seconds = qint32(t / 1000 + (t % 1000 > 300 ? 1 : 0));

    const long double nominal = static_cast<long double>(BytesPerSec) * Seconds;
    if (nominal <= 0) {
        SitePercent = 0;
        return;
    }
    const long double quotient = static_cast<long double>(BytesRead) / nominal;
    SitePercent = truncated(quotient * 100);
}
