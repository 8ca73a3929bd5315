// The PNG decoder over zlib (for builds without libpng) held to libpng's reader: images of every
// colour type and bit depth, written by libpng's own writer, give both the pixels their samples
// mean; damaged files are refused by both.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "arrow_image.h"
#include "named_cases.h"
#include "png_image.h"
#include "png_inflate.h"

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

    // Gives the readable test name; the size at its end keeps the extra sizes of AllWritten apart
    // from the 13 x 11 cases. A 2-bit palette image with tRNS, interlaced, 7 by 1, is
    // "Palette2TrnsInterlaced_7x1". A colour type missing from the map makes at() throw.
    std::string name() const {
        static const std::map<int, std::string> kColours = {
            {PNG_COLOR_TYPE_GRAY, "Gray"},          {PNG_COLOR_TYPE_RGB, "Rgb"},
            {PNG_COLOR_TYPE_PALETTE, "Palette"},    {PNG_COLOR_TYPE_GRAY_ALPHA, "GrayAlpha"},
            {PNG_COLOR_TYPE_RGB_ALPHA, "Rgba"}};
        return kColours.at(colour) + std::to_string(depth) + (transparency ? "Trns" : "") +
               (interlaced ? "Interlaced" : "") + "_" + std::to_string(width) + "x" +
               std::to_string(height);
    }
    // Samples per pixel. A palette image has one, the index, as grey has.
    int channels() const {
        return colour == PNG_COLOR_TYPE_RGB         ? 3
               : colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
               : colour == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                     : 1;
    }
    // The highest value a sample can take, and the mask that keeps a sample within its depth: 3
    // for 2 bits, 65535 for 16.
    unsigned largest() const { return (1u << depth) - 1; }
    // Every sample of the image, a pattern that reaches both ends of the range.
    unsigned sample(int x, int y, int c) const {
        // The sum stays well inside int for sides up to 256; the product is unsigned, so it wraps
        // modulo 2^32 by definition and gives the same pattern on every run.
        const unsigned v = static_cast<unsigned>(x * 7919 + y * 104729 + c * 1299709) * 2654435761u;
        const unsigned s = (v >> 7) & largest();
        // Pixels on every fifth diagonal take the extremes: at (0, 0) an 8-bit RGBA image holds
        // 255, 0, 255, 0, so it is also fully transparent there.
        return (x + y) % 5 == 0 ? (c % 2 == 0 ? largest() : 0) : s;
    }
    // WriteWithLibpng builds a palette for every image, whatever its type, so the cap holds a
    // 16-bit depth to 256 entries instead of 65536.
    int paletteSize() const { return std::min(1 << depth, 256); }
    // Alpha for the first half of the palette, the rest opaque.
    std::vector<std::uint8_t> paletteAlpha() const {
        // Shorter than the palette on purpose: tRNS may stop early, and the entries after it count
        // as opaque. At 2 bits it is {0, 97}, leaving entries 2 and 3 opaque.
        std::vector<std::uint8_t> alpha;
        for (int i = 0; i < std::max(1, paletteSize() / 2); ++i)
            alpha.push_back(static_cast<std::uint8_t>((i * 97) % 256));
        return alpha;
    }
    // Each component wraps modulo 256 in its cast. Entry 2 is 74, 233, 4; at entry 24 green is 255
    // - 264 = -9, stored as 247.
    std::array<std::uint8_t, 3> paletteEntry(int i) const {
        return {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                static_cast<std::uint8_t>(i * i)};
    }
    // The transparent colour: that of pixel (1, 1), so that it occurs.
    std::array<unsigned, 3> key() const { return {sample(1, 1, 0), sample(1, 1, 1), sample(1, 1, 2)}; }
};

// libpng's write callback, called once for each piece of output. The io pointer is the Bytes that
// WriteWithLibpng registered, so the pieces gather there in order.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng requires that its error handler never return. The jump lands at the setjmp in
// WriteWithLibpng, which releases the structs and gives back an empty file.
[[noreturn]] void Failed(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }

