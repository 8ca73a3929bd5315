// The PNG decoder over zlib held to libpng's reader: images of every colour type and bit depth,
// written by libpng's own writer, give both the pixels their samples mean; damaged files are
// refused by both, or taken by both, but for one rule of PNG's that libpng does not keep.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "arrow_image.h"
#include "libpng_reader.h"
#include "named_cases.h"
#include "png_chunks.h"
#include "png_image.h"

namespace {

using named_cases::PrintTo;
using Bytes = std::vector<std::uint8_t>;

// ---- Images written by libpng ----

struct Written {
    int colour;  // PNG_COLOR_TYPE_...
    int depth;
    bool interlaced;
    bool transparency;  // tRNS: a transparent colour, or alpha for part of the palette
    int width = 13;     // odd sizes leave Adam7's passes partly empty
    int height = 11;

    // Builds the test's name and its failure text, such as "GrayAlpha16Interlaced_13x11".
    // GoogleTest wants distinct names within a suite, so each field that can vary goes in: the 13
    // x 11 and the 1 x 1 picture of otherwise equal settings differ by size alone. A colour type
    // not in the map makes at() throw.
    std::string name() const {
        static const std::map<int, std::string> kColours = {
            {PNG_COLOR_TYPE_GRAY, "Gray"},          {PNG_COLOR_TYPE_RGB, "Rgb"},
            {PNG_COLOR_TYPE_PALETTE, "Palette"},    {PNG_COLOR_TYPE_GRAY_ALPHA, "GrayAlpha"},
            {PNG_COLOR_TYPE_RGB_ALPHA, "Rgba"}};
        return kColours.at(colour) + std::to_string(depth) + (transparency ? "Trns" : "") +
               (interlaced ? "Interlaced" : "") + "_" + std::to_string(width) + "x" +
               std::to_string(height);
    }
    // Samples per pixel. A palette image has one, its index, the same as gray.
    int channels() const {
        return colour == PNG_COLOR_TYPE_RGB         ? 3
               : colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
               : colour == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                     : 1;
    }
    // The largest value of a sample: 1 at depth 1, 255 at depth 8, 65535 at depth 16. It serves
    // both as the mask in sample() and as the divisor when Meant() scales to 8 bits.
    unsigned largest() const { return (1u << depth) - 1; }
    // Every sample of the image, a pattern that reaches both ends of the range.
    unsigned sample(int x, int y, int c) const {
        // The sum is made in int and stays near 32 million even at 256 x 256 with four channels.
        // The product is unsigned, so that its overflow wraps and is well defined.
        const unsigned v = static_cast<unsigned>(x * 7919 + y * 104729 + c * 1299709) * 2654435761u;
        // The lowest bits of a product depend on the lowest bits of its factors alone and so
        // repeat quickly; the shift passes over seven of them before the mask cuts the rest to the
        // depth.
        const unsigned s = (v >> 7) & largest();
        // Pixels on every fifth diagonal take the extremes: (0, 0) of an 8-bit RGBA image is 255,
        // 0, 255, 0, so full colour meets zero alpha there.
        return (x + y) % 5 == 0 ? (c % 2 == 0 ? largest() : 0) : s;
    }
    // The writer makes a palette whatever the colour type, so depth 16 comes here as well; the cap
    // keeps its 65536 down to the 256 entries that a PLTE can hold.
    int paletteSize() const { return std::min(1 << depth, 256); }
    // Alpha for the first half of the palette, the rest opaque.
    std::vector<std::uint8_t> paletteAlpha() const {
        // At depth 2 this gives two values, 0 and 97, for four entries. A tRNS shorter than the
        // palette is allowed, and it tests that the entries past its end are opaque.
        std::vector<std::uint8_t> alpha;
        for (int i = 0; i < std::max(1, paletteSize() / 2); ++i)
            alpha.push_back(static_cast<std::uint8_t>((i * 97) % 256));
        return alpha;
    }
    // The casts take each value modulo 256: entry 24 has 255 - 264 = -9 for its green, which
    // becomes 247.
    std::array<std::uint8_t, 3> paletteEntry(int i) const {
        return {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                static_cast<std::uint8_t>(i * i)};
    }
    // The transparent colour: that of pixel (1, 1), so that it occurs.
    std::array<unsigned, 3> key() const { return {sample(1, 1, 0), sample(1, 1, 1), sample(1, 1, 2)}; }
};

// libpng's write callback, called many times for one file. The io pointer is the vector that
// WriteWithLibpng handed to png_set_write_fn, and each call adds to its end.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng requires that its error callback does not return. This one jumps back to the setjmp in
// WriteWithLibpng, which frees the structures and gives an empty result.
[[noreturn]] void Failed(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }

// Drops libpng's warnings; a warning does not stop the writing.
void Quiet(png_structp, png_const_charp) {}

// The image's rows as PNG stores them: samples packed, most significant bits first.
std::vector<Bytes> RowsOf(const Written& w) {
    // These rows have no filter byte, since libpng chooses the filter and adds it while writing.
    // Samples come from Written::sample(), the same source that Meant() reads, so the file and the
    // expected pixels agree by construction.
    std::vector<Bytes> rows;
    const int n = w.channels();
    for (int y = 0; y < w.height; ++y) {
        // The bits are rounded up to whole bytes: 13 pixels of 1 bit need (13 + 7) / 8 = 2 bytes.
        // The row starts as zeros because smaller samples are OR-ed into it, which also leaves the
        // padding bits zero.
        Bytes row((static_cast<std::size_t>(w.width * n * w.depth) + 7) / 8, 0);
        for (int x = 0; x < w.width; ++x)
            for (int c = 0; c < n; ++c) {
                const unsigned s = w.sample(x, y, c);
                const std::size_t i = static_cast<std::size_t>(x * n + c);
                // PNG stores 16-bit samples high byte first, whatever the byte order of the
                // machine.
                if (w.depth == 16) {
                    row[2 * i] = static_cast<std::uint8_t>(s >> 8);
                    row[2 * i + 1] = static_cast<std::uint8_t>(s);
                } else {
                    // Depths 1, 2, 4 and 8 divide a byte evenly, so no sample crosses into the
                    // next one. At depth 2, sample 1 starts at bit 2 and is shifted left by 8 - 2
                    // - 2 = 4, into the third and fourth bits from the top.
                    const std::size_t bit = i * static_cast<std::size_t>(w.depth);
                    row[bit / 8] |= static_cast<std::uint8_t>(s << (8 - w.depth - bit % 8));
                }
            }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The PNG written by libpng's writer; empty when libpng refuses it.
Bytes WriteWithLibpng(const Written& w) {
    // The objects here that own memory are made before setjmp, so a longjmp out of libpng passes
    // over no destructor in this function.
    Bytes out;
    std::vector<Bytes> rows = RowsOf(w);
    std::vector<png_bytep> pointers;
    // These pointers lead into the rows' own storage, so rows must stay alive and unchanged until
    // png_write_image is done.
    for (Bytes& row : rows) pointers.push_back(row.data());
    std::vector<png_color> palette;
    for (int i = 0; i < w.paletteSize(); ++i) {
        const auto e = w.paletteEntry(i);
        palette.push_back({e[0], e[1], e[2]});
    }
    const std::vector<std::uint8_t> alpha = w.paletteAlpha();
    const auto key = w.key();
    // One structure serves both keyed colour types: libpng takes gray for a gray image and red,
    // green and blue for an RGB one. A palette image uses the alpha table instead.
    png_color_16 trans{};
    trans.gray = static_cast<png_uint_16>(key[0]);
    trans.red = static_cast<png_uint_16>(key[0]);
    trans.green = static_cast<png_uint_16>(key[1]);
    trans.blue = static_cast<png_uint_16>(key[2]);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Quiet);
    png_infop info = png_create_info_struct(png);
    // Zero on the first pass; not zero when Failed jumps back here. The empty result is what the
    // test's first assertion looks for.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w.width), static_cast<png_uint_32>(w.height),
                 w.depth, w.colour, w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Every filter in use, so that each is undone somewhere.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    // A palette image must have its PLTE set before png_write_info, which is what writes it out.
    // For the other colour types the palette made above goes unused.
    if (w.colour == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (w.transparency)
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), &trans);
    png_write_info(png, info);
    // png_write_image goes through Adam7's passes itself, so it is given the full rows for
    // interlaced images too.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What the samples mean, straight 8-bit RGBA: low depths scaled up, 16 bits rounded.
std::array<unsigned, 4> Meant(const Written& w, int x, int y) {
    // Rounds to the nearest instead of keeping the high byte. At depth 4, 7 becomes 7 * 255 / 15 =
    // 119; at depth 16, 128 gives 0.498 and so 0, while 129 gives 0.502 and so 1, though the high
    // byte of both is 0.
    auto to8 = [&](unsigned s) {
        return static_cast<unsigned>(std::lround(s * 255.0 / static_cast<double>(w.largest())));
    };
    const auto key = w.key();
    switch (w.colour) {
    case PNG_COLOR_TYPE_PALETTE: {
        // The sample is an index here and must not be scaled; the palette's colours are 8-bit
        // already.
        const unsigned i = w.sample(x, y, 0);
        const auto e = w.paletteEntry(static_cast<int>(i));
        const auto alpha = w.paletteAlpha();
        return {e[0], e[1], e[2], w.transparency && i < alpha.size() ? alpha[i] : 255u};
    }
    case PNG_COLOR_TYPE_GRAY: {
        // The key is compared with the sample as stored, not with v: two 16-bit grays can round to
        // the same 8 bits when just one of them is the transparent one.
        const unsigned s = w.sample(x, y, 0), v = to8(s);
        return {v, v, v, w.transparency && s == key[0] ? 0u : 255u};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const unsigned v = to8(w.sample(x, y, 0));
        return {v, v, v, to8(w.sample(x, y, 1))};
    }
    case PNG_COLOR_TYPE_RGB: {
        const unsigned r = w.sample(x, y, 0), g = w.sample(x, y, 1), b = w.sample(x, y, 2);
        // All three samples must match the key at full depth; a match in one or two channels
        // leaves the pixel opaque.
        const bool clear = w.transparency && r == key[0] && g == key[1] && b == key[2];
        return {to8(r), to8(g), to8(b), clear ? 0u : 255u};
    }
    default:
        return {to8(w.sample(x, y, 0)), to8(w.sample(x, y, 1)), to8(w.sample(x, y, 2)),
                to8(w.sample(x, y, 3))};
    }
}

// The loops give 52 cases, each 13 x 11: 20 gray, 8 RGB, 16 palette, 4 gray with alpha and 4 RGBA.
// The sizes added at the end bring them to 58.
std::vector<Written> AllWritten() {
    const std::vector<std::pair<int, std::vector<int>>> kinds = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},  {PNG_COLOR_TYPE_RGB, {8, 16}},
        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},   {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
    std::vector<Written> all;
    for (const auto& [colour, depths] : kinds)
        for (int depth : depths)
            for (bool interlaced : {false, true}) {
                all.push_back({colour, depth, interlaced, false});
                // PNG forbids tRNS where there is an alpha channel, so just the three types
                // without one get a second case with transparency.
                const bool keyed = colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_RGB ||
                                   colour == PNG_COLOR_TYPE_PALETTE;
                if (keyed) all.push_back({colour, depth, interlaced, true});
            }
    // The smallest and largest sides, and sizes smaller than Adam7's first pass.
    all.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 1, 1});
    all.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 1, 1});
    // At 3 x 2, passes 2, 3 and 5 of Adam7 have no pixels; passes 1, 4 and 6 have one each and
    // pass 7 has the lower row of three. An empty pass has no filter bytes in the data either, so
    // a decoder that expects some loses its place.
    all.push_back({PNG_COLOR_TYPE_GRAY, 1, true, false, 3, 2});
    // A single row empties passes 3, 5 and 7; the seven pixels fall 1, 1, 2 and 3 to the passes 1,
    // 2, 4 and 6.
    all.push_back({PNG_COLOR_TYPE_PALETTE, 2, true, true, 7, 1});
    // 256 is the largest side taken; the damaged cases try 257.
    all.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, 256, 256});
    all.push_back({PNG_COLOR_TYPE_GRAY, 4, false, false, 256, 3});
    return all;
}

