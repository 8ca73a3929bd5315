/*
 * Turns PNG bytes into a cursor image, or into just its size and depth. ChunkReader walks the
 * chunks and fills a Chunks; the raw buffer is sized from the header alone, and Inflate must fill
 * it completely. InflatePng then goes through it pass by pass: Unfilter restores a row in place,
 * PixelOf turns its samples into straight colour and alpha, and the pixel is stored premultiplied.
 * The size check comes before the full read, so a huge header is refused before its data is
 * gathered or a buffer is made for it. Failures return false or nothing, with the reason in
 * `error`.
 */
#include "png_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace cursor {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint32_t kLargestLength = 0x7FFFFFFF;  // PNG's limit for lengths and sides

// The colour type as IHDR stores it. Header keeps the raw number in an int, and DepthAllowed
// refuses those not listed here, so later switches can let `default` stand for the types they do
// not name.
enum Colour { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6 };

// Needs four readable bytes at `p`. Each byte is widened before its shift: as a plain int, a top
// byte of 0x80 or more would be shifted into the sign bit.
std::uint32_t Big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

unsigned Big16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }

// To be relied on only after a successful read: the fields are filled before they are checked, so
// a refused header can leave bad values here.
struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colour = 0;
    bool interlaced = false;

    // Samples stored for each pixel. The default covers gray and palette images, where the one
    // sample is a level or an index.
    int channels() const {
        switch (colour) {
        case kRgb: return 3;
        case kGrayAlpha: return 2;
        case kRgba: return 4;
        default: return 1;
        }
    }
    // From 1 (1-bit gray) to 64 (four 16-bit channels), so a pixel may be smaller than a byte.
    int bitsPerPixel() const { return channels() * depth; }
};

// Straight colour, not premultiplied; opaque unless an alpha is given.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// What the chunks say, read in one pass: the header, the palette and its alpha, the transparent
// colour, and the compressed image data.
struct Chunks {
    Header header;
    // Empty until PLTE is read. Entries start opaque, and tRNS may then lower their alpha.
    std::vector<Rgba> palette;
    // Set once a tRNS chunk has been taken. For a palette image the alpha is in the palette itself
    // and `key` stays unused; the flag then only keeps a second tRNS out.
    bool hasKey = false;
    std::array<unsigned, 3> key{};  // gray, or red, green and blue, masked to the bit depth
    std::vector<std::uint8_t> data;
    // Set by the first IDAT, even an empty one, so it is not the same as `data` having bytes. Once
    // it is set, a chunk of any other type ends the reading.
    bool sawData = false;
};

