// The spread the benchmark reports: median, and the 10th and 90th percentiles by nearest rank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "named_cases.h"
#include "stats.h"

namespace {

using named_cases::PrintTo;

// One set of measurements and the figures expected of it; the name becomes the case's name through
// ByName.
struct SpreadCase {
    std::string name;
    std::vector<double> values;
    double median, p10, p90;
};

class SpreadOf : public testing::TestWithParam<SpreadCase> {};

// The count is checked against the input, so no value may be dropped, duplicates included.
TEST_P(SpreadOf, IsTheMedianAndTheNearestRanks) {
    const SpreadCase& c = GetParam();
    const bench::Spread s = bench::Summarize(c.values);
    EXPECT_EQ(s.count, c.values.size());
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.p10, c.p10);
    EXPECT_DOUBLE_EQ(s.p90, c.p90);
}

// Small counts reach the ends: of three values the ranks are ceil(0.3) = 1 and ceil(2.7) = 3, of
// four ceil(0.4) = 1 and ceil(3.6) = 4. In the last case, of twelve, they are 2 and 11, and the
// 500 sits at rank 12, past both.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpreadOf,
    testing::Values(SpreadCase{"one value is every figure", {4.5}, 4.5, 4.5, 4.5},
                    SpreadCase{"an odd count has its middle value", {3, 1, 2}, 2, 1, 3},
                    SpreadCase{
                        "an even count has the mean of its middle two", {4, 1, 3, 2}, 2.5, 1, 4},
                    // Ranks ceil(1) = 1 and ceil(9) = 9 of ten.
                    SpreadCase{"ten values, unsorted", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 5.5, 1, 9},
                    // Ranks ceil(3.1) = 4 and ceil(27.9) = 28 of 31.
                    SpreadCase{"thirty-one values",
                               [] {
                                   std::vector<double> v;
                                   // Pushed from 31 down to 1, so that the figures come out right
                                   // only after sorting; then each value equals its rank.
                                   for (int i = 31; i >= 1; --i) v.push_back(i);
                                   return v;
                               }(),
                               16, 4, 28},
                    SpreadCase{"an outlier moves neither percentile",
                               {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 500},
                               1,
                               1,
                               1}),
    named_cases::ByName{});

// The figures are plain zeros here, so only the count tells this from a measured zero.
TEST(Spread, OfNothingCountsNothing) {
    const bench::Spread s = bench::Summarize({});
    EXPECT_EQ(s.count, 0u);
    EXPECT_EQ(s.median, 0);
}

}  // namespace
