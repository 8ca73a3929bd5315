// Cursor files of every layout read: the directory checked, the best image for the arrow chosen
// and decoded, and what is no cursor file refused, with the reason.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cursor_files.h"
#include "cursorfile.h"
#include "cursorlayout.h"
#include "cursorreduce.h"
#include "cursors.h"
#include "cursorshape.h"
#include "named_cases.h"

namespace {

using fixtures::CursorFile;
using fixtures::CursorImage;
using fixtures::Pattern;
using fixtures::Store;
using named_cases::PrintTo;

using Bytes = std::vector<std::uint8_t>;

// Two pictures to tell apart which image was taken.
cursorart::Art First() { return fixtures::WithoutInverted(Pattern(1)); }
// Inverted pixels are taken out because an image with alpha has no way to say "invert what lies
// below", so the same picture can be stored as a PNG, with alpha or with masks and still come back
// equal.
cursorart::Art Second() { return fixtures::WithoutInverted(Pattern(2)); }

// The check is an EXPECT because gtest's ASSERT macros return without a value and fit void
// functions only. After a failure the empty optional goes back to the caller, whose comparison
// with an Art then fails as well.
std::optional<cursorart::Art> ArrowOf(const Bytes& file) {
    std::string error;
    auto art = cursor::ArrowOfCursorFile(file, error);
    EXPECT_TRUE(art) << error;
    return art;
}

// ---- Choosing the image ----

struct ChoiceCase {
    // Becomes part of the test's name through ByName, so it must be unique within the suite.
    const char* name;
    std::vector<std::pair<CursorImage, bool>> images;  // each drawn of First, or else of Second
    // Counted from 0, in the order of images, which is also the order of the directory's entries.
    std::size_t chosen;
};

// The parameterized tests are registered as Cases/ImageChoice, so the plain TEST further down can
// use the name ImageChoice without a clash of fixtures.
class ImageChoice : public testing::TestWithParam<ChoiceCase> {};

// The choice is checked twice: by the index that ChooseImage returns, and by the picture that
// comes out of the whole reading. The second check catches a reader that chooses rightly but
// decodes another image.
TEST_P(ImageChoice, TakesTheImageThatBestServesTheArrow) {
    std::vector<fixtures::RawImage> raw;
    for (const auto& [image, first] : GetParam().images) {
        const cursorart::Art art = first ? First() : Second();
        // Each entry gives the same side as the image's own header, so these cases do not depend
        // on which of the two is believed.
        raw.push_back({fixtures::ImageBytes(art, image), image.side, image.side, 0,
                       fixtures::HotSpotAt(art.hotX, image.side), fixtures::HotSpotAt(art.hotY, image.side)});
    }
    const Bytes file = fixtures::CursorFileOf(raw);
    std::string error;
    auto entries = cursor::ReadDirectory(file, error);
    ASSERT_TRUE(entries) << error;
    EXPECT_EQ(cursor::ChooseImage(*entries), GetParam().chosen);

    // The picture the arrow shows is the chosen image's.
    const auto& [image, first] = GetParam().images[GetParam().chosen];
    const cursorart::Art art = first ? First() : Second();
    // An image smaller than 32 holds only the art's top left corner. One of 32 or more must give
    // the whole art again, so the 48 of NearestLarger has to be reduced without loss.
    EXPECT_EQ(ArrowOf(file), image.side < 32 ? fixtures::TopLeftOf(art, image.side) : art);
}

// Only the expected image is drawn of First, so a wrong choice shows Second. It is never at index
// 0 either, so taking the first entry blindly fails in each case. The rules tried are: exactly 32
// wins; else the smallest above 32, 48 out of 64, 16, 48 and 256; else the largest, 24 out of 16,
// 24 and 20; among equal sides the fewest bits a pixel, 1 before 4 and 32; and on a full tie the
// earlier entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageChoice,
    testing::Values(
        ChoiceCase{"ThirtyTwoAmongOthers",
                   {{{Store::Png, 16}, false}, {{Store::Png, 48}, false}, {{Store::Png, 32}, true},
                    {{Store::Png, 64}, false}},
                   2},
        ChoiceCase{"NearestLarger",
                   {{{Store::Bits32Alpha, 64}, false}, {{Store::Bits32Alpha, 16}, false},
                    {{Store::Bits32Alpha, 48}, true}, {{Store::Bits32Alpha, 256}, false}},
                   2},
        ChoiceCase{"ElseTheLargest",
                   {{{Store::Bits8, 16}, false}, {{Store::Bits8, 24}, true}, {{Store::Bits8, 20}, false}},
                   1},
        ChoiceCase{"OfTwoThirtyTwosTheFewestColours",
                   {{{Store::Bits32Alpha, 32}, false}, {{Store::Bits1, 32}, true}, {{Store::Bits4, 32}, false}},
                   1},
        ChoiceCase{"OfEqualsTheFirst",
                   {{{Store::Bits8, 16}, false}, {{Store::Bits24, 32}, true}, {{Store::Bits24, 32}, false}},
                   1}),
    named_cases::ByName());