// After this check the depth is 1, 2, 4, 8 or 16, which the shifts and masks in SampleAt and
// `transparency` depend on.
bool DepthAllowed(int colour, int depth) {
    switch (colour) {
    case kGray: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kRgb:
    case kGrayAlpha:
    case kRgba: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Holds a view of the file's bytes, not a copy, so they must outlive the reader. The position is
// local to `read`, so each call starts again at the signature.
class ChunkReader {
public:
    explicit ChunkReader(std::span<const std::uint8_t> png) : png_(png) {}

    // Up to the first image data (`all` false: what the header needs), or to the end of the
    // image data; what follows it is not the image's.
    bool read(Chunks& chunks, bool all, std::string& error) {
        if (png_.size() < kSignature.size() ||
            !std::equal(kSignature.begin(), kSignature.end(), png_.begin())) {
            error = "the image is not a PNG";
            return false;
        }
        std::size_t at = kSignature.size();
        bool first = true;
        while (at < png_.size()) {
            // Twelve bytes is the smallest chunk: length, type and CRC at four bytes each, around
            // an empty body. The test also keeps the later `size - at - 12` from wrapping below
            // zero.
            if (png_.size() - at < 12) return ended(chunks, first, error);
            const std::uint32_t length = Big32(&png_[at]);
            const std::uint8_t* type = &png_[at + 4];
            const bool isData = Is(type, "IDAT");
            // The header ends where the image data begins; the image, where its data ends.
            if (!first && isData && !all) return readyForData(chunks, error);
            // Leaves before this chunk's length or CRC is looked at, so damage after the image
            // data does not refuse the image.
            if (!first && !isData && chunks.sawData) break;
            if (length > kLargestLength) return failed("a chunk's length is out of range", error);
            // With 20 bytes left, a body of up to 8 fits. A cut-off IDAT is dropped whole; if
            // earlier ones were read, Inflate decides whether they hold enough.
            if (png_.size() - at - 12 < length) return ended(chunks, first, error);
            std::span<const std::uint8_t> body = png_.subspan(at + 8, length);
            const std::uint32_t crc = Big32(&png_[at + 8 + length]);
            at += 12 + std::size_t{length};

            // Bit 0x20 is what makes an ASCII letter lower case. 'I' (0x49) has it clear, so IDAT
            // is critical; 't' (0x74) has it set, so tRNS is ancillary.
            const bool critical = (type[0] & 0x20) == 0;
            // The CRC covers the type and the body but not the length. An empty body still gives a
            // pointer into the file; with a null one, zlib's crc32 would return its starting value
            // and lose the type's part.
            const bool crcGood =
                crc32(crc32(0, type, 4), body.data(), static_cast<uInt>(body.size())) == crc;
            if (!crcGood && critical)
                return failed(Name(type) + ": CRC error", error);
            // The first chunk never reaches the chain of types below, so an IHDR that gets there
            // is a second one.
            if (first) {
                if (!Is(type, "IHDR")) return failed("the first chunk is not IHDR", error);
                if (!header(body, chunks.header, error)) return false;
                first = false;
                continue;
            }
            if (!crcGood) continue;  // an ancillary chunk that is damaged is left out
            if (isData) {
                // Checked at the first IDAT only: a palette has to come before the data that uses
                // it.
                if (!chunks.sawData && !readyForData(chunks, error)) return false;
                chunks.sawData = true;
                // The IDAT bodies form one zlib stream that may be split at any byte, so they are
                // joined before inflating.
                chunks.data.insert(chunks.data.end(), body.begin(), body.end());
            } else if (Is(type, "IEND")) {
                break;
            } else if (Is(type, "PLTE")) {
                if (!palette(body, chunks, error)) return false;
            } else if (Is(type, "tRNS")) {
                transparency(body, chunks);
            } else if (Is(type, "IHDR")) {
                return failed("IHDR: duplicate", error);
            } else if (critical) {
                // An unknown ancillary chunk falls through and is ignored; an unknown critical one
                // may change what the image means, so it is refused.
                return failed(Name(type) + ": unknown critical chunk", error);
            }
        }
        if (first) return failed("the PNG has no IHDR", error);
        // When `all` is false, `sawData` stays false and success comes only from reaching an IDAT,
        // so even a size query fails on a file without one.
        if (!chunks.sawData) return failed("the PNG has no image data", error);
        return true;
    }

private:
    // Compares exactly four bytes, so `name` must have at least four characters.
    static bool Is(const std::uint8_t* type, const char* name) {
        return std::equal(type, type + 4, name);
    }

    // Bytes that are not letters become '?', so a damaged type cannot put control characters into
    // the message.
    static std::string Name(const std::uint8_t* type) {
        std::string name;
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>(type[i]);
            name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
        }
        return name;
    }

    static bool failed(const std::string& why, std::string& error) {
        error = "the PNG does not decode: " + why;
        return false;
    }

    // The bytes end inside a chunk: what came before may still hold the whole image.
    static bool ended(const Chunks& chunks, bool first, std::string& error) {
        if (first || !chunks.sawData) return failed("the file ends inside a chunk", error);
        return true;
    }

    static bool header(std::span<const std::uint8_t> body, Header& h, std::string& error) {
        // Width and height take four bytes each, then depth, colour type, compression, filter and
        // interlace take one each: 13. The fixed indexes below depend on this.
        if (body.size() != 13) return failed("IHDR: invalid length", error);
        h.width = Big32(&body[0]);
        h.height = Big32(&body[4]);
        h.depth = body[8];
        h.colour = body[9];
        if (h.width == 0 || h.width > kLargestLength) return failed("invalid image width", error);
        if (h.height == 0 || h.height > kLargestLength) return failed("invalid image height", error);
        if (!DepthAllowed(h.colour, h.depth))
            return failed("invalid colour type " + std::to_string(h.colour) + " at bit depth " +
                              std::to_string(h.depth),
                          error);
        if (body[10] != 0) return failed("unknown compression method", error);
        if (body[11] != 0) return failed("unknown filter method", error);
        if (body[12] > 1) return failed("unknown interlace method", error);
        h.interlaced = body[12] == 1;
        return true;
    }

    static bool palette(std::span<const std::uint8_t> body, Chunks& chunks, std::string& error) {
        if (chunks.header.colour != kPalette) return true;  // a suggestion only; not used here
        if (!chunks.palette.empty()) return failed("PLTE: duplicate", error);
        if (chunks.sawData) return failed("PLTE: after the image data", error);
        if (body.empty() || body.size() % 3 != 0 || body.size() > 3 * 256)
            return failed("PLTE: invalid length", error);
        for (std::size_t i = 0; i < body.size(); i += 3)
            chunks.palette.push_back({body[i], body[i + 1], body[i + 2], 255});
        return true;
    }

    // A tRNS chunk that does not fit the image is left out, as libpng leaves it.
    static void transparency(std::span<const std::uint8_t> body, Chunks& chunks) {
        const Header& h = chunks.header;
        if (chunks.sawData || chunks.hasKey) return;
        // Depth 4 gives 15, so a stored key of 0x0013 becomes 3, directly comparable with an
        // unscaled sample from SampleAt.
        const unsigned mask = (1u << h.depth) - 1;
        if (h.colour == kPalette) {
            // PLTE has to come first. A tRNS shorter than the palette is fine: the entries it does
            // not reach stay opaque.
            if (chunks.palette.empty() || body.empty() || body.size() > chunks.palette.size()) return;
            for (std::size_t i = 0; i < body.size(); ++i) chunks.palette[i].a = body[i];
            chunks.hasKey = true;
        } else if (h.colour == kGray && body.size() == 2) {
            chunks.key[0] = Big16(&body[0]) & mask;
            chunks.hasKey = true;
        } else if (h.colour == kRgb && body.size() == 6) {
            for (int i = 0; i < 3; ++i) chunks.key[i] = Big16(&body[2 * i]) & mask;
            chunks.hasKey = true;
        }
    }

    // Called on both the size-only path and the full one, so the two refuse a palette image
    // without PLTE alike.
    static bool readyForData(const Chunks& chunks, std::string& error) {
        if (chunks.header.colour == kPalette && chunks.palette.empty())
            return failed("a palette image without PLTE", error);
        return true;
    }

    std::span<const std::uint8_t> png_;
};

// Zero sides were already refused with the header, so only the upper limit is left to check. It
// also keeps the later size sums and the casts to int small.
bool CursorSized(const Header& h, std::string& error) {
    if (h.width <= kLargestSide && h.height <= kLargestSide) return true;
    error = "the PNG is " + std::to_string(h.width) + " x " + std::to_string(h.height) +
            "; a cursor is 1 to 256 pixels a side";
    return false;
}

// The seven passes of Adam7; a plain image is one pass of every pixel.
struct Pass {
    // Pixel `i` of the pass's row `r` belongs at x0 + i * dx, y0 + r * dy in the image.
    std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7 = {
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
constexpr Pass kWhole = {0, 0, 1, 1};

// How many of `size` positions a pass touches, rounded up. Size 5, start 4, step 8 gives (1 + 7) /
// 8 = 1; size 3 gives 0 by the guard, where the unsigned subtraction would wrap.
std::uint32_t Across(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

// Rows are padded to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2.
std::size_t RowBytes(const Header& h, std::uint32_t pixels) {
    return (std::size_t{pixels} * static_cast<std::size_t>(h.bitsPerPixel()) + 7) / 8;
}

// The order is that of the data, so RawSize and InflatePng must both go through this list.
std::vector<Pass> PassesOf(const Header& h) {
    if (!h.interlaced) return {kWhole};
    return {kAdam7.begin(), kAdam7.end()};
}

// The filtered rows of every pass, each led by its filter byte: what the data inflates to.
std::size_t RawSize(const Header& h) {
    std::size_t size = 0;
    for (const Pass& p : PassesOf(h)) {
        const std::uint32_t w = Across(h.width, p.x0, p.dx), rows = Across(h.height, p.y0, p.dy);
        // A pass without columns has no rows in the data, not even filter bytes. An interlaced 1 x
        // 1 image of 8-bit RGBA needs 1 + 4 = 5 bytes, all from the first pass.
        if (w != 0) size += rows * (1 + RowBytes(h, w));
    }
    return size;
}

// Exactly `raw.size()` bytes, no more: data beyond the image is not inflated.
bool Inflate(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& raw,
             std::string& error) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "the PNG does not decode: zlib cannot start";
        return false;
    }
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = raw.data();
    z.avail_out = static_cast<uInt>(raw.size());
    // The loop cannot spin on short data: once the input is used up and nothing more comes out,
    // inflate returns Z_BUF_ERROR, which ends it.
    int status = Z_OK;
    while (z.avail_out > 0 && status == Z_OK) status = inflate(&z, Z_SYNC_FLUSH);
    const std::string message = z.msg != nullptr ? z.msg : "";
    const uInt left = z.avail_out;
    inflateEnd(&z);
    // Z_STREAM_END and Z_BUF_ERROR are not listed: whether the stream stopped too early is judged
    // by the space left in `raw`.
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_MEM_ERROR ||
        status == Z_STREAM_ERROR) {
        error = "the PNG does not decode: damaged image data" +
                (message.empty() ? std::string() : " (" + message + ")");
        return false;
    }
    if (left > 0) {
        error = "the PNG does not decode: not enough image data";
        return false;
    }
    return true;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. With 10, 20
// and 18 the estimate is 12, the distances are 2, 8 and 6, and 10 is chosen. Ties go to a, then b;
// another order would decode wrong bytes.
std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    if (pb <= pc) return static_cast<std::uint8_t>(b);
    return static_cast<std::uint8_t>(c);
}

// The row undone in place from its filter; `previous` is the row above (zeros above the first).
bool Unfilter(int filter, std::span<std::uint8_t> row, std::span<const std::uint8_t> previous,
              std::size_t step) {
    // Must run left to right, since `a` is a byte this loop has already restored. `previous` must
    // be as long as `row`.
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= step ? row[i - step] : 0;
        const int b = previous[i];
        const int c = i >= step ? previous[i - step] : 0;
        int add = 0;
        switch (filter) {
        case 0: add = 0; break;
        case 1: add = a; break;
        case 2: add = b; break;
        // Added as ints, so the sum is not cut to a byte before halving: 200 and 100 give 150.
        case 3: add = (a + b) / 2; break;
        case 4: add = Paeth(a, b, c); break;
        default: return false;
        }
        // The sum wraps modulo 256, as the filters require: 250 + 10 is stored as 4.
        row[i] = static_cast<std::uint8_t>(row[i] + add);
    }
    return true;
}