class WrittenByLibpng : public testing::TestWithParam<Written> {};

// The expected pixels are worked out from the samples, not taken from one of the decoders, so a
// mistake that both share would still show.
TEST_P(WrittenByLibpng, BothDecodersGiveThePixelsItsSamplesMean) {
    const Written& w = GetParam();
    const Bytes png = WriteWithLibpng(w);
    ASSERT_FALSE(png.empty()) << "libpng did not write " << w.name();

    std::string error;
    const auto ours = cursor::DecodePng(png, error);
    ASSERT_TRUE(ours) << error;
    const auto libpngs = fixtures::LibpngDecode(png, error);
    ASSERT_TRUE(libpngs) << error;
    // The sizes are asserted before the loop, since at() is then called for every x and y of the
    // written image.
    ASSERT_EQ(ours->width, w.width);
    ASSERT_EQ(ours->height, w.height);
    ASSERT_EQ(libpngs->width, w.width);
    ASSERT_EQ(libpngs->height, w.height);
    EXPECT_EQ(ours->hotX, 0);
    EXPECT_EQ(ours->hotY, 0);

    int wrong = 0;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
            const auto m = Meant(w, x, y);
            // Both decoders give premultiplied pixels, so the straight RGBA from Meant() is put
            // through the same conversion before comparing.
            const cursor::Pixel meant = cursor::Premultiplied(m[0], m[1], m[2], m[3]);
            const cursor::Pixel& a = ours->at(x, y);
            const cursor::Pixel& b = libpngs->at(x, y);
            if (a.argb != meant.argb || b.argb != meant.argb || a.inverted || b.inverted) {
                // Counts all the wrong pixels but prints the first five, or a fault in a 256 x 256
                // image would give 65536 messages.
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": meant " << std::hex << meant.argb
                                  << ", ours " << a.argb << ", libpng's " << b.argb;
            }
        }
    EXPECT_EQ(wrong, 0);

    // Reading the header alone takes a separate call in both readers, so their answers are
    // compared as well.
    const auto ourInfo = cursor::PngInfo(png, error);
    const auto libpngInfo = fixtures::LibpngInfo(png, error);
    ASSERT_TRUE(ourInfo && libpngInfo) << error;
    EXPECT_EQ(ourInfo->width, libpngInfo->width);
    EXPECT_EQ(ourInfo->height, libpngInfo->height);
    EXPECT_EQ(ourInfo->bitsPerPixel, libpngInfo->bitsPerPixel);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenByLibpng, testing::ValuesIn(AllWritten()),
                         named_cases::ByName{});

