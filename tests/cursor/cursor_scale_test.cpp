// The arrow at the size of the user's cursors: the classic 32 x 32 up to 32, whole-pixel
// replication above it, at most 256, the hot spot on the first pixel of its source pixel.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cursor_scale.h"
#include "cursorart.h"
#include "cursors.h"
#include "named_cases.h"

namespace {

using cursorart::Art;
using named_cases::PrintTo;

// Every pixel differs from its neighbours, and all four kinds are there.
Art Checked(int hotX, int hotY) {
    Art art = fixtures::Pattern(1);
    art.hotX = hotX;
    art.hotY = hotY;
    return art;
}

struct SizeCase {
    const char* name;
    int cursorSize;
    int side;  // of the arrow shown
    int hotX, hotY;  // where the source's 3 5 lands
};

class ArrowAtSize : public testing::TestWithParam<SizeCase> {};

// Each destination pixel holds its source pixel floor(x * 32 / side) exactly, whatever its kind.
TEST_P(ArrowAtSize, ReplicatesWholePixelsAndItsHotSpot) {
    const SizeCase& c = GetParam();
    const Art source = Checked(3, 5);
    const Art scaled = cursor::ScaleArrow(source, c.cursorSize);
    EXPECT_EQ(cursor::ArrowSide(c.cursorSize), c.side);
    ASSERT_EQ(scaled.width(), c.side);
    ASSERT_EQ(scaled.height(), c.side);
    EXPECT_EQ(scaled.hotX, c.hotX);
    EXPECT_EQ(scaled.hotY, c.hotY);
    for (int y = 0; y < c.side; ++y)
        for (int x = 0; x < c.side; ++x)
            ASSERT_EQ(scaled.rows[y][x], source.rows[y * 32 / c.side][x * 32 / c.side])
                << "at " << x << " " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowAtSize,
    testing::Values(SizeCase{"Negative", -4, 32, 3, 5}, SizeCase{"Zero", 0, 32, 3, 5},
                    SizeCase{"Small16", 16, 32, 3, 5}, SizeCase{"Classic24", 24, 32, 3, 5},
                    SizeCase{"Classic32", 32, 32, 3, 5}, SizeCase{"OneMore33", 33, 33, 4, 6},
                    SizeCase{"Size48", 48, 48, 5, 8}, SizeCase{"Double64", 64, 64, 6, 10},
                    SizeCase{"Size96", 96, 96, 9, 15}, SizeCase{"Largest256", 256, 256, 24, 40},
                    SizeCase{"Above257", 257, 256, 24, 40},
                    SizeCase{"FarAbove", 100000, 256, 24, 40}),
    named_cases::ByName());

TEST(ArrowAtSize, AtTheClassicSizeIsTheArrowItself) {
    for (int size : {-1, 0, 1, 24, 31, 32}) {
        const Art source = fixtures::Pattern(3);
        EXPECT_EQ(cursor::ScaleArrow(source, size), source) << "size " << size;
    }
}

TEST(ArrowAtSize, DoubledMakesEachPixelTwoByTwo) {
    const Art source = Checked(7, 11);
    const Art scaled = cursor::ScaleArrow(source, 64);
    EXPECT_EQ(scaled.hotX, 14);
    EXPECT_EQ(scaled.hotY, 22);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            for (int dy : {0, 1})
                for (int dx : {0, 1})
                    ASSERT_EQ(scaled.rows[2 * y + dy][2 * x + dx], source.rows[y][x])
                        << "source " << x << " " << y;
}

// At 48 = 1.5 x 32, even source columns and rows are shown twice, odd ones once, so that no
// kind of pixel is lost or blended.
TEST(ArrowAtSize, AtOneAndAHalfRepeatsEveryOtherPixel) {
    const Art source = Checked(0, 0);
    Art expected;
    for (int y = 0; y < 32; ++y) {
        std::string row;
        for (int x = 0; x < 32; ++x) row.append(x % 2 == 0 ? 2 : 1, source.rows[y][x]);
        for (int copy = 0; copy < (y % 2 == 0 ? 2 : 1); ++copy) expected.rows.push_back(row);
    }
    EXPECT_EQ(cursor::ScaleArrow(source, 48), expected);
    std::map<char, int> kinds;
    for (const std::string& row : expected.rows)
        for (char pixel : row) ++kinds[pixel];
    for (char kind : {'#', 'O', '.', '~'}) EXPECT_GT(kinds[kind], 0) << "no " << kind << " left";
}

struct HotCase {
    const char* name;
    int hot, cursorSize, scaled;
};

class ScaledHotSpot : public testing::TestWithParam<HotCase> {};

TEST_P(ScaledHotSpot, IsTheFirstPixelOfItsSourcePixel) {
    const HotCase& c = GetParam();
    const Art scaled = cursor::ScaleArrow(Checked(c.hot, 31 - c.hot), c.cursorSize);
    EXPECT_EQ(scaled.hotX, c.scaled);
    EXPECT_EQ(scaled.hotY, cursor::ScaleArrow(Checked(31 - c.hot, c.hot), c.cursorSize).hotX);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledHotSpot,
    testing::Values(HotCase{"Left48", 0, 48, 0}, HotCase{"Right48", 31, 48, 47},
                    HotCase{"Left64", 0, 64, 0}, HotCase{"Right64", 31, 64, 62},
                    HotCase{"Right33", 31, 33, 32}, HotCase{"Right256", 31, 256, 248},
                    HotCase{"Right32", 31, 32, 31}, HotCase{"OutsideTakenAtTheEdge", 40, 64, 62}),
    named_cases::ByName());

// For every hot spot and every size: the spot's pixel comes from the source's hot spot, and the
// pixel before it from the one before.
TEST(ScaledHotSpot, StaysOnTheSamePixelOfTheShapeAtEverySize) {
    for (int side = 33; side <= 256; ++side) {
        for (int hot = 0; hot < 32; ++hot) {
            const Art scaled = cursor::ScaleArrow(Checked(hot, hot), side);
            ASSERT_EQ(scaled.hotX * 32 / side, hot) << "size " << side << " hot spot " << hot;
            if (scaled.hotX > 0) {
                ASSERT_EQ((scaled.hotX - 1) * 32 / side, hot - 1)
                    << "size " << side << " hot spot " << hot;
            }
            ASSERT_EQ(scaled.hotY, scaled.hotX);
        }
    }
}

TEST(ArrowShapeAtSize, IsTheScaledArtAsShapeData) {
    const Art source = fixtures::Pattern(2);
    const std::vector<std::uint8_t> shape = cursorart::ToShape(source);
    EXPECT_EQ(cursor::ScaleArrowShape(shape, 32), shape);
    EXPECT_EQ(cursor::ScaleArrowShape(shape, 24), shape);
    for (int size : {33, 48, 64, 256, 300}) {
        const std::vector<std::uint8_t> scaled = cursor::ScaleArrowShape(shape, size);
        EXPECT_EQ(scaled, cursorart::ToShape(cursor::ScaleArrow(source, size))) << size;
        EXPECT_EQ(cursorart::FromShape(scaled)->width(), cursor::ArrowSide(size)) << size;
    }
}

TEST(ArrowShapeAtSize, RefusesShapeDataItCannotRead) {
    std::vector<std::uint8_t> shape = cursorart::ToShape(fixtures::Pattern(1));
    EXPECT_TRUE(cursor::ScaleArrowShape(std::span(shape).first(8), 64).empty());
    shape.resize(shape.size() - 1);
    EXPECT_TRUE(cursor::ScaleArrowShape(shape, 64).empty());
    EXPECT_TRUE(cursor::ScaleArrowShape(shape, 32).empty());
}

}  // namespace