// The directory's sizes can be wrong; each image's own header is trusted.
TEST(ImageChoice, GoesByTheImagesOwnHeaders) {
    // The first entry claims 32 but holds a 48, the second claims 16 but holds a 32. Going by the
    // directory would take the first and show Second; going by the headers takes the second and
    // shows First.
    Bytes file = fixtures::CursorFileOf(
        {{fixtures::ImageBytes(Second(), {Store::Bits8, 48}), 32, 32, 0, 0, 0},
         {fixtures::ImageBytes(First(), {Store::Png, 32}), 16, 16, 0, First().hotX, First().hotY}});
    std::string error;
    auto entries = cursor::ReadDirectory(file, error);
    ASSERT_TRUE(entries) << error;
    EXPECT_EQ((*entries)[0].info.width, 48);
    EXPECT_EQ((*entries)[1].info.width, 32);
    EXPECT_EQ(cursor::ChooseImage(*entries), 1u);
    EXPECT_EQ(ArrowOf(file), First());
}

// ---- Decoding: small images sit at the top left, odd widths included ----

struct SmallCase {
    Store store;
    int side;

    // A method, since the name is put together from the two fields. The side has to be in it:
    // Bits1 and Bits4 each appear with two sides, and their names would otherwise be the same.
    std::string name() const { return fixtures::StoreName(store) + "Side" + std::to_string(side); }
};

class SmallImage : public testing::TestWithParam<SmallCase> {};

TEST_P(SmallImage, ShowsTheArtsTopLeft) {
    // These two stores cannot hold inverted pixels, so they are given art without any. The others
    // keep an AND and an XOR mask, or colours beside a mask, and are tried with the pattern as it
    // is.
    const bool alpha = GetParam().store == Store::Bits32Alpha || GetParam().store == Store::Png;
    const cursorart::Art art = alpha ? First() : Pattern(3);
    // Most are shorter than the files the program takes: the image itself is what counts here.
    std::string error;
    // ArrowOfCursorFile would refuse a file below the 326 bytes of a classic prefix before looking
    // at its image. A 1-bit image of side 21 needs only 22 + 40 + 8 + 2 * 84 = 238.
    auto arrow = cursor::ArrowOfBestImage(CursorFile(art, {{GetParam().store, GetParam().side}}), error);
    ASSERT_TRUE(arrow) << error;
    EXPECT_EQ(*arrow, fixtures::TopLeftOf(art, GetParam().side));
}

// Bitmap rows are padded to 4 bytes, and side 21 leaves padding at each depth: 21 bits take 3
// bytes of 4, 4-bit pixels 11 of 12 with half a byte unused, 8-bit pixels 21 of 24, 24-bit pixels
// 63 of 64. At side 8 the 4-bit colour row fills its 4 bytes exactly while the mask row uses 1 of
// 4, so the two paddings must be worked out apart. Side 1 uses a single bit in each row.
INSTANTIATE_TEST_SUITE_P(Cases, SmallImage,
                         testing::Values(SmallCase{Store::Bits1, 21}, SmallCase{Store::Bits4, 21},
                                         SmallCase{Store::Bits4, 8}, SmallCase{Store::Bits8, 21},
                                         SmallCase{Store::Bits24, 21}, SmallCase{Store::Bits32Masked, 21},
                                         SmallCase{Store::Bits32Alpha, 21}, SmallCase{Store::Png, 21},
                                         SmallCase{Store::Bits1, 1}),
                         named_cases::ByName());