// ---- Damaged files ----

using fixtures::Chunk;
using fixtures::CrcSpoiled;
using fixtures::Deflated;
using fixtures::Ihdr;
using fixtures::kOnePixelRow;
using fixtures::OnePixelIhdr;
using fixtures::Png;

// Keeps the first part of the zlib stream and drops the remainder, which the two-argument form
// hands back through rest.
Bytes Unfinished(const Bytes& raw) {
    Bytes rest;
    return fixtures::Unfinished(raw, rest);
}

// An 8 x 8 RGBA image's rows, each led by its filter byte.
Bytes RawRgba8(std::uint8_t filter = 0, int rows = 8) {
    // With the defaults this is 8 rows of 1 + 32 bytes, 264 in all. Filter 0 means that the bytes
    // are the samples themselves. Other arguments give an undefined filter or too few rows.
    Bytes raw;
    for (int y = 0; y < rows; ++y) {
        raw.push_back(filter);
        for (int i = 0; i < 8 * 4; ++i) raw.push_back(static_cast<std::uint8_t>(y * 31 + i * 7));
    }
    return raw;
}

// The sound file that many damaged cases start from. Their offsets rest on its layout: 8 bytes of
// signature, 25 of IHDR (length 4, type 4, data 13, CRC 4), then IDAT, then 12 of an empty IEND. A
// chunk added before IDAT would shift them.
Bytes GoodPng() {
    return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Deflated(RawRgba8())),
                Chunk("IEND", {})});
}

