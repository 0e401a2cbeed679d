// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/LogClass.h"

// The line quorizer-log-writer appends for `tag` as its `index`-th; the tests build the same to compare
// bytes.
inline TLogClass writerRecord(const QByteArray& tag, int index) {
    TLogClass r;
    r.DateTime = 45000.25;
    r.Seconds = index;
    r.Service = "Direct Connection";
    r.Speed = 56000;
    r.SitePercent = 85;
    r.SiteId = tag;
    r.GroupName = "Default Group                 ";
    r.GroupPercent = 80;
    r.TweakLevel = -3;
    return r;
}
