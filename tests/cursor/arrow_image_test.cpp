// The one reduction of a cursor picture to the 32 x 32 arrow, which cursor files and the X11
// desktop's theme cursors both take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "arrow_image.h"
#include "cursors.h"
#include "named_cases.h"

namespace {

using cursor::Image;
using cursor::Pixel;
using named_cases::PrintTo;

// The hot spot is stored as given, even outside the picture, so that a test can hand the reduction
// one it must pull back in.
Image Picture(int width, int height, int hotX, int hotY, Pixel fill = {}) {
    Image image;
    image.width = width;
    image.height = height;
    image.hotX = hotX;
    image.hotY = hotY;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    return image;
}

struct PixelCase {
    const char* name;
    Pixel pixel;
    char art;
};

class ArrowPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(ArrowPixel, IsTheArtOfItsKind) {
    EXPECT_EQ(cursor::ArtOf(GetParam().pixel), GetParam().art);
    // And so it stands in the arrow, at the top left of a small picture.
    Image image = Picture(3, 2, 0, 0, {0xFFFFFFFF, false});
    // Three pixels need no scaling, so the row is the tested pixel, its two white neighbours and
    // the first padded column: "#OO." for Navy.
    image.pixels[0] = GetParam().pixel;
    cursorart::Art art = cursor::ReduceToArrow(image);
    EXPECT_EQ(art.rows[0].substr(0, 4), std::string(1, GetParam().art) + "OO.");
}

// Alpha 0x7F is still transparent and 0x80 is opaque. Brightness is judged against alpha because
// the colours are premultiplied: 0x60 under alpha 0x80 is three quarters bright and gives 'O',
// though 0x60 alone is below half of 0xFF. The inversion flag wins over whatever colour or alpha
// stands beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowPixel,
    testing::Values(PixelCase{"InvertedWhatever", {0xFF000000, true}, '~'},
                    PixelCase{"InvertedClear", {0, true}, '~'},
                    PixelCase{"Clear", {0, false}, '.'},
                    PixelCase{"WhiteBelowHalfAlpha", {0x7F7F7F7F, false}, '.'},
                    PixelCase{"BlackAtHalfAlpha", {0x80000000, false}, '#'},
                    PixelCase{"LightGreyAtHalfAlpha", {0x80606060, false}, 'O'},
                    PixelCase{"Navy", {0xFF000080, false}, '#'},
                    PixelCase{"Yellow", {0xFFFFFF00, false}, 'O'}),
    named_cases::ByName());

struct PremultipliedCase {
    const char* name;
    unsigned red, green, blue, alpha;
    std::uint32_t argb;
};

class PremultipliedPixel : public testing::TestWithParam<PremultipliedCase> {};

TEST_P(PremultipliedPixel, RoundsEachChannelByItsAlpha) {
    const PremultipliedCase& c = GetParam();
    EXPECT_EQ(cursor::Premultiplied(c.red, c.green, c.blue, c.alpha), (Pixel{c.argb, false}));
}

// HalfGrey tells rounding from cutting off: 0xBF * 0x80 / 0xFF is 95.87 and must give 0x60, and
// 0x01 * 0x80 / 0xFF is 0.502 and must give 0x01.
INSTANTIATE_TEST_SUITE_P(
    Cases, PremultipliedPixel,
    testing::Values(PremultipliedCase{"Opaque", 0x12, 0x34, 0x56, 0xFF, 0xFF123456},
                    PremultipliedCase{"Clear", 0xFF, 0xFF, 0xFF, 0, 0},
                    PremultipliedCase{"HalfWhite", 0xFF, 0xFF, 0xFF, 0x80, 0x80808080},
                    PremultipliedCase{"HalfGrey", 0xBF, 0x40, 0x01, 0x80, 0x80602001}),
    named_cases::ByName());

struct ScaleCase {
    const char* name;
    int side;  // of the square picture
    int hotX, hotY;
    int wantHotX, wantHotY;
};

class ArrowScale : public testing::TestWithParam<ScaleCase> {};

// Each pixel of a 32 x 32 art drawn over the square of source pixels that reduce to it: the
// nearest pixel of every target pixel lies in its own square, at 1.5 times as at 8.
TEST_P(ArrowScale, GivesBackTheArtDrawnLarger) {
    const ScaleCase& c = GetParam();
    const cursorart::Art art = fixtures::Pattern(3);
    Image image = Picture(c.side, c.side, c.hotX, c.hotY);
    for (int y = 0; y < c.side; ++y)
        for (int x = 0; x < c.side; ++x) {
            // At side 48 the source columns 0 and 1 belong to target column 0, column 2 to target
            // 1, and columns 3 and 4 to target 2, so the squares are unequal and a wrong sampling
            // point shows up as a changed character.
            const char want = art.rows[static_cast<std::size_t>(y * 32 / c.side)]
                                      [static_cast<std::size_t>(x * 32 / c.side)];
            Pixel& p = image.pixels[static_cast<std::size_t>(y * c.side + x)];
            p = want == '#'   ? Pixel{0xFF000000, false}
                : want == 'O' ? Pixel{0xFFFFFFFF, false}
                : want == '~' ? Pixel{0, true}
                              : Pixel{0, false};
        }
    cursorart::Art reduced = cursor::ReduceToArrow(image);
    EXPECT_EQ(reduced.rows, art.rows);
    EXPECT_EQ(reduced.hotX, c.wantHotX);
    EXPECT_EQ(reduced.hotY, c.wantHotY);
}

// Hot spots scale by 32 / side and round down: 14 * 32 / 48 is 9.33 and gives 9, 19 * 32 / 64 is
// 9.5 and gives 9, and 255 * 32 / 256 is 31.9 and gives 31, still inside the arrow.
INSTANTIATE_TEST_SUITE_P(Cases, ArrowScale,
                         testing::Values(ScaleCase{"Same", 32, 9, 15, 9, 15},
                                         ScaleCase{"OneAndAHalf", 48, 14, 23, 9, 15},
                                         ScaleCase{"Double", 64, 19, 31, 9, 15},
                                         ScaleCase{"Eightfold", 256, 255, 0, 31, 0}),
                         named_cases::ByName());

TEST(ArrowReduction, KeepsASmallPictureAtTheTopLeftAndItsHotSpotInside) {
    Image image = Picture(16, 8, 40, -3, {0xFF000000, false});
    cursorart::Art art = cursor::ReduceToArrow(image);
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(art.rows[static_cast<std::size_t>(y)],
                  y < 8 ? std::string(16, '#') + std::string(16, '.') : std::string(32, '.'))
            << "row " << y;
    // The hot spot is held to the 16 x 8 picture, not to the 32 x 32 arrow: 40 becomes 15 and -3
    // becomes 0.
    EXPECT_EQ(art.hotX, 15);
    EXPECT_EQ(art.hotY, 0);
}

TEST(ArrowReduction, OfAPictureShortOfItsPixelsIsTransparent) {
    Image image = Picture(4, 4, 2, 2, {0xFF000000, false});
    // Fifteen pixels now stand for a declared sixteen. The reduction must notice this before it
    // indexes by width and height, or it would read past the vector.
    image.pixels.pop_back();
    cursorart::Art art = cursor::ReduceToArrow(image);
    EXPECT_EQ(art.rows, std::vector<std::string>(32, std::string(32, '.')));
    // The hot spot falls back to 0, 0 as well; the 2, 2 of the unusable picture is not kept.
    EXPECT_EQ(art.hotX, 0);
    EXPECT_EQ(art.hotY, 0);
}

}  // namespace