// Drops libpng's warnings, which its default handler would print among the test output.
void Quiet(png_structp, png_const_charp) {}

// The image's rows as PNG stores them: samples packed, most significant bits first.
std::vector<Bytes> RowsOf(const Written& w) {
    std::vector<Bytes> rows;
    const int n = w.channels();
    for (int y = 0; y < w.height; ++y) {
        // The bits are rounded up to whole bytes: 13 one-bit grey pixels need 13 bits, so 2 bytes.
        // The row starts at zero because samples are ORed in, and the spare bits at its end stay
        // zero.
        Bytes row((static_cast<std::size_t>(w.width * n * w.depth) + 7) / 8, 0);
        for (int x = 0; x < w.width; ++x)
            for (int c = 0; c < n; ++c) {
                const unsigned s = w.sample(x, y, c);
                const std::size_t i = static_cast<std::size_t>(x * n + c);
                if (w.depth == 16) {
                    // PNG stores 16-bit samples high byte first, whatever the byte order of the
                    // machine.
                    row[2 * i] = static_cast<std::uint8_t>(s >> 8);
                    row[2 * i + 1] = static_cast<std::uint8_t>(s);
                } else {
                    const std::size_t bit = i * static_cast<std::size_t>(w.depth);
                    // Depths below 16 divide 8, so no sample straddles two bytes. With 2 bits,
                    // sample 1 starts at bit 2 and is shifted left by 8 - 2 - 2 = 4, next to
                    // sample 0 in the top two bits. At 8 bits the shift is 0.
                    row[bit / 8] |= static_cast<std::uint8_t>(s << (8 - w.depth - bit % 8));
                }
            }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The PNG written by libpng's writer; empty when libpng refuses it.
Bytes WriteWithLibpng(const Written& w) {
    Bytes out;
    std::vector<Bytes> rows = RowsOf(w);
    std::vector<png_bytep> pointers;
    // These point into the buffers of rows, which must neither be resized nor go away before
    // png_write_image has run.
    for (Bytes& row : rows) pointers.push_back(row.data());
    std::vector<png_color> palette;
    for (int i = 0; i < w.paletteSize(); ++i) {
        const auto e = w.paletteEntry(i);
        palette.push_back({e[0], e[1], e[2]});
    }
    const std::vector<std::uint8_t> alpha = w.paletteAlpha();
    const auto key = w.key();
    png_color_16 trans{};
    // Grey images use the gray field and RGB images the other three, so the first key sample fills
    // both gray and red. Palette images take the alpha list instead.
    trans.gray = static_cast<png_uint_16>(key[0]);
    trans.red = static_cast<png_uint_16>(key[0]);
    trans.green = static_cast<png_uint_16>(key[1]);
    trans.blue = static_cast<png_uint_16>(key[2]);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Quiet);
    png_infop info = png_create_info_struct(png);
    // Errors in the calls below come back here with a nonzero value. The vectors are all built
    // before this point, so the jump skips no destructor. Clearing the output keeps a half-written
    // file from passing for a good one.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, Append, nullptr);
    // The header settings, palette and transparency have to be set before png_write_info, which
    // writes them out ahead of the image data.
    png_set_IHDR(png, info, static_cast<png_uint_32>(w.width), static_cast<png_uint_32>(w.height),
                 w.depth, w.colour, w.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Every filter in use, so that each is undone somewhere.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    if (w.colour == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (w.transparency)
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), &trans);
    png_write_info(png, info);
    // Takes whole rows even for an interlaced image: libpng makes the Adam7 passes from them
    // itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What the samples mean, straight 8-bit RGBA: low depths scaled up, 16 bits rounded.
std::array<unsigned, 4> Meant(const Written& w, int x, int y) {
    // Scales by 255 / largest and rounds to nearest. A 2-bit 1 becomes 85; a 16-bit 200 is 0.78
    // and becomes 1, where taking just the high byte would give 0.
    auto to8 = [&](unsigned s) {
        return static_cast<unsigned>(std::lround(s * 255.0 / static_cast<double>(w.largest())));
    };
    const auto key = w.key();
    switch (w.colour) {
    case PNG_COLOR_TYPE_PALETTE: {
        const unsigned i = w.sample(x, y, 0);
        const auto e = w.paletteEntry(static_cast<int>(i));
        const auto alpha = w.paletteAlpha();
        // An index past the alpha list is opaque, as is every index when the image has no tRNS.
        return {e[0], e[1], e[2], w.transparency && i < alpha.size() ? alpha[i] : 255u};
    }
    case PNG_COLOR_TYPE_GRAY: {
        const unsigned s = w.sample(x, y, 0), v = to8(s);
        // The key is compared with the sample as stored, before scaling: different 16-bit greys
        // can share one 8-bit value, and only the exact match is transparent.
        return {v, v, v, w.transparency && s == key[0] ? 0u : 255u};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const unsigned v = to8(w.sample(x, y, 0));
        return {v, v, v, to8(w.sample(x, y, 1))};
    }
    case PNG_COLOR_TYPE_RGB: {
        const unsigned r = w.sample(x, y, 0), g = w.sample(x, y, 1), b = w.sample(x, y, 2);
        // All three samples have to match the key; a pixel sharing just its red with the key stays
        // opaque.
        const bool clear = w.transparency && r == key[0] && g == key[1] && b == key[2];
        return {to8(r), to8(g), to8(b), clear ? 0u : 255u};
    }
    default:
        return {to8(w.sample(x, y, 0)), to8(w.sample(x, y, 1)), to8(w.sample(x, y, 2)),
                to8(w.sample(x, y, 3))};
    }
}

// Crosses the colour types with the depths PNG allows them, plain and interlaced, then adds odd
// sizes. That makes 30 images without tRNS, 22 with it and 6 of special size.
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
                // PNG forbids tRNS for the two types that carry an alpha channel, so those get no
                // second image.
                const bool keyed = colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_RGB ||
                                   colour == PNG_COLOR_TYPE_PALETTE;
                if (keyed) all.push_back({colour, depth, interlaced, true});
            }
    // The smallest and largest sides, and sizes smaller than Adam7's first pass.
    all.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 1, 1});
    all.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 1, 1});
    // At 3 x 2 the Adam7 passes 2, 3 and 5 hold no pixels, since they start at column 4, row 4 and
    // row 2. A decoder must skip them without expecting even a filter byte.
    all.push_back({PNG_COLOR_TYPE_GRAY, 1, true, false, 3, 2});
    all.push_back({PNG_COLOR_TYPE_PALETTE, 2, true, true, 7, 1});
    all.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, 256, 256});
    all.push_back({PNG_COLOR_TYPE_GRAY, 4, false, false, 256, 3});
    return all;
}

