// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A ratio against a peer from interleaved pairs (ours, then theirs, round after round), so that a
// machine that slows for a moment slows both sides of a pair: the median of the pairs' ratios with their
// spread, printed as "NAME: 0.93 x (0.82–1.16, 5 pairs)".

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Bench {

inline constexpr int MinPairs = 5;

class PairedRatio {
public:
    // One pair's ratio, e.g. their seconds over ours.
    void add(double ratio) { m_ratios.push_back(ratio); }
    int pairs() const { return static_cast<int>(m_ratios.size()); }

    // Prints the line; with fewer than MinPairs pairs says so on stderr and returns false.
    bool print(const char* name) const {
        if (pairs() < MinPairs) {
            std::fprintf(stderr, "%s: %d pairs, fewer than %d; no figure\n", name, pairs(), MinPairs);
            return false;
        }
        std::vector<double> sorted = m_ratios;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        std::printf("%s: %.2f x (%.2f\u2013%.2f, %d pairs)\n", name, median, sorted.front(), sorted.back(),
                    pairs());
        return true;
    }

private:
    std::vector<double> m_ratios;
};

} // namespace Bench