// Sample `index` of a row at the header's bit depth, most significant bits first.
unsigned SampleAt(std::span<const std::uint8_t> row, int depth, std::size_t index) {
    if (depth == 16) return Big16(&row[2 * index]);
    if (depth == 8) return row[index];
    const std::size_t bit = index * static_cast<std::size_t>(depth);
    // At depth 2, sample 5 starts at bit 10, which is bit 2 of byte 1; the shift is 8 - 2 - 2 = 4.
    const unsigned shift = 8 - static_cast<unsigned>(depth) - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// A sample as 8 bits: low depths scaled up, 16 bits rounded down to 8 as libpng rounds.
std::uint8_t To8(unsigned sample, int depth) {
    // The factors take the largest sample to 255: 1 * 255, 3 * 85, 15 * 17.
    switch (depth) {
    case 1: return static_cast<std::uint8_t>(sample * 255);
    case 2: return static_cast<std::uint8_t>(sample * 85);
    case 4: return static_cast<std::uint8_t>(sample * 17);
    case 8: return static_cast<std::uint8_t>(sample);
    default: {
        const int high = static_cast<int>(sample >> 8), low = static_cast<int>(sample & 0xFF);
        // Adds 1, 0 or -1 to the high byte to reach the nearest level. 0x00FF gives 0 + 1 = 1, and
        // 0xFF00 gives 255 - 1 = 254; there the shifted value is negative and must round
        // downwards.
        return static_cast<std::uint8_t>(high + (((low - high + 128) * 65535) >> 24));
    }
    }
}

// The transparent colour is compared before scaling to 8 bits: 0x1234 and 0x1235 both become 18,
// yet only the one equal to the key may turn clear.
Rgba PixelOf(const Chunks& chunks, std::span<const std::uint8_t> row, std::size_t x) {
    const Header& h = chunks.header;
    const std::size_t n = static_cast<std::size_t>(h.channels());
    auto sample = [&](std::size_t c) { return SampleAt(row, h.depth, x * n + c); };
    auto to8 = [&](unsigned s) { return To8(s, h.depth); };
    switch (h.colour) {
    case kPalette: {
        const unsigned index = sample(0);
        // An index past the palette is opaque black, as libpng draws it.
        return index < chunks.palette.size() ? chunks.palette[index] : Rgba{0, 0, 0, 255};
    }
    case kGray: {
        const unsigned s = sample(0);
        const std::uint8_t v = to8(s);
        return {v, v, v, chunks.hasKey && s == chunks.key[0] ? std::uint8_t{0} : std::uint8_t{255}};
    }
    case kGrayAlpha: {
        const std::uint8_t v = to8(sample(0));
        return {v, v, v, to8(sample(1))};
    }
    case kRgb: {
        const unsigned r = sample(0), g = sample(1), b = sample(2);
        const bool clear =
            chunks.hasKey && r == chunks.key[0] && g == chunks.key[1] && b == chunks.key[2];
        return {to8(r), to8(g), to8(b), clear ? std::uint8_t{0} : std::uint8_t{255}};
    }
    default: return {to8(sample(0)), to8(sample(1)), to8(sample(2)), to8(sample(3))};
    }
}

// Gives the depth after decoding, not the stored one: 1-bit gray with a transparent colour counts
// as 8 * 2 = 16 bits, and 16-bit RGB without one as 48.
ImageInfo InfoOf(const Chunks& chunks) {
    const Header& h = chunks.header;
    int bits = 8;
    if (h.colour != kPalette) {
        const bool colour = h.colour == kRgb || h.colour == kRgba;
        const bool alpha = h.colour == kGrayAlpha || h.colour == kRgba || chunks.hasKey;
        const int channels = (colour ? 3 : 1) + (alpha ? 1 : 0);
        bits = (h.depth == 16 ? 16 : 8) * channels;
    }
    return {static_cast<int>(h.width), static_cast<int>(h.height), bits};
}

}  // namespace

