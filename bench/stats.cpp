/*
 * Sorts its own copy of the samples once, then reads the median and both percentiles from it by
 * position.
 */
#include "stats.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {

double NearestRank(const std::vector<double>& sorted, double fraction) {
    // Of 12 values, fraction 0.1 gives ceil(1.2) = 2 and 0.9 gives ceil(10.8) = 11.
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    // Ranks count from 1, hence the less one. `sorted` must not be empty: the clamp would have its
    // upper bound below its lower.
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

Spread Summarize(std::vector<double> values) {
    Spread s;
    s.count = values.size();
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.p10 = NearestRank(values, 0.1);
    s.p90 = NearestRank(values, 0.9);
    return s;
}

}  // namespace bench
