// The arrow's bytes as Windows keeps them: shape data made into a cursor with CreateCursor and
// read back with GetIconInfo and GetDIBits, and cursors of Windows reduced by the one rule
// cursor files take. Includes <windows.h>, to make colour cursors as Windows' own are made.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "arrow_image.h"
#include "cursorart.h"
#include "cursorlayout.h"
#include "named_cases.h"
#include "system_arrow.h"

namespace {

using named_cases::PrintTo;

// Both strings are 32 long, one character a pixel, so art built on this can be indexed up to
// rows[31][31]. The hot spot defaults to the top left pixel.
cursorart::Art Filled(char c, int hotX = 0, int hotY = 0) {
    return cursorart::Art{std::vector<std::string>(32, std::string(32, c)), hotX, hotY};
}

// Every kind of pixel, in a pattern whose rows and bytes all differ, so that a row turned upside
// down, a byte moved within its row or a mask taken for the other shows.
cursorart::Art AllKinds() {
    static const char kinds[] = {'#', 'O', '.', '~'};
    cursorart::Art art = Filled('.', 7, 21);
    // Without the product term the index would repeat every four pixels and every four rows, and
    // bytes, being eight pixels, would be alike; the term shifts the pattern as x and y grow. At x
    // = 1, y = 0 the index is 3, a '~'; at x = 0, y = 1 it is 5 % 4 = 1, an 'O'.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) art.rows[y][x] = kinds[(x * 3 + y * 5 + (x * y) / 7) % 4];
    return art;
}

// The hot spot is at 31, 31, the largest a 32 pixel shape allows. The two opposite corners hold
// different kinds, so a flip along either axis shows.
cursorart::Art Corner() {
    cursorart::Art art = Filled('.', 31, 31);
    art.rows[31][31] = '#';
    art.rows[0][0] = 'O';
    return art;
}

// Mask bytes of 0x1A, as a cursor file may hold them anywhere.
cursorart::Art SubstituteBytes() {
    cursorart::Art art = Filled('#', 3, 4);
    // With '.' as bit 1 and '#' as bit 0, each group of eight, ###..#.#, reads 00011010, which is
    // 0x1A. The string is that group four times, for the four bytes of a mask row.
    for (int y = 0; y < 32; ++y)
        art.rows[y] =
            y % 2 ? std::string(32, '~') : std::string("###..#.####..#.####..#.####..#.#");
    return art;
}

struct ShapeCase {
    const char* name;
    cursorart::Art art;
};

class ShapeThroughWindows : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeThroughWindows, ComesBackAsItWent) {
    const std::vector<std::uint8_t> shape = cursorart::ToShape(GetParam().art);
    native::Cursor cursor = win32::CursorOfShape(shape);
    ASSERT_TRUE(cursor) << "CreateCursor failed: " << native::LastError();
    std::optional<native::CursorBits> bits = native::ReadCursor(cursor);
    // Asserted rather than expected, because everything below dereferences bits.
    ASSERT_TRUE(bits.has_value());

    EXPECT_EQ(bits->width, 32);
    EXPECT_EQ(bits->height, 32);
    EXPECT_EQ(bits->hotX, GetParam().art.hotX);
    EXPECT_EQ(bits->hotY, GetParam().art.hotY);
    EXPECT_TRUE(bits->colour.empty()) << "a monochrome cursor came back in colour";
    // Two masks of 32 rows, each row 32 pixels at one bit, or 4 bytes: 256 in all. The loops below
    // index up to byte 255, so a wrong size has to end the test here.
    ASSERT_EQ(bits->mask.size(), 2u * 32 * 4);
    // Read bottom row first: the XOR mask's 32 rows, then the AND mask's.
    for (int row = 0; row < 32; ++row) {
        // The shape's rows run from the top, the bytes read from the bottom: row 0 is at 31 * 4 =
        // 124 and row 31 at 0. The AND mask's rows lie a further 128 bytes on.
        const std::size_t fromBottom = static_cast<std::size_t>(31 - row) * 4;
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(bits->mask[fromBottom + b], shape[CS_XORMASK + row * 4 + b])
                << "XOR row " << row << " byte " << b;
            EXPECT_EQ(bits->mask[32 * 4 + fromBottom + b], shape[CS_ANDMASK + row * 4 + b])
                << "AND row " << row << " byte " << b;
        }
    }
    // And read as the system's arrow is read, it is the same shape again.
    EXPECT_EQ(win32::ShapeOfCursor(*bits), shape);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeThroughWindows,
                         testing::Values(ShapeCase{"ClassicArrow", cursorart::ClassicArrow()},
                                         ShapeCase{"EveryKindOfPixel", AllKinds()},
                                         ShapeCase{"HotSpotAtTheLastPixel", Corner()},
                                         ShapeCase{"MaskBytesOf0x1A", SubstituteBytes()},
                                         ShapeCase{"AllInverted", Filled('~', 16, 16)}),
                         named_cases::ByName());

