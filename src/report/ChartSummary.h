// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chart in words, for screen readers: how many lines over which dates, and each line's latest and
// average percent.

#include <QString>

class ChartData;

namespace ChartSummary {

// "2 groups from 01/12/2026 to 24/12/2026. Default Group: latest 83 %, average 76 % over 12 runs. ..."
// or, with no records, that there is nothing to chart.
QString Text(const ChartData& data);

} // namespace ChartSummary