class WrittenByLibpng : public testing::TestWithParam<Written> {};

// Checks each decoder against Meant rather than merely against the other, so an error common to
// both would still show.
TEST_P(WrittenByLibpng, BothDecodersGiveThePixelsItsSamplesMean) {
    const Written& w = GetParam();
    const Bytes png = WriteWithLibpng(w);
    ASSERT_FALSE(png.empty()) << "libpng did not write " << w.name();

    std::string error;
    const auto ours = cursor::InflatePng(png, error);
    ASSERT_TRUE(ours) << error;
    const auto libpngs = cursor::DecodePng(png, error);
    ASSERT_TRUE(libpngs) << error;
    ASSERT_EQ(ours->width, w.width);
    ASSERT_EQ(ours->height, w.height);
    ASSERT_EQ(libpngs->width, w.width);
    ASSERT_EQ(libpngs->height, w.height);
    EXPECT_EQ(ours->hotX, 0);
    EXPECT_EQ(ours->hotY, 0);

    // libpng 1.6's simplified reader takes the low byte of each 16-bit sample of an interlaced
    // image for the sample: there, only ours is held to what the samples mean.
    const bool libpngReadsIt = !(w.depth == 16 && w.interlaced);
    // Counts every bad pixel but describes only the first five, so a decoder that is wrong
    // throughout does not flood the log.
    int wrong = 0;
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
            const auto m = Meant(w, x, y);
            // The decoders return premultiplied pixels, so the straight RGBA of Meant goes through
            // the same conversion before it is compared.
            const cursor::Pixel meant = cursor::Premultiplied(m[0], m[1], m[2], m[3]);
            const cursor::Pixel& a = ours->at(x, y);
            // Where libpng's reader is excused, its pixel is replaced by the expected one and its
            // half of the test below passes trivially.
            const cursor::Pixel& b = libpngReadsIt ? libpngs->at(x, y) : meant;
            if (a.argb != meant.argb || b.argb != meant.argb || a.inverted || b.inverted) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": meant " << std::hex << meant.argb
                                  << ", ours " << a.argb << ", libpng's " << b.argb;
            }
        }
    EXPECT_EQ(wrong, 0);

    // Here the two readers are compared with each other only; the case states no bit count of its
    // own.
    const auto ourInfo = cursor::InflatedPngInfo(png, error);
    const auto libpngInfo = cursor::PngInfo(png, error);
    ASSERT_TRUE(ourInfo && libpngInfo) << error;
    EXPECT_EQ(ourInfo->width, libpngInfo->width);
    EXPECT_EQ(ourInfo->height, libpngInfo->height);
    EXPECT_EQ(ourInfo->bitsPerPixel, libpngInfo->bitsPerPixel);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenByLibpng, testing::ValuesIn(AllWritten()),
                         named_cases::ByName{});