// A 32-bit image with alpha is drawn by its alpha alone: a mask that says otherwise is not read.
TEST(AlphaImage, IsDrawnByItsAlphaWhateverItsMask) {
    Bytes file = CursorFile(First(), {{Store::Bits32Alpha, 32}});
    const std::size_t image = fixtures::ImageAt(file, 0);
    // A 32-bit image has no colour table, so the mask follows the header and 32 * 32 * 4 = 4096
    // bytes of colour. It has 32 rows of 4 bytes, the 128 that the loop fills.
    const std::size_t mask = image + BIH_HEADERSIZE + 32 * 32 * 4;
    // As a mask, 0x00 would make the whole square opaque and 0xFF would make none of it opaque. A
    // decoder that mixes the mask in fails with one fill or the other.
    for (const std::uint8_t fill : {0x00, 0xFF}) {
        for (std::size_t i = 0; i < 32 * 4; ++i) file[mask + i] = fill;
        EXPECT_EQ(ArrowOf(file), First()) << "mask filled with " << int(fill);
    }
}

// ---- The classic file ----

TEST(ClassicCursor, IsTheOneImageOf32By32At1BitRightAfterTheDirectory) {
    const Bytes classic = cursorart::ToCurFile(Pattern(1));
    EXPECT_TRUE(IsClassicCursor(classic.data()));
    // Each row spoils one field and leaves the rest classic, so a check missing from
    // IsClassicCursor fails under its own label. The value 38 is 6 + 2 * 16, where the image would
    // stand after a directory of two entries. A bitmap height of 32 counts one mask only; the
    // classic header says 64 for both.
    struct Spoil { const char* what; std::size_t at; std::uint32_t value; int bytes; } spoils[] = {
        {"reserved", CUR_RESERVED, 1, 2},
        {"type of an icon", CUR_TYPE, 1, 2},
        {"two images", CUR_COUNT, 2, 2},
        {"entry width", CUR_WIDTH, 16, 1},
        {"entry height", CUR_HEIGHT, 0, 1},
        {"image further on", CUR_IMAGEOFFSET, 38, 4},
        {"longer header", CUR_BITMAPINFO + BIH_SIZE, 108, 4},
        {"bitmap width", CUR_BITMAPINFO + BIH_WIDTH, 16, 4},
        {"one mask's height", CUR_BITMAPINFO + BIH_HEIGHT, 32, 4},
        {"two planes", CUR_BITMAPINFO + BIH_PLANES, 2, 2},
        {"four bits", CUR_BITMAPINFO + BIH_BITCOUNT, 4, 2},
        {"compressed", CUR_BITMAPINFO + BIH_COMPRESSION, 1, 4},
        {"one colour", CUR_BITMAPINFO + BIH_CLRUSED, 1, 4},
    };
    // Every round starts from a fresh copy, so the spoils do not add up and hide one another.
    for (const Spoil& s : spoils) {
        Bytes file = classic;
        // The write must be as wide as the field. Four bytes written at the image count, for
        // example, would also run over the entry's width and height, and the row would no longer
        // test one field alone.
        if (s.bytes == 1) file[s.at] = static_cast<std::uint8_t>(s.value);
        if (s.bytes == 2) fixtures::PutWord(file, s.at, s.value);
        if (s.bytes == 4) fixtures::PutDword(file, s.at, s.value);
        EXPECT_FALSE(IsClassicCursor(file.data())) << s.what;
    }
    // What the conversion does not read does not count.
    Bytes other = classic;
    // ConvertCursorFile takes the low byte of each hot spot field, so 0x0105 counts as 5.
    fixtures::PutWord(other, CUR_HOTSPOTX, 0x0105);
    fixtures::PutDword(other, CUR_IMAGESIZE, 0xDEADBEEF);
    // In a 1-bit bitmap 0 stands for the full table of 2 colours, so 0 and 2 describe the same
    // layout, while the 1 in the table above does not.
    fixtures::PutDword(other, CUR_BITMAPINFO + BIH_CLRUSED, 2);
    other[CUR_COLORTABLE] = 0xFF;
    EXPECT_TRUE(IsClassicCursor(other.data()));
}

