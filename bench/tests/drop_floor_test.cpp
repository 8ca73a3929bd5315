// The drop's stand-in target changes the probe's arrow on its own server, each change timed, in
// turn of the two kinds; one that cannot start says so.
#include <gtest/gtest.h>

#include <string>

#include "drop_floor.h"

namespace {

TEST(DropFloor, EachChangeBecomesTheArrowAndIsTimed) {
    bench::DropFloor floor(MOXEL_FLOOR_DROP);
    ASSERT_TRUE(floor.ok()) << floor.error();
    std::string why;
    // Each change is of the other colour, so that each is seen; with one cursor and with five.
    for (int cursors : {1, 5, 5, 1}) {
        const auto ms = floor.timeChange(cursors, why);
        ASSERT_TRUE(ms) << cursors << " cursors: " << why;
        EXPECT_GT(*ms, 0.0);
        EXPECT_LT(*ms, 5000.0);
    }
}

TEST(DropFloor, OnlyCountedRunsAreKept) {
    bench::DropFloor floor(MOXEL_FLOOR_DROP);
    ASSERT_TRUE(floor.ok()) << floor.error();
    std::string why;
    ASSERT_TRUE(floor.runOnce(false, why)) << why;
    ASSERT_TRUE(floor.runOnce(true, why)) << why;
    ASSERT_TRUE(floor.runOnce(true, why)) << why;
    bench::Spread one, five;
    floor.summarize(one, five);
    EXPECT_EQ(one.count, 2u);
    EXPECT_EQ(five.count, 2u);
    EXPECT_GT(one.p10, 0.0);
    EXPECT_GT(five.p10, 0.0);
}

TEST(DropFloor, AStandInThatCannotStartSaysSo) {
    bench::DropFloor floor("/nonexistent/floor-drop");
    EXPECT_FALSE(floor.ok());
    EXPECT_NE(floor.error().find("no window \"floor-drop\" mapped"), std::string::npos)
        << floor.error();
}

}  // namespace