TEST(ShapeThroughWindows, HotSpotOutsideTheShapeIsMovedToItsEdge) {
    std::vector<std::uint8_t> shape = cursorart::ToShape(Corner());
    // Both values lie beyond the last pixel, 31, and the cursor must still be made, unlike the
    // shapes in ShapeRefused.
    shape[CS_HOTSPOTX] = 40;
    shape[CS_HOTSPOTY] = 99;
    native::Cursor cursor = win32::CursorOfShape(shape);
    ASSERT_TRUE(cursor);
    std::optional<native::CursorBits> bits = native::ReadCursor(cursor);
    ASSERT_TRUE(bits.has_value());
    EXPECT_EQ(bits->hotX, 31);
    EXPECT_EQ(bits->hotY, 31);
}

struct RefusedCase {
    const char* name;
    std::vector<std::uint8_t> shape;
};

// Starts from the classic arrow, which ShapeThroughWindows shows to be accepted, so a refusal can
// come from the one changed byte alone. The offset is not checked and must lie within the shape.
std::vector<std::uint8_t> Changed(std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> shape = cursorart::ToShape(cursorart::ClassicArrow());
    shape[at] = value;
    return shape;
}

// Shortens the accepted shape from its end, leaving the bytes before the cut as they were. A
// length above the shape's own would pad it with zeros instead.
std::vector<std::uint8_t> Cut(std::size_t length) {
    std::vector<std::uint8_t> shape = cursorart::ToShape(cursorart::ClassicArrow());
    shape.resize(length);
    return shape;
}

class ShapeRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(ShapeRefused, MakesNoCursor) { EXPECT_FALSE(win32::CursorOfShape(GetParam().shape)); }

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeRefused,
    testing::Values(RefusedCase{"Empty", {}}, RefusedCase{"HeaderOnly", Cut(CS_HEADERSIZE)},
                    RefusedCase{"LastByteMissing", Cut(CS_SHAPESIZE - 1)},
                    RefusedCase{"TwoPlanes", Changed(CS_PLANES, 2)},
                    RefusedCase{"FourBitsAPixel", Changed(CS_BITSPIXEL, 4)},
                    // Rows of 6 bytes for 32 pixels: not how CreateCursor takes them.
                    RefusedCase{"RowsPaddedPastAWord", Changed(CS_WIDTHBYTES, 6)}),
    named_cases::ByName());

// A 32-bit cursor with alpha, as Windows' own arrows are, of a size other than 32.
struct ColourCursor {
    // Has to stay declared before argb, whose initializer reads it. Keep it a multiple of 16 as
    // well: make() sizes the mask without row padding.
    int side = 48;
    int hotX = 20, hotY = 9;
    std::vector<std::uint32_t> argb;  // straight alpha, top row first