// ---- Damaged files ----

void Put32(Bytes& out, std::uint32_t v) {
    // Most significant byte first, as PNG wants its integers: 300 is written 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Frames a body as a PNG chunk: length, type, body, CRC. The CRC is always right for what is
// passed in, so a test that damages a body beforehand gets a file whose only fault is that body.
Bytes Chunk(const std::string& type, const Bytes& body) {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(body.size()));
    for (char c : type) out.push_back(static_cast<std::uint8_t>(c));
    out.insert(out.end(), body.begin(), body.end());
    // The length field counts the body alone, and the CRC covers type and body but not the length,
    // hence the start at byte 4.
    Put32(out, static_cast<std::uint32_t>(crc32(0, &out[4], static_cast<uInt>(out.size() - 4))));
    return out;
}

// Nothing is checked, so impossible sizes, depths and colour types can be written. The three zeros
// are the compression, filter and interlace methods; the body is 13 bytes and the whole chunk 25.
Bytes Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colour) {
    Bytes body;
    Put32(body, width);
    Put32(body, height);
    body.insert(body.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colour), 0, 0, 0});
    return Chunk("IHDR", body);
}

Bytes Compressed(const Bytes& raw) {
    // compressBound gives the worst case to allocate; compress then puts the true length in size,
    // and the resize cuts off the unused tail.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

// An 8 x 8 RGBA image's rows, each led by its filter byte.
Bytes RawRgba8(std::uint8_t filter = 0, int rows = 8) {
    // Each row is 33 bytes, a filter byte and 8 pixels of 4, so the default image is 264 bytes.
    // The parameters let a case ask for an undefined filter or too few rows.
    Bytes raw;
    for (int y = 0; y < rows; ++y) {
        raw.push_back(filter);
        for (int i = 0; i < 8 * 4; ++i) raw.push_back(static_cast<std::uint8_t>(y * 31 + i * 7));
    }
    return raw;
}

const Bytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Joins the chunks in the order given and adds none, which lets the cases below leave out, repeat
// or misplace them.
Bytes Png(std::initializer_list<Bytes> chunks) {
    Bytes out = kSignature;
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// The sound file that most damage starts from. Its layout fixes the offsets used below: signature
// at 0, IHDR at 8, IDAT at 33, and IEND in the last 12 bytes.
Bytes GoodPng() {
    return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Compressed(RawRgba8())),
                Chunk("IEND", {})});
}

// One broken file. It is held as a function, so its bytes are made when its test runs and not
// while the table is initialised.
struct Damaged {
    const char* name;
    std::function<Bytes()> make;
};

