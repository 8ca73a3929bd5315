// The cursor file prefix turned into the arrow shape, and the saved copy of the shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "cursorshape.h"
#include "cursors.h"

namespace {

// A 32 x 32 monochrome shape with a sentinel tail, to see that nothing is written past it.
std::vector<CSBYTE> Shape32(CSBYTE fill = 0x5A) {
    // The 16 extra bytes keep the fill value unless something writes beyond the shape.
    std::vector<CSBYTE> shape(CS_SHAPESIZE + 16, fill);
    // Two-byte fields are stored low byte first.
    shape[CS_CX] = 32; shape[CS_CX + 1] = 0;
    shape[CS_CY] = 32; shape[CS_CY + 1] = 0;
    // A row of 32 pixels at one bit each takes 4 bytes.
    shape[CS_WIDTHBYTES] = 4; shape[CS_WIDTHBYTES + 1] = 0;
    shape[CS_PLANES] = 1;
    shape[CS_BITSPIXEL] = 1;
    return shape;
}

// The file stores its rows bottom up and the shape top down, so shape row r comes from file row 31
// - r. The order of the masks differs too: the file has XOR at 70 and AND at 198, the shape AND at
// 12 and XOR at 140. For r = 0, b = 0, shape byte 12 comes from file byte 198 + 124 = 322.
TEST(ConvertCursorFile, PutsEveryMaskByteWhereItsRowFlipSays) {
    auto file = fixtures::DistinctMaskFile();
    auto shape = Shape32();
    ConvertCursorFile(file.data(), shape.data());
    for (int r = 0; r < 32; ++r)
        for (int b = 0; b < 4; ++b) {
            SCOPED_TRACE(testing::Message() << "row " << r << " byte " << b);
            EXPECT_EQ(shape[12 + 4 * r + b], file[198 + 4 * (31 - r) + b]);
            EXPECT_EQ(shape[140 + 4 * r + b], file[70 + 4 * (31 - r) + b]);
        }
}

TEST(ConvertCursorFile, MaskEndsComeFromTheRightFileBytes) {
    auto file = fixtures::DistinctMaskFile();
    auto shape = Shape32();
    ConvertCursorFile(file.data(), shape.data());
    // Offsets are written out as plain numbers, so a slip in the row formula of the test above
    // cannot hide here as well.
    struct Case { int shapeAt; int fileAt; } cases[] = {
        {12, 322}, {15, 325},    // first AND row: the file's last AND row
        {136, 198}, {139, 201},  // last AND row: the file's first
        {140, 194}, {143, 197},  // first XOR row: the file's last XOR row
        {264, 70}, {267, 73},    // last XOR row: the file's first
    };
    for (const Case& c : cases) EXPECT_EQ(shape[c.shapeAt], file[c.fileAt]) << "shape byte " << c.shapeAt;
}

// The file's hot spot is 16 bits wide, but only its low byte is kept: 0x0105 becomes 5 and 0xFF00
// becomes 0. The high byte in the shape must be written as 0, not left alone.
TEST(ConvertCursorFile, HotSpotTakesTheLowByteOnly) {
    struct Case { std::uint16_t x, y; CSBYTE wantX, wantY; } cases[] = {
        {0x0105, 0x0203, 5, 3}, {31, 31, 31, 31}, {0xFF00, 0x00FF, 0, 255}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto file = fixtures::DistinctMaskFile(c.x, c.y);
        auto shape = Shape32(0xA5);  // high bytes of the old hot spot are not zero
        ConvertCursorFile(file.data(), shape.data());
        EXPECT_EQ(shape[CS_HOTSPOTX], c.wantX);
        EXPECT_EQ(shape[CS_HOTSPOTX + 1], 0);
        EXPECT_EQ(shape[CS_HOTSPOTY], c.wantY);
        EXPECT_EQ(shape[CS_HOTSPOTY + 1], 0);
    }
}

TEST(ConvertCursorFile, LeavesTheHeaderAndWhatFollowsTheShape) {
    auto file = fixtures::DistinctMaskFile();
    auto shape = Shape32(0x77);
    auto before = shape;
    ConvertCursorFile(file.data(), shape.data());
    // Bytes 0 to 3 hold the hot spot and do change; size, row width, planes and depth in bytes 4
    // to 11 must stay.
    for (int i = 4; i < 12; ++i) EXPECT_EQ(shape[i], before[i]) << "header byte " << i;
    for (std::size_t i = CS_SHAPESIZE; i < shape.size(); ++i) EXPECT_EQ(shape[i], 0x77) << i;
}

TEST(ConvertCursorFile, UsesOnlyTheHotSpotAndMaskBytesOfTheFile) {
    auto a = fixtures::DistinctMaskFile();
    auto b = a;
    // Every byte before the masks is inverted except 10 and 12, the low bytes of the hot spot.
    // Their high bytes, 11 and 13, are inverted too, so a conversion that used them would give two
    // different shapes.
    for (int i = 0; i < 70; ++i)
        if (i != 10 && i != 12) b[i] = static_cast<CSBYTE>(~b[i]);
    auto shapeA = Shape32(), shapeB = Shape32();
    ConvertCursorFile(a.data(), shapeA.data());
    ConvertCursorFile(b.data(), shapeB.data());
    EXPECT_EQ(shapeA, shapeB);
}

TEST(SavedShapeLength, IsHeaderPlusTwoMasksIn16BitArithmetic) {
    // The length is 12 + 2 * (cx >> 3) * cy, kept to 16 bits. For 16 x 16 that is 12 + 2 * 2 * 16
    // = 76; a width of 7 gives no whole byte per row and leaves the 12-byte header alone. For
    // 0xFFFF x 0xFFFF the two masks wrap to 0xC002, and the header makes it 0xC00E.
    struct Case { CSWORD cx, cy, want; } cases[] = {
        {32, 32, 268},
        {16, 16, 76},
        {64, 64, 1036},
        {33, 32, 268},          // cx >> 3 drops the spare bits
        {7, 32, 12},
        {2048, 64, 32780},
        {0x8000, 16, 12},       // 4096 x 16 x 2 wraps to 0 in 16 bits
        {0xFFFF, 0xFFFF, 0xC00E},
    };
    for (const Case& c : cases) {
        auto shape = Shape32();
        shape[CS_CX] = static_cast<CSBYTE>(c.cx & 0xFF); shape[CS_CX + 1] = static_cast<CSBYTE>(c.cx >> 8);
        shape[CS_CY] = static_cast<CSBYTE>(c.cy & 0xFF); shape[CS_CY + 1] = static_cast<CSBYTE>(c.cy >> 8);
        EXPECT_EQ(SavedShapeLength(shape.data()), c.want) << c.cx << " x " << c.cy;
    }
}

TEST(SaveAndRestore, PutBackExactlyTheSavedBytes) {
    auto shape = Shape32();
    // Neighbouring bytes get different values, so a copy shifted by one position would be noticed.
    for (std::size_t i = 0; i < shape.size(); ++i) shape[i] = static_cast<CSBYTE>(i * 7 + 1);
    // The pattern has just overwritten the size fields, and SavedShapeLength reads them; without
    // 32 x 32 here it would not return 268.
    shape[CS_CX] = 32; shape[CS_CX + 1] = 0; shape[CS_CY] = 32; shape[CS_CY + 1] = 0;
    auto original = shape;
    std::array<CSBYTE, 512> save{};
    CSWORD wSize = SavedShapeLength(shape.data());
    ASSERT_EQ(wSize, 268);
    SaveShape(shape.data(), save.data(), wSize);
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + 268, save.begin()));
    // The save buffer started as zeros, so any byte copied beyond the 268 would show.
    EXPECT_TRUE(std::all_of(save.begin() + 268, save.end(), [](CSBYTE b) { return b == 0; }));

    auto file = fixtures::DistinctMaskFile();
    ConvertCursorFile(file.data(), shape.data());
    // Makes sure the conversion changed something; otherwise a RestoreShape that did nothing would
    // pass.
    ASSERT_NE(shape, original);
    RestoreShape(save.data(), shape.data(), wSize);
    // The comparison takes in the tail as well, so restoring must not write past the saved length.
    EXPECT_EQ(shape, original);
}