    ColourCursor() : argb(static_cast<std::size_t>(side) * side) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The top six rows are fully transparent; below them each fifth diagonal is partly
                // so and the rest opaque. Pixel x = 4, y = 6 has the sum 10 and gets 0x60; x = 30,
                // y = 7 has 37 and gets 0xFF.
                const std::uint32_t alpha = y < 6 ? 0x00 : (x + y) % 5 == 0 ? 0x60 : 0xFF;
                // The left half is dark; the right half is light, with a middle grey in every
                // third row. Pixel x = 30, y = 7 is therefore 0xFFE0E0E0 in argb.
                const std::uint32_t grey = x < side / 2 ? 0x20 : (y % 3 ? 0xE0 : 0x70);
                argb[static_cast<std::size_t>(y) * side + x] =
                    alpha << 24 | grey << 16 | grey << 8 | grey;
            }
    }

    // The same picture as make() gives to Windows, in the form ReduceToArrow takes, so that the
    // expected arrow can be worked out without a cursor.
    cursor::Image image() const {
        cursor::Image picture;
        picture.width = picture.height = side;
        picture.hotX = hotX;
        picture.hotY = hotY;
        for (std::uint32_t p : argb)
            picture.pixels.push_back(
                cursor::Premultiplied(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF, p >> 24));
        return picture;
    }

    // The caller owns the cursor returned and must destroy it. Null means that the colour bitmap
    // or the cursor could not be made.
    HCURSOR make() const {
        BITMAPV5HEADER header{};
        header.bV5Size = sizeof header;
        header.bV5Width = side;
        // A negative height makes the bitmap top-down, so its rows lie in memory in the order of
        // argb.
        header.bV5Height = -side;
        header.bV5Planes = 1;
        header.bV5BitCount = 32;
        header.bV5Compression = BI_RGB;
        void* bits = nullptr;
        // The screen's context is needed just to create the bitmap, and is released before the
        // null check so that the early return does not leak it.
        HDC dc = GetDC(nullptr);
        HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header),
                                          DIB_RGB_COLORS, &bits, nullptr, 0);
        ReleaseDC(nullptr, dc);
        if (colour == nullptr) return nullptr;
        // Windows draws a cursor's colour premultiplied by its alpha.
        auto* out = static_cast<std::uint32_t*>(bits);
        const cursor::Image picture = image();
        // Rows of 32-bit pixels have no padding, so one running index serves for the whole bitmap.
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) out[i] = picture.pixels[i].argb;
        // One bit a pixel: 48 * 48 / 8 = 288 bytes, 48 rows of 6. CreateBitmap takes rows padded
        // to 16 bits, which 6 bytes already meet.
        std::vector<std::uint8_t> zeros(static_cast<std::size_t>(side) * side / 8);
        HBITMAP mask = CreateBitmap(side, side, 1, 1, zeros.data());
        // FALSE asks for a cursor; for an icon Windows would ignore the hot spot and use the
        // centre.
        ICONINFO info{FALSE, static_cast<DWORD>(hotX), static_cast<DWORD>(hotY), mask, colour};
        HCURSOR cursor = CreateIconIndirect(&info);
        // CreateIconIndirect copies both bitmaps, so these are still ours to delete, whether or
        // not it succeeded.
        DeleteObject(mask);
        DeleteObject(colour);
        return cursor;
    }
};

TEST(ColourCursorOfWindows, IsReducedAsACursorFileImageIs) {
    const ColourCursor colour;
    HCURSOR cursor = colour.make();
    ASSERT_NE(cursor, nullptr);
    std::optional<native::CursorBits> bits = native::ReadCursor(cursor);
    // Destroyed before the checks, as a failed ASSERT returns from the test at once and would leak
    // the handle.
    DestroyCursor(cursor);
    ASSERT_TRUE(bits.has_value());
    EXPECT_EQ(bits->width, colour.side);
    EXPECT_EQ(bits->height, colour.side);
    EXPECT_FALSE(bits->colour.empty());

    // Two paths to one arrow: the picture reduced directly, and the same picture after passing
    // through a Windows cursor. Formatting both as text lets a failure print the arrows
    // themselves.
    const cursorart::Art expected = cursor::ReduceToArrow(colour.image());
    std::optional<cursorart::Art> read = cursorart::FromShape(win32::ShapeOfCursor(*bits));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(cursorart::Format(*read), cursorart::Format(expected));
}

TEST(SystemArrow, IsReadAsTheProgramsShapeData) {
    std::optional<native::CursorBits> bits = native::ReadSystemArrow();
    ASSERT_TRUE(bits.has_value()) << "the system's arrow could not be read";
    const std::vector<std::uint8_t> shape = win32::InitialArrow();
    EXPECT_EQ(shape.size(), std::size_t{CS_SHAPESIZE});
    // The arrow is read twice, once here and once inside InitialArrow, so the test relies on it
    // not changing in between.
    EXPECT_EQ(shape, win32::ShapeOfCursor(*bits));
    std::optional<cursorart::Art> art = cursorart::FromShape(shape);
    ASSERT_TRUE(art.has_value());
    // An arrow wholly of '.' would pass the checks above, so at least one pixel of another kind is
    // asked for.
    EXPECT_TRUE(std::any_of(art->rows.begin(), art->rows.end(), [](const std::string& row) {
        return row.find_first_not_of('.') != std::string::npos;
    })) << "the arrow read shows nothing";
}

}  // namespace