// Works on its own copy and flips one bit, so the byte is sure to change; at() throws if the
// offset lies outside the file.
Bytes Flipped(Bytes png, std::size_t at) {
    png.at(at) ^= 0x40;
    return png;
}

// Each case has a file that both decoders must refuse. In the flipped ones, the IHDR body starts
// at 8 + 8 = 16 and its CRC at 29: offset 30 hits the CRC, and offset 18 turns the width 8 into
// 0x4008 while the CRC stays as it was.
const Damaged kDamaged[] = {
    {"NoSignature", [] { return Flipped(GoodPng(), 1); }},
    {"SignatureAlone", [] { return kSignature; }},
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
         // Signature, the whole IHDR, the length and type of IDAT, then ten bytes of its data.
         png.resize(8 + 25 + 8 + 10);
         return png;
     }},
    {"EndsInsideIhdr", [] {
         Bytes png = GoodPng();
         // Cuts after the width: the length, the type and the first 4 of the 13 body bytes remain.
         png.resize(8 + 12);
         return png;
     }},
    {"FirstChunkNotIhdr",
     [] {
         return Png({Chunk("tEXt", {'a', 0, 'b'}), Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA),
                     Chunk("IDAT", Compressed(RawRgba8())), Chunk("IEND", {})});
     }},
    {"NoImageData", [] { return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IEND", {})}); }},
    {"WidthZero",
     [] {
         return Png({Ihdr(0, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Compressed(RawRgba8())),
                     Chunk("IEND", {})});
     }},
    {"Wider_than_256",
     [] {
         return Png({Ihdr(257, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Compressed(RawRgba8())),
                     Chunk("IEND", {})});
     }},
    {"RgbOf4Bits",
     [] {
         return Png({Ihdr(8, 8, 4, PNG_COLOR_TYPE_RGB), Chunk("IDAT", Compressed(RawRgba8())),
                     Chunk("IEND", {})});
     }},
    {"ColourType5",
     [] { return Png({Ihdr(8, 8, 8, 5), Chunk("IDAT", Compressed(RawRgba8())), Chunk("IEND", {})}); }},
    {"PaletteImageWithoutPlte",
     [] {
         // Eight rows of a filter byte and eight indices, all zero: the data fits the header, so
         // the lack of PLTE is the fault.
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_PALETTE), Chunk("IDAT", Compressed(Bytes(8 * 9, 0))),
                     Chunk("IEND", {})});
     }},
    {"UnknownCriticalChunk",
     [] {
         // A capital first letter marks a chunk as critical, so a reader that does not know it may
         // not skip it.
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("ZZZZ", {1, 2, 3}),
                     Chunk("IDAT", Compressed(RawRgba8())), Chunk("IEND", {})});
     }},
    {"DeflateDamaged",
     [] {
         Bytes data = Compressed(RawRgba8());
         data[0] = 0x78;
         // The two bytes read as one big-endian number must be a multiple of 31; 0x7800 is 30720,
         // which leaves 30. Chunk computes its CRC afterwards, so the fault is met only on
         // inflating.
         data[1] = 0x00;  // a zlib header whose check fails
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", data), Chunk("IEND", {})});
     }},
    {"TooLittleImageData",
     [] {
         // Five rows of the eight declared, 165 bytes of 264, in a zlib stream that is itself
         // complete.
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Compressed(RawRgba8(0, 5))),
                     Chunk("IEND", {})});
     }},
    {"FilterType7",
     [] {
         // PNG defines the filter types 0 to 4 only.
         return Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Compressed(RawRgba8(7))),
                     Chunk("IEND", {})});
     }},
    {"InterlaceMethod2",
     [] {
         Bytes ihdr = Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA);
         // Strips length and type from the front and the CRC from the end, changes the last body
         // byte, the interlace method, and frames the body again so that its CRC is right.
         Bytes body(ihdr.begin() + 8, ihdr.end() - 4);
         body[12] = 2;
         return Png({Chunk("IHDR", body), Chunk("IDAT", Compressed(RawRgba8())), Chunk("IEND", {})});
     }},
};

