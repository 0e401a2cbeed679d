// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The measurement of one site's download within a run: bytes received, how long they took and what
// share of the connection's nominal speed that is.

#include "data/DateTime.h"

#include <QtGlobal>

#include <cmath>

inline constexpr qint32 DefaultExpectedSize = 36864;
// Whole-second timing counts up to 0.7 s too much (t.301 s counts as t + 1 s): that errs by at most
// 0.7 / 12.301, under 6 %, from this many seconds of download on; shorter downloads still get a
// rating, but one that cannot be trusted.
inline constexpr double MinReliableSeconds = 12.0;

class TPerformance {
public:
    virtual ~TPerformance() = default;

    // BytesRead := 0, StartTime := now.
    void StartTiming();
    void AddBytes(qint64 n);
    // Progress of this download in percent, at most 100; an ExpectedSize below 1 becomes DefaultExpectedSize.
    qint32 PercentDone();
    // EndTime := now, ConnectSpeed := Settings.ConnectSpeed, then Calculate().
    void StopTiming();
    // Sets Elapsed, Seconds, BytesPerSec and SitePercent from the fields above them.
    void Calculate();
    qint32 GetSitePercent() const { return SitePercent; }
    // The exact time the download took, in seconds (Elapsed as measured, not rounded).
    double ElapsedSeconds() const {
        return static_cast<double>(Elapsed) * (static_cast<double>(MSecsPerDay) / 1000);
    }
    // The download ended within MinReliableSeconds of its start, in whole milliseconds as the clock
    // gives them (a date-time difference holds 12 s as 11.9999994 s).
    bool TooShortForRating() const {
        return std::llround(std::fabs(ElapsedSeconds()) * 1000) < std::llround(MinReliableSeconds * 1000);
    }

    // The speeds and counts are 64-bit: links of 10 Gbit/s and test files above 2 GiB must not wrap.
    qint64 ExpectedSize = 0;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    qint64 ConnectSpeed = 0;
    qint64 BytesRead = 0;
    TDateTime Elapsed = 0;
    qint32 Seconds = 0;
    qint64 BytesPerSec = 0;
    qint32 SitePercent = 0;
    qint32 GroupPercent = 0;
};