// The file is given as a function, so it is built when its test runs and not when the table is.
struct Damaged {
    const char* name;
    std::function<Bytes()> make;
};

// Works on its own copy and changes one bit. An offset past the end throws from at() instead of
// leaving the file undamaged unnoticed.
Bytes Flipped(Bytes png, std::size_t at) {
    png.at(at) ^= 0x40;
    return png;
}


// A one-entry palette, and a picture of that entry, for the images of one colour type or another.
Bytes PaletteOfOne() { return Chunk("PLTE", {10, 20, 30}); }
Bytes OnePixelOf(int colour) {
    // One row: the filter byte 0, then three samples for RGB or a single one for gray and palette.
    // Index 0 is within the one-entry palette, so the pixel data itself is in order.
    const Bytes rows = colour == PNG_COLOR_TYPE_RGB ? Bytes{0, 1, 2, 3} : Bytes{0, 0};
    return Png({Ihdr(1, 1, 8, colour), PaletteOfOne(), PaletteOfOne(), Chunk("IDAT", Deflated(rows)),
                Chunk("IEND", {})});
}

// Offset 30, the sum 8 + 8 + 13 + 1, is the second byte of IHDR's CRC. Offset 18 is the third byte
// of the width, which turns 8 into 16392 while the CRC stays that of the old data.
const Damaged kDamaged[] = {
    {"NoSignature", [] { return Flipped(GoodPng(), 1); }},
    {"SignatureAlone", [] { return Png({}); }},
    {"IhdrCrcWrong", [] { return Flipped(GoodPng(), 8 + 8 + 13 + 1); }},
    {"IhdrDataWrongUnderItsCrc", [] { return Flipped(GoodPng(), 8 + 8 + 2); }},
    {"IdatCrcWrong",
     [] {
         Bytes png = GoodPng();
         return Flipped(png, png.size() - 12 - 2);  // the last byte of IDAT's CRC but one
     }},
    {"EndsInsideIdat",
     [] {
         Bytes png = GoodPng();
         // Leaves the signature, the whole IHDR, IDAT's length and type, and ten bytes of its
         // data.
         png.resize(8 + 25 + 8 + 10);
         return png;
     }},
    {"EndsInsideIhdr", [] {
         Bytes png = GoodPng();
         // Cuts IHDR after its length, its type and the four bytes of the width.
         png.resize(8 + 12);
         return png;
     }},
    {"FirstChunkNotIhdr",
     [] {
         // tEXt is a chunk libpng knows, so it refuses it here too; one of an unknown type has a
         // test of its own below.
         return Png({Chunk("tEXt", {'a', 0, 'b'}), Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA),
                     Chunk("IDAT", Deflated(RawRgba8())), Chunk("IEND", {})});
     }},
    {"NoImageData", [] { return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IEND", {})}); }},
    {"WidthZero",
     [] {
         return Png({Ihdr(0, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Deflated(RawRgba8())),
                     Chunk("IEND", {})});
     }},
    {"Wider_than_256",
     [] {
         return Png({Ihdr(257, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Deflated(RawRgba8())),
                     Chunk("IEND", {})});
     }},
    {"RgbOf4Bits",
     [] {
         return Png({Ihdr(8, 8, 4, PNG_COLOR_TYPE_RGB), Chunk("IDAT", Deflated(RawRgba8())),
                     Chunk("IEND", {})});
     }},
    {"ColourType5",
     [] { return Png({Ihdr(8, 8, 8, 5), Chunk("IDAT", Deflated(RawRgba8())), Chunk("IEND", {})}); }},
    {"PaletteImageWithoutPlte",
     [] {
         // Eight rows of a filter byte and eight indexes, all zero: the image data is complete, so
         // the lack of a palette is what is wrong.
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_PALETTE), Chunk("IDAT", Deflated(Bytes(8 * 9, 0))),
                     Chunk("IEND", {})});
     }},
    {"UnknownCriticalChunk",
     [] {
         // The capital first letter marks a chunk as critical, so a reader that does not know it
         // must give up instead of skipping it.
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("ZZZZ", {1, 2, 3}),
                     Chunk("IDAT", Deflated(RawRgba8())), Chunk("IEND", {})});
     }},
    {"DeflateDamaged",
     [] {
         Bytes data = Deflated(RawRgba8());
         // A zlib header read as a 16-bit number must divide by 31; 0x7800 is 30720, which leaves
         // 30.
         data[0] = 0x78;
         data[1] = 0x00;  // a zlib header whose check fails
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", data), Chunk("IEND", {})});
     }},
    {"TooLittleImageData",
     [] {
         // Five rows of 33 bytes, 165 of the 264 needed, in a zlib stream that is itself whole.
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Deflated(RawRgba8(0, 5))),
                     Chunk("IEND", {})});
     }},
    {"FilterType7",
     [] {
         // PNG defines the filter types 0 to 4.
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Deflated(RawRgba8(7))),
                     Chunk("IEND", {})});
     }},
    {"InterlaceMethod2",
     [] {
         Bytes ihdr = Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA);
         // Takes the 13 data bytes out of the chunk, without length, type and CRC. The last of
         // them is the interlace method, for which PNG defines 0 and 1. Making the chunk anew
         // gives it a matching CRC, so the refusal is due to the method and not to the checksum.
         Bytes body(ihdr.begin() + 8, ihdr.end() - 4);
         body[12] = 2;
         return Png({Chunk("IHDR", body), Chunk("IDAT", Deflated(RawRgba8())), Chunk("IEND", {})});
     }},
    // A chunk's type is four letters; libpng reads no further than one of other bytes.
    {"AChunkTypeOfOtherThanLetters", fixtures::OnePixelWithAChunkTypeOfOtherThanLetters},
    // PNG allows one PLTE, whatever the colour type: libpng takes a second nowhere.
    {"APaletteTwiceInAPaletteImage", [] { return OnePixelOf(PNG_COLOR_TYPE_PALETTE); }},
    {"APaletteTwiceInAnRgbImage", [] { return OnePixelOf(PNG_COLOR_TYPE_RGB); }},
    {"APaletteTwiceInAGrayImage", [] { return OnePixelOf(PNG_COLOR_TYPE_GRAY); }},
    // The image data is one zlib stream, which must end in the IDAT chunks, whole.
    {"ImageDataWhoseStreamHasNoEnd",
     [] { return Png({OnePixelIhdr(), Chunk("IDAT", Unfinished(kOnePixelRow)), Chunk("IEND", {})}); }},
    {"ImageDataWhoseStreamEndsInADamagedChunk",
     [] {
         Bytes rest;
         // The same split of the stream over two chunks is taken when both are whole, as a sound
         // case below shows; here the second one's CRC is spoiled.
         const Bytes start = fixtures::Unfinished(kOnePixelRow, rest);
         return Png({OnePixelIhdr(), Chunk("IDAT", start), CrcSpoiled(Chunk("IDAT", rest)),
                     Chunk("IEND", {})});
     }},
    {"ImageDataWhoseStreamEndsPastTheFile",
     [] { return Png({OnePixelIhdr(), Chunk("IDAT", Unfinished(kOnePixelRow))}); }},
};