class DamagedPng : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedPng, IsRefusedByBothDecodersWithAReason) {
    const Bytes png = GetParam().make();
    // A string for each decoder, so that a reason given by one cannot hide the other's silence.
    std::string ours, libpngs;
    EXPECT_FALSE(cursor::InflatePng(png, ours));
    EXPECT_FALSE(cursor::DecodePng(png, libpngs));
    EXPECT_FALSE(ours.empty());
    EXPECT_FALSE(libpngs.empty());
    // A refusal by the header shows when only the header is read.
    std::string ignored;
    // Neither outcome is demanded, only the same one from both, since damage after the header need
    // not show here.
    EXPECT_EQ(cursor::InflatedPngInfo(png, ignored).has_value(), cursor::PngInfo(png, ignored).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPng, testing::ValuesIn(kDamaged), named_cases::ByName{});

TEST(InflatedPng, TellsAPictureTooLargeForACursorInTheLibpngReadersWords) {
    // Only the width is out of range; the height of 20 is allowed, and the message has to name
    // both.
    const Bytes png = Png({Ihdr(300, 20, 8, PNG_COLOR_TYPE_RGB_ALPHA),
                           Chunk("IDAT", Compressed(RawRgba8())), Chunk("IEND", {})});
    std::string ours, libpngs;
    EXPECT_FALSE(cursor::InflatedPngInfo(png, ours));
    EXPECT_FALSE(cursor::PngInfo(png, libpngs));
    EXPECT_EQ(ours, "the PNG is 300 x 20; a cursor is 1 to 256 pixels a side");
    EXPECT_EQ(ours, libpngs);
}

TEST(InflatedPng, TakesTheImageAndLeavesOutDataBeyondIt) {
    Bytes raw = RawRgba8();
    // The surplus lies inside the same zlib stream: 764 bytes are inflated where the image needs
    // 264.
    raw.insert(raw.end(), 500, 0xAB);
    const Bytes png = Png({Ihdr(8, 8, 8, PNG_COLOR_TYPE_RGB_ALPHA), Chunk("IDAT", Compressed(raw)),
                           Chunk("IEND", {})});
    std::string error;
    const auto ours = cursor::InflatePng(png, error);
    ASSERT_TRUE(ours) << error;
    const auto good = cursor::InflatePng(GoodPng(), error);
    ASSERT_TRUE(good) << error;
    ASSERT_EQ(ours->pixels.size(), good->pixels.size());
    // The first 264 bytes equal those of GoodPng, so its pixels are the expected ones.
    for (std::size_t i = 0; i < good->pixels.size(); ++i) EXPECT_EQ(ours->pixels[i].argb, good->pixels[i].argb);
}

TEST(InflatedPng, DrawsAPaletteIndexPastThePaletteOpaqueBlack) {
    // Two entries, index 3 used: libpng draws it so, and no read goes past the palette.
    Bytes raw;
    for (int y = 0; y < 2; ++y) raw.insert(raw.end(), {0, 0x1B});  // 2 bits: 0, 1, 2, 3
    // The six PLTE bytes make two entries, so indices 2 and 3 both lie past the end.
    const Bytes png = Png({Ihdr(4, 2, 2, PNG_COLOR_TYPE_PALETTE), Chunk("PLTE", {10, 20, 30, 40, 50, 60}),
                           Chunk("IDAT", Compressed(raw)), Chunk("IEND", {})});
    std::string error;
    const auto ours = cursor::InflatePng(png, error);
    ASSERT_TRUE(ours) << error;
    const auto libpngs = cursor::DecodePng(png, error);
    ASSERT_TRUE(libpngs) << error;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ours->at(x, 1).argb, libpngs->at(x, 1).argb) << x;
    // Column 3 holds index 3, which has no entry; column 1 holds index 1, the last real one, and
    // shows that valid indices keep their colours.
    EXPECT_EQ(ours->at(3, 0).argb, cursor::Premultiplied(0, 0, 0, 255).argb);
    EXPECT_EQ(ours->at(1, 0).argb, cursor::Premultiplied(40, 50, 60, 255).argb);
}

}  // namespace