// Reduced, a classic file gives the prefix that converts exactly as its own: its masks as they
// stand and the low bytes of its hot spot, whatever its colour table says.
TEST(ClassicCursor, ReducesToAPrefixThatConvertsAsItsOwn) {
    // The high bytes are set on purpose: the arrow's hot spot must come out as 5 and 31.
    Bytes file = fixtures::DistinctMaskFile(0x0105, 0x021F);
    file[CUR_COLORTABLE] = 0xFF;  // white first: the masks are still taken as they are
    // The 74 bytes after the 326 of the prefix belong to no image and must not change the result.
    file.resize(400, 0xC3);
    std::array<std::uint8_t, CUR_PREFIXSIZE> prefix{};
    ASSERT_EQ(ReduceCursorFile(file.data(), file.size(), prefix.data(), nullptr, 0), CUR_REDUCED);
    EXPECT_TRUE(IsClassicCursor(prefix.data()));
    // ConvertCursorFile leaves header bytes 4 to 11 alone, so both shapes start from the same
    // blank one. The comparison then covers the hot spot and both masks and cannot fail on the
    // header.
    auto blank = cursorart::ToShape(cursorart::Art{std::vector<std::string>(32, std::string(32, '.')), 0, 0});
    auto mine = blank, theirs = blank;
    ConvertCursorFile(prefix.data(), mine.data());
    ConvertCursorFile(file.data(), theirs.data());
    EXPECT_EQ(mine, theirs);
}

// ---- What is no cursor file ----

struct RefusedCase {
    const char* name;
    // A function rather than the bytes, so that each file is built when its own test runs and not
    // when the cases are registered.
    std::function<Bytes()> file;
    // A part of the reason, looked for anywhere in the text; the rest of the wording is free to
    // change.
    const char* says;
};

// Works on a copy and hands the spoil the copy itself, so a case can also use its current size, as
// those that push an image past the end do.
Bytes Spoiled(const Bytes& file, const std::function<void(Bytes&)>& spoil) {
    Bytes spoiled = file;
    spoil(spoiled);
    return spoiled;
}

// Good files of two images, a bitmap and a PNG, and the places to spoil them. The headers of both
// images are read; the one chosen, the bitmap in the first and the PNG in the second, is decoded.
Bytes Good() { return CursorFile(First(), {{Store::Bits8, 32}, {Store::Png, 48}}); }
Bytes GoodPng() { return CursorFile(First(), {{Store::Bits8, 16}, {Store::Png, 32}}); }
// The offsets come from a newly built file, not from the one being spoiled. They fit as long as
// Good and GoodPng give the same layout on each call and keep the bitmap first and the PNG second.
std::size_t Bitmap() { return fixtures::ImageAt(Good(), 0); }
std::size_t Png() { return fixtures::ImageAt(Good(), 1); }
std::size_t ChosenPng() { return fixtures::ImageAt(GoodPng(), 1); }
// Added to a field's offset in the first directory entry, this gives the same field in the second.
constexpr std::size_t kSecond = CUR_ENTRYSIZE;

class Refused : public testing::TestWithParam<RefusedCase> {};

