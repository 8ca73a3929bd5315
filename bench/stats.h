// The spread of a set of measurements: median, 10th and 90th percentiles.
#pragma once

#include <cstddef>
#include <vector>

namespace bench {

struct Spread {
    double median = 0, p10 = 0, p90 = 0;
    std::size_t count = 0;
};

// Percentiles by nearest rank: p10 is the value at rank ceil(0.1 n), p90 at ceil(0.9 n). The
// median of an even count is the mean of the middle two. Nothing measured gives count 0.
Spread Summarize(std::vector<double> values);

}  // namespace bench