class DamagedPng : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedPng, IsRefusedByBothDecodersWithAReason) {
    const Bytes png = GetParam().make();
    // Two strings, so that a reason from one decoder cannot hide that the other gave none.
    std::string ours, libpngs;
    EXPECT_FALSE(cursor::DecodePng(png, ours));
    EXPECT_FALSE(fixtures::LibpngDecode(png, libpngs));
    EXPECT_FALSE(ours.empty());
    EXPECT_FALSE(libpngs.empty());
    // A refusal by the header shows when only the header is read.
    std::string ignored;
    // The two must agree in either direction: both refuse a width of zero here, and both may take
    // a header whose fault lies in the image data after it.
    EXPECT_EQ(cursor::PngInfo(png, ignored).has_value(),
              fixtures::LibpngInfo(png, ignored).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPng, testing::ValuesIn(kDamaged), named_cases::ByName{});

// Damaged after the image: the image data ends where its zlib stream ends, and nothing after it
// is the image's, as libpng reads it.
struct Sound {
    const char* name;
    std::function<Bytes()> make;
};

Bytes OnePixelPng(std::initializer_list<Bytes> after) {
    // No IEND is added here; a case that wants one passes it in after, and the empty list gives a
    // file that stops after its IDAT.
    Bytes png = Png({OnePixelIhdr(), Chunk("IDAT", Deflated(kOnePixelRow))});
    for (const Bytes& c : after) png.insert(png.end(), c.begin(), c.end());
    return png;
}

const Sound kSound[] = {
    {"NoIendAfterTheImage", [] { return OnePixelPng({}); }},
    {"AnIdatWithItsCrcWrongAfterTheImage", fixtures::OnePixelWithADamagedIdatAfterIt},
    {"AChunkTypeOfOtherThanLettersAfterTheImage",
     [] { return OnePixelPng({Chunk({'\x25', 'S', 'R', '\xDD'}, {0, 0}), Chunk("IEND", {})}); }},
    {"AnAncillaryChunkWithItsCrcWrong",
     [] {
         // The small first letter of tEXt marks it as ancillary, so its bad CRC costs the chunk
         // and not the picture.
         return Png({OnePixelIhdr(), CrcSpoiled(Chunk("tEXt", {'a', 0, 'b'})),
                     Chunk("IDAT", Deflated(kOnePixelRow)), Chunk("IEND", {})});
     }},
    {"AStreamEndingInALaterChunk",
     [] {
         Bytes rest;
         const Bytes start = fixtures::Unfinished(kOnePixelRow, rest);
         // Consecutive IDAT chunks carry one zlib stream, so inflating must go on from one to the
         // next instead of starting again.
         return Png({OnePixelIhdr(), Chunk("IDAT", start), Chunk("IDAT", rest), Chunk("IEND", {})});
     }},
};

class SoundPng : public testing::TestWithParam<Sound> {};

TEST_P(SoundPng, IsTakenByBothDecodersAsItsImage) {
    const Bytes png = GetParam().make();
    std::string error;
    const auto ours = cursor::DecodePng(png, error);
    ASSERT_TRUE(ours) << error;
    const auto libpngs = fixtures::LibpngDecode(png, error);
    ASSERT_TRUE(libpngs) << error;
    // Asserted before pixels[0] is read.
    ASSERT_EQ(ours->pixels.size(), 1u);
    EXPECT_EQ(ours->pixels, libpngs->pixels);
    EXPECT_EQ(ours->pixels[0].argb, cursor::Premultiplied(0, 0, 0, 255).argb);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundPng, testing::ValuesIn(kSound), named_cases::ByName{});

// PNG wants IHDR first. libpng reads past a chunk of a type it does not know there (but not past
// one it knows, nor a critical one); the decoder keeps to PNG's rule, the one place where it
// refuses what libpng takes.
TEST(PngDecoder, RefusesAnyChunkBeforeIhdrWhereLibpngReadsPastAnUnknownOne) {
    // The small p marks the chunk as ancillary, which is why libpng may skip it.
    const Bytes png = Png({Chunk("prVt", {'a', 'b'}), OnePixelIhdr(),
                           Chunk("IDAT", Deflated(kOnePixelRow)), Chunk("IEND", {})});
    std::string ours, libpngs;
    EXPECT_FALSE(cursor::PngInfo(png, ours));
    EXPECT_EQ(ours, "the PNG does not decode: the first chunk is not IHDR");
    EXPECT_TRUE(fixtures::LibpngDecode(png, libpngs)) << libpngs;
}

TEST(PngDecoder, TellsAPictureTooLargeForACursorInTheLibpngReadersWords) {
    // The image data is that of an 8 x 8 picture and would not fill 300 x 20, but the size is
    // refused from the header. Of the two sides just the width is too large, yet the message names
    // both.
    const Bytes png = Png({Ihdr(300, 20, 8, PNG_COLOR_TYPE_RGB_ALPHA),
                           Chunk("IDAT", Deflated(RawRgba8())), Chunk("IEND", {})});
    std::string ours, libpngs;
    EXPECT_FALSE(cursor::PngInfo(png, ours));
    EXPECT_FALSE(fixtures::LibpngInfo(png, libpngs));
    EXPECT_EQ(ours, "the PNG is 300 x 20; a cursor is 1 to 256 pixels a side");
    EXPECT_EQ(ours, libpngs);
}

TEST(PngDecoder, TakesTheImageAndLeavesOutDataBeyondIt) {
    Bytes raw = RawRgba8();
    // The extra bytes go into the same zlib stream, which inflates to 764 bytes where the image
    // needs 264.
    raw.insert(raw.end(), 500, 0xAB);
    const Bytes png = Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Deflated(raw)),
                           Chunk("IEND", {})});
    std::string error;
    const auto ours = cursor::DecodePng(png, error);
    ASSERT_TRUE(ours) << error;
    // GoodPng() has the same rows without the extra bytes, so its pixels are the ones expected.
    const auto good = cursor::DecodePng(GoodPng(), error);
    ASSERT_TRUE(good) << error;
    ASSERT_EQ(ours->pixels.size(), good->pixels.size());
    for (std::size_t i = 0; i < good->pixels.size(); ++i) EXPECT_EQ(ours->pixels[i].argb, good->pixels[i].argb);
}

