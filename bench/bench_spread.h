// bench/bench_spread.h — how a benchmark states a figure it takes several times (over rounds, or
// over placements of its blocks): the median and the quartiles, so that neither one lucky nor
// one unlucky round sets a verdict. A check fails only when its lower quartile lies beyond the
// bound: of five rounds the second smallest, so when four or five of them lie beyond it; of
// seven, the mean of the second and third smallest, so when six or seven lie beyond it, and when
// five do only if that mean lies beyond it too; of nine placements the third smallest, so when
// seven or more lie beyond it.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

struct Spread {
    double lower = 0.0, median = 0.0, upper = 0.0;  // the quartiles and the median
};

// The value at `position` (0 to size - 1; between two entries, in proportion) of sorted `v`.
inline double ValueAt(const std::vector<double>& sorted, double position) {
    const size_t below = static_cast<size_t>(position);
    if (below + 1 >= sorted.size()) return sorted.back();
    const double share = position - static_cast<double>(below);
    return sorted[below] + share * (sorted[below + 1] - sorted[below]);
}

// Of nothing there is no figure: NaN throughout, which no check written as !(figure <= bound)
// lets pass.
inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {std::nan(""), std::nan(""), std::nan("")};
    std::sort(v.begin(), v.end());
    const double last = static_cast<double>(v.size() - 1);
    return {ValueAt(v, last / 4.0), ValueAt(v, last / 2.0), ValueAt(v, 3.0 * last / 4.0)};
}

inline double Median(std::vector<double> v) { return SpreadOf(std::move(v)).median; }