std::optional<ImageInfo> InflatedPngInfo(std::span<const std::uint8_t> png, std::string& error) {
    Chunks chunks;
    if (!ChunkReader(png).read(chunks, false, error)) return std::nullopt;
    if (!CursorSized(chunks.header, error)) return std::nullopt;
    return InfoOf(chunks);
}

// Reads the chunks twice, the second time into a fresh Chunks, because the size-only read stops
// before the first IDAT.
std::optional<Image> InflatePng(std::span<const std::uint8_t> png, std::string& error) {
    // The header first, so that no more than a cursor's data is ever inflated.
    if (!InflatedPngInfo(png, error)) return std::nullopt;
    Chunks chunks;
    if (!ChunkReader(png).read(chunks, true, error)) return std::nullopt;
    const Header& h = chunks.header;

    std::vector<std::uint8_t> raw(RawSize(h));
    if (!Inflate(chunks.data, raw, error)) return std::nullopt;

    Image image;
    image.width = static_cast<int>(h.width);
    image.height = static_cast<int>(h.height);
    image.pixels.assign(std::size_t{h.width} * h.height, Pixel{});
    // Bytes back to the same channel of the pixel on the left: 6 for 16-bit RGB. Pixels smaller
    // than a byte use 1, as the filters work on whole bytes.
    const std::size_t step = static_cast<std::size_t>(std::max(1, h.bitsPerPixel() / 8));
    // Runs on through all the passes and has to match RawSize's layout: one filter byte, then the
    // row.
    std::size_t at = 0;
    for (const Pass& p : PassesOf(h)) {
        const std::uint32_t w = Across(h.width, p.x0, p.dx), rows = Across(h.height, p.y0, p.dy);
        if (w == 0 || rows == 0) continue;
        const std::size_t bytes = RowBytes(h, w);
        // Starts again as zeros for each pass, whose first row has no row above it; carrying over
        // the last pass's row would spoil the filters.
        std::vector<std::uint8_t> above(bytes, 0);
        for (std::uint32_t r = 0; r < rows; ++r) {
            const int filter = raw[at];
            std::span<std::uint8_t> row(&raw[at + 1], bytes);
            at += 1 + bytes;
            if (!Unfilter(filter, row, above, step)) {
                error = "the PNG does not decode: bad adaptive filter value";
                return std::nullopt;
            }
            const std::uint32_t y = p.y0 + r * p.dy;
            for (std::uint32_t i = 0; i < w; ++i) {
                const Rgba c = PixelOf(chunks, row, i);
                // In the fourth pass, r = 1 and i = 1 give x = 6 and y = 4, which is index 38 in
                // an image 8 wide.
                image.pixels[std::size_t{y} * h.width + p.x0 + i * p.dx] =
                    Premultiplied(c.r, c.g, c.b, c.a);
            }
            // Keeps the restored bytes, not the filtered ones, since the next row's filter refers
            // to them.
            std::copy(row.begin(), row.end(), above.begin());
        }
    }
    return image;
}

}  // namespace cursor