TEST(PngDecoder, DrawsAPaletteIndexPastThePaletteOpaqueBlack) {
    // Two entries, index 3 used: libpng draws it so, and no read goes past the palette.
    Bytes raw;
    // 0x1B is 00 01 10 11 in bits, so each row uses the indexes 0 to 3 in order, of which 2 and 3
    // have no entry.
    for (int y = 0; y < 2; ++y) raw.insert(raw.end(), {0, 0x1B});  // 2 bits: 0, 1, 2, 3
    const Bytes png = Png({Ihdr(4, 2, 2, PNG_COLOR_TYPE_PALETTE), Chunk("PLTE", {10, 20, 30, 40, 50, 60}),
                           Chunk("IDAT", Deflated(raw)), Chunk("IEND", {})});
    std::string error;
    const auto ours = cursor::DecodePng(png, error);
    ASSERT_TRUE(ours) << error;
    const auto libpngs = fixtures::LibpngDecode(png, error);
    ASSERT_TRUE(libpngs) << error;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ours->at(x, 1).argb, libpngs->at(x, 1).argb) << x;
    EXPECT_EQ(ours->at(3, 0).argb, cursor::Premultiplied(0, 0, 0, 255).argb);
    EXPECT_EQ(ours->at(1, 0).argb, cursor::Premultiplied(40, 50, 60, 255).argb);
}