// The same bytes go through the reader and through ReduceCursorFile, which must refuse alike. The
// caller's prefix must stay untouched, because moxel passes its global buf there.
TEST_P(Refused, SaysWhyAndLeavesThePrefixAlone) {
    const Bytes file = GetParam().file();
    std::string error;
    EXPECT_FALSE(cursor::ArrowOfCursorFile(file, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;

    std::array<std::uint8_t, CUR_PREFIXSIZE> prefix;
    // A filler that makes even a partial write before the refusal show up.
    prefix.fill(0x5A);
    char why[160];
    EXPECT_EQ(ReduceCursorFile(file.data(), file.size(), prefix.data(), why, sizeof why),
              CUR_REFUSED);
    for (std::uint8_t b : prefix) ASSERT_EQ(b, 0x5A);
    // The program's C surface hands on the reader's own reason, cut to fit.
    EXPECT_EQ(why, error.substr(0, sizeof why - 1));
    // Room for 7 characters and the closing zero, so the reason must be cut and still be ended
    // properly.
    char shortWhy[8];
    EXPECT_EQ(ReduceCursorFile(file.data(), file.size(), prefix.data(), shortWhy, sizeof shortWhy),
              CUR_REFUSED);
    EXPECT_EQ(std::string(shortWhy), error.substr(0, sizeof shortWhy - 1));
}

// Many cases sit just past a limit: a size one byte over the file's end, width 257, height 514
// where two masks of 256 give 512, colour 20 in a table of 0 to 19. The text file reads as 24929
// because two letters "a" make the word 0x6161. Size 0xFFFFFFF0 is 16 short of 2^32, so adding an
// offset of 38 in 32 bits would wrap to 22 and seem to fit. The heights and widths from 0xFFFFFFC0
// up are read as signed, here -64 and -32.
INSTANTIATE_TEST_SUITE_P(
    Headers, Refused,
    testing::Values(
        RefusedCase{"Text", [] { return Bytes(400, 'a'); }, "reserved 24929, type 24929"},
        RefusedCase{"ABitmapRenamed", [] {
            // A .BMP is a 14 byte file header and then the bitmap. Its "BM" falls on the reserved
            // word and the zeros after it on the type, so it is refused at the directory, before
            // any image is looked at.
            Bytes bmp{'B', 'M'};
            Bytes dib = fixtures::ImageBytes(First(), {Store::Bits24, 32});
            bmp.resize(14, 0);
            bmp.insert(bmp.end(), dib.begin(), dib.end());
            return bmp; }, "type"},
        RefusedCase{"APngRenamed", [] { return fixtures::PngOf(First(), 64, 64); }, "type"},
        RefusedCase{"AnIcon", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutWord(f, CUR_TYPE, 1); }); }, "type 1"},
        RefusedCase{"Reserved", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutWord(f, CUR_RESERVED, 2); }); }, "reserved 2"},
        RefusedCase{"NoImage", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutWord(f, CUR_COUNT, 0); }); }, "no image"},
        RefusedCase{"DirectoryPastTheEnd", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutWord(f, CUR_COUNT, 0xFFFF); }); }, "longer than the file"},
        RefusedCase{"ImagePastTheEnd", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, CUR_IMAGEOFFSET + kSecond, static_cast<std::uint32_t>(f.size())); }); }, "image 2: its"},
        RefusedCase{"ImageRunningOver", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, CUR_IMAGESIZE + kSecond, static_cast<std::uint32_t>(f.size() - Png() + 1)); }); }, "outside the file"},
        RefusedCase{"ImageSizeWrapsAround", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, CUR_IMAGESIZE, 0xFFFFFFF0u); }); }, "outside the file"},
        RefusedCase{"ImageOverTheDirectory", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, CUR_IMAGEOFFSET, 6); }); }, "over the directory"},
        RefusedCase{"CoreHeader", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_SIZE, 12); }); }, "neither a PNG nor a bitmap"},
        RefusedCase{"HeaderLongerThanTheImage", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, CUR_IMAGESIZE, 60); fixtures::PutDword(f, Bitmap() + BIH_SIZE, 108); }); }, "too short for its bitmap header"},
        RefusedCase{"ImageTooShortForAHeader", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, CUR_IMAGESIZE, 39); }); }, "too short for a bitmap header"},
        RefusedCase{"WidthZero", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_WIDTH, 0); }); }, "a cursor is 1 to 256"},
        RefusedCase{"Width257", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_WIDTH, 257); }); }, "257 x 64"},
        RefusedCase{"WidthNegative", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_WIDTH, 0xFFFFFFE0u); }); }, "-32 x 64"},
        RefusedCase{"HeightOdd", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_HEIGHT, 63); }); }, "32 x 63"},
        RefusedCase{"HeightTopDown", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_HEIGHT, 0xFFFFFFC0u); }); }, "32 x -64"},
        RefusedCase{"HeightOver512", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_HEIGHT, 514); }); }, "32 x 514"},
        RefusedCase{"TwoPlanes", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutWord(f, Bitmap() + BIH_PLANES, 2); }); }, "2 planes of 8 bits"},
        RefusedCase{"SixteenBits", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutWord(f, Bitmap() + BIH_BITCOUNT, 16); }); }, "1 planes of 16 bits"},
        RefusedCase{"TwoBits", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutWord(f, Bitmap() + BIH_BITCOUNT, 2); }); }, "of 2 bits"},
        RefusedCase{"RunLengthCompressed", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_COMPRESSION, 1); }); }, "compressed"},
        RefusedCase{"BitFields", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_COMPRESSION, 3); }); }, "compressed"},
        RefusedCase{"TableTooLong", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, Bitmap() + BIH_CLRUSED, 257); }); }, "257 entries"},
        RefusedCase{"MasksCutShort", [] { return Spoiled(Good(), [](Bytes& f) { fixtures::PutDword(f, CUR_IMAGESIZE, static_cast<std::uint32_t>(Png() - Bitmap() - 1)); }); }, "masks need"},
        RefusedCase{"ColourPastTheTable", [] { return Spoiled(Good(), [](Bytes& f) { f[Bitmap() + BIH_HEADERSIZE + 20 * 4 + 5] = 20; }); }, "colour 20 lies outside the colour table of 20"},
        RefusedCase{"PngCutShort", [] { return Spoiled(GoodPng(), [](Bytes& f) { fixtures::PutDword(f, CUR_IMAGESIZE + kSecond, static_cast<std::uint32_t>(f.size() - ChosenPng() - 20)); }); }, "image 2: the PNG does not decode"},
        RefusedCase{"PngDamaged", [] { return Spoiled(GoodPng(), [](Bytes& f) { f[f.size() - 30] ^= 0x55; }); }, "image 2: the PNG does not decode"},
        RefusedCase{"PngHeaderDamaged", [] { return Spoiled(Good(), [](Bytes& f) { f[Png() + 17] ^= 0x01; }); }, "image 2: the PNG does not decode"},
        RefusedCase{"PngTooLarge", [] { return fixtures::CursorFileOf({{fixtures::PngOf(First(), 300, 300), 0, 0, 0, 0, 0}}); }, "300 x 300"},
        RefusedCase{"ShorterThanAClassicPrefix", [] { Bytes f = cursorart::ToCurFile(First()); f.pop_back(); return f; }, "325 bytes"},
        RefusedCase{"LongerThanAnyCursor", [] { Bytes f = Good(); f.resize(cursor::kLongestFile + 1); return f; }, "1048577 bytes"}),
    named_cases::ByName());

