#pragma once

// The measurement of one site's download within a run: bytes received, how long they took and what
// share of the connection's nominal speed that is.

#include "data/DateTime.h"

#include <QtGlobal>

inline constexpr qint32 DefaultExpectedSize = 36864;

class TPerformance {
public:
    virtual ~TPerformance() = default;

    // BytesRead := 0, StartTime := now.
    void StartTiming();
    void AddBytes(qint64 n);
    // Progress of this download in percent, at most 100; an ExpectedSize of 0 becomes DefaultExpectedSize.
    qint32 PercentDone();
    // EndTime := now, ConnectSpeed := Settings.ConnectSpeed, then Calculate().
    void StopTiming();
    // Sets Elapsed, Seconds, BytesPerSec and SitePercent from the fields above them.
    void Calculate();
    qint32 GetSitePercent() const { return SitePercent; }

    qint32 ExpectedSize = 0;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    qint32 ConnectSpeed = 0;
    // 64 bits: test files above 2 GiB must not wrap the count.
    qint64 BytesRead = 0;
    TDateTime Elapsed = 0;
    qint32 Seconds = 0;
    qint32 BytesPerSec = 0;
    qint32 SitePercent = 0;
    qint32 GroupPercent = 0;
};