// A palette longer than the bit depth can index keeps the entries it can, as libpng keeps them:
// a tRNS for more entries than that no longer fits, and is left out.
TEST(PngDecoder, KeepsThePaletteEntriesItsBitDepthIndexes) {
    // One bit indexes two entries, though PLTE has four. The tRNS has three values, more than two,
    // so it is dropped; if it were kept, both pixels would be transparent. The data byte 0x40
    // starts with the bits 0 and 1, one pixel of each usable entry.
    const Bytes png = Png({Ihdr(2, 1, 1, PNG_COLOR_TYPE_PALETTE),
                           Chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3}),
                           Chunk("tRNS", {0, 0, 0}), Chunk("IDAT", Deflated({0, 0x40})), Chunk("IEND", {})});
    std::string error;
    const auto ours = cursor::DecodePng(png, error);
    ASSERT_TRUE(ours) << error;
    const auto libpngs = fixtures::LibpngDecode(png, error);
    ASSERT_TRUE(libpngs) << error;
    EXPECT_EQ(ours->pixels, libpngs->pixels);
    EXPECT_EQ(ours->at(0, 0).argb, cursor::Premultiplied(10, 20, 30, 255).argb);
    EXPECT_EQ(ours->at(1, 0).argb, cursor::Premultiplied(40, 50, 60, 255).argb);
    const auto info = cursor::PngInfo(png, error);
    ASSERT_TRUE(info) << error;
    // The figure reported is 8 although the samples of this file have one bit.
    EXPECT_EQ(info->bitsPerPixel, 8);
}

}  // namespace
