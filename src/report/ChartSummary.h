// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chart in words, for screen readers, as it is drawn: the Show, the lines and the span of their runs
// within the range, the average, each line's latest and average value (apart for each connect speed in
// force), the speed changes and the longest gap without runs.

#include <QString>

#include <vector>

class ChartData;

namespace ChartSummary {

// "Performance (%) of 2 groups from 01/12/2026 to 24/12/2026. Default Group: latest 83 %, average
// 76 % over 12 runs. ..." or, with no records, that there is nothing to chart. `hidden` names the shown
// series left out; only runs within [from, to] count.
QString Text(const ChartData& data, double from, double to, const std::vector<bool>& hidden = {});
// The whole drawn span, every line.
QString Text(const ChartData& data);

} // namespace ChartSummary