// Each refused row breaks just one condition. The width 0x0120 has the low byte 0x20, which is 32,
// so a check of the low byte alone would wrongly accept it.
TEST(IsMonoArrow32, AcceptsOnlyThe32By32MonochromeArrow) {
    struct Case { CSWORD cx, cy; CSBYTE planes, bits; bool want; } cases[] = {
        {32, 32, 1, 1, true},  {16, 16, 1, 1, false}, {64, 32, 1, 1, false},
        {32, 64, 1, 1, false}, {32, 32, 4, 1, false}, {32, 32, 1, 4, false},
        {0x0120, 32, 1, 1, false},  // a high byte counts
    };
    for (const Case& c : cases) {
        auto shape = Shape32();
        shape[CS_CX] = static_cast<CSBYTE>(c.cx & 0xFF); shape[CS_CX + 1] = static_cast<CSBYTE>(c.cx >> 8);
        shape[CS_CY] = static_cast<CSBYTE>(c.cy & 0xFF); shape[CS_CY + 1] = static_cast<CSBYTE>(c.cy >> 8);
        shape[CS_PLANES] = c.planes;
        shape[CS_BITSPIXEL] = c.bits;
        // The result is compared with 0 first, so any nonzero value counts as yes.
        EXPECT_EQ(IsMonoArrow32(shape.data()) != 0, c.want)
            << c.cx << "x" << c.cy << " planes " << int(c.planes) << " bits " << int(c.bits);
    }
}

}  // namespace