// ---- What shows ----

struct VisibleCase {
    const char* name;
    char pixel;
    int x, y;
    bool visible;
};

class Visible : public testing::TestWithParam<VisibleCase> {};

// The reader's check on art and the program's check on a file prefix are separate functions and
// must agree. moxel relies on the second to keep an empty cursor out of the system arrow.
TEST_P(Visible, IsAnyPixelButTransparent) {
    cursorart::Art art{std::vector<std::string>(32, std::string(32, '.')), 0, 0};
    art.rows[static_cast<std::size_t>(GetParam().y)][static_cast<std::size_t>(GetParam().x)] = GetParam().pixel;
    EXPECT_EQ(cursor::HasVisiblePixel(art), GetParam().visible);
    // The prefix version returns an int, so it is compared with 0 before it meets the bool.
    EXPECT_EQ(HasVisiblePixel(cursorart::ToCurFile(art).data()) != 0, GetParam().visible);
}

// One pixel in each corner reaches the first and last bits of the first and last rows. The kinds
// matter too: black has both mask bits 0, white only XOR set, inverted both set, and transparent
// only AND set. Looking for set XOR bits alone would miss black, and looking for clear AND bits
// alone would miss inverted.
INSTANTIATE_TEST_SUITE_P(Cases, Visible,
                         testing::Values(VisibleCase{"AllTransparent", '.', 0, 0, false},
                                         VisibleCase{"BlackAtTheTopLeft", '#', 0, 0, true},
                                         VisibleCase{"WhiteAtTheBottomRight", 'O', 31, 31, true},
                                         VisibleCase{"InvertedAtTheBottomLeft", '~', 0, 31, true},
                                         VisibleCase{"InvertedAtTheTopRight", '~', 31, 0, true}),
                         named_cases::ByName());

}  // namespace
