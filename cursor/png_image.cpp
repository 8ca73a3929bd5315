#include "png_image.h"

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
constexpr std::size_t kLargestPalette = 256;

// libpng hands zlib the image data in pieces of at most this many bytes, and asks it for one row
// at a time. Where a stream is damaged after the last row, that decides whether libpng sees it
// while reading the rows (and refuses the image) or only once they are all there (and takes it):
// zlib is fed here alike, so that the answer is libpng's.
constexpr std::size_t kPieceBytes = 8192;
// After the last row, the rest of the stream is inflated this many bytes at a time, and left.
constexpr std::size_t kCheckBytes = 1024;

enum Colour { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgba = 6 };

std::uint32_t Big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

unsigned Big16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colour = 0;
    bool interlaced = false;

    int channels() const {
        switch (colour) {
        case kRgb: return 3;
        case kGrayAlpha: return 2;
        case kRgba: return 4;
        default: return 1;
        }
    }
    int bitsPerPixel() const { return channels() * depth; }
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// What the chunks before the image data say, and where the image data begins.
struct Chunks {
    Header header;
    bool sawPalette = false;  // a PLTE, even one that is left out
    std::vector<Rgba> palette;
    bool hasKey = false;
    std::array<unsigned, 3> key{};  // gray, or red, green and blue, masked to the bit depth
    std::size_t data = 0;           // the first IDAT chunk
};

bool Failed(const std::string& why, std::string& error) {
    error = "the PNG does not decode: " + why;
    return false;
}

// A chunk's length and type, as its first 8 bytes give them.
struct ChunkHead {
    std::size_t at = 0;  // where the chunk starts
    std::uint32_t length = 0;
    const std::uint8_t* type = nullptr;

    std::size_t body() const { return at + 8; }
    std::size_t end() const { return body() + length + 4; }  // past its CRC
    bool is(const char* name) const { return std::equal(type, type + 4, name); }
    bool critical() const { return (type[0] & 0x20) == 0; }
    std::string name() const {
        std::string name;
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>(type[i]);
            name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
        }
        return name;
    }
};

bool Letter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The chunk that starts at `at`; false, with `error`, when the file ends inside its first 8 bytes,
// or its length or type is none that PNG allows. Its body and CRC may still lie past the end.
bool HeadAt(std::span<const std::uint8_t> png, std::size_t at, ChunkHead& head, std::string& error) {
    if (png.size() - at < 8) return Failed("the file ends inside a chunk", error);
    head.at = at;
    head.length = Big32(&png[at]);
    head.type = &png[at + 4];
    if (head.length > kLargestLength) return Failed("a chunk's length is out of range", error);
    if (!std::all_of(head.type, head.type + 4, Letter)) return Failed(head.name() + ": invalid chunk type", error);
    return true;
}

bool Whole(std::span<const std::uint8_t> png, const ChunkHead& head) {
    return png.size() - head.body() >= std::size_t{head.length} + 4;
}

// The chunk must be whole.
bool CrcGood(std::span<const std::uint8_t> png, const ChunkHead& head) {
    const uLong crc = crc32(crc32(0, head.type, 4), &png[head.body()], static_cast<uInt>(head.length));
    return crc == Big32(&png[head.body() + head.length]);
}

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

bool ReadHeader(std::span<const std::uint8_t> body, Header& h, std::string& error) {
    if (body.size() != 13) return Failed("IHDR: invalid length", error);
    h.width = Big32(&body[0]);
    h.height = Big32(&body[4]);
    h.depth = body[8];
    h.colour = body[9];
    if (h.width == 0 || h.width > kLargestLength) return Failed("invalid image width", error);
    if (h.height == 0 || h.height > kLargestLength) return Failed("invalid image height", error);
    if (!DepthAllowed(h.colour, h.depth))
        return Failed("invalid colour type " + std::to_string(h.colour) + " at bit depth " +
                          std::to_string(h.depth),
                      error);
    if (body[10] != 0) return Failed("unknown compression method", error);
    if (body[11] != 0) return Failed("unknown filter method", error);
    if (body[12] > 1) return Failed("unknown interlace method", error);
    h.interlaced = body[12] == 1;
    return true;
}

// One PLTE in any image. A gray image's is left out, as is one of the wrong length in an image
// that is not a palette image (there it only suggests colours); a palette image keeps the entries
// its bit depth can index.
bool ReadPalette(std::span<const std::uint8_t> body, Chunks& chunks, std::string& error) {
    if (chunks.sawPalette) return Failed("PLTE: duplicate", error);
    chunks.sawPalette = true;
    const Header& h = chunks.header;
    if (h.colour == kGray || h.colour == kGrayAlpha) return true;
    const bool indexed = h.colour == kPalette;
    if (body.size() > 3 * kLargestPalette || body.size() % 3 != 0)
        return indexed ? Failed("PLTE: invalid length", error) : true;
    if (body.empty()) return Failed("PLTE: no entries", error);
    if (!indexed) return true;
    const std::size_t entries = std::min(body.size() / 3, std::size_t{1} << h.depth);
    for (std::size_t i = 0; i < entries; ++i)
        chunks.palette.push_back({body[3 * i], body[3 * i + 1], body[3 * i + 2], 255});
    return true;
}

// A tRNS chunk that does not fit the image is left out, as is a second one.
void ReadTransparency(std::span<const std::uint8_t> body, Chunks& chunks) {
    const Header& h = chunks.header;
    if (chunks.hasKey) return;
    const unsigned mask = (1u << h.depth) - 1;
    if (h.colour == kPalette) {
        if (body.empty() || body.size() > chunks.palette.size()) return;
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

// The chunks from IHDR up to the first IDAT. A damaged ancillary chunk is left out; anything else
// damaged, missing or out of place refuses the image.
bool ReadChunks(std::span<const std::uint8_t> png, Chunks& chunks, std::string& error) {
    if (!IsPng(png)) {
        error = "the image is not a PNG";
        return false;
    }
    bool first = true;
    for (std::size_t at = kSignature.size();;) {
        ChunkHead head;
        if (!HeadAt(png, at, head, error)) return false;
        if (first && !head.is("IHDR")) return Failed("the first chunk is not IHDR", error);
        if (head.is("IDAT")) {
            if (chunks.header.colour == kPalette && chunks.palette.empty())
                return Failed("a palette image without PLTE", error);
            chunks.data = at;
            return true;
        }
        if (!Whole(png, head)) return Failed("the file ends inside a chunk", error);
        at = head.end();
        if (!CrcGood(png, head)) {
            if (head.critical()) return Failed(head.name() + ": CRC error", error);
            continue;
        }
        const auto body = png.subspan(head.body(), head.length);
        if (first) {
            if (!ReadHeader(body, chunks.header, error)) return false;
            first = false;
        } else if (head.is("IHDR")) {
            return Failed("IHDR: duplicate", error);
        } else if (head.is("IEND")) {
            return Failed("the PNG has no image data", error);
        } else if (head.is("PLTE")) {
            if (!ReadPalette(body, chunks, error)) return false;
        } else if (head.is("tRNS")) {
            ReadTransparency(body, chunks);
        } else if (head.critical()) {
            return Failed(head.name() + ": unknown critical chunk", error);
        }
    }
}

// The image data as libpng reads it: IDAT chunk after IDAT chunk from the first, each in pieces of
// at most kPieceBytes; a chunk's CRC checked as the next one begins, and the last one read to its
// end and checked when the reading stops. What follows that is not the image's.
class ImageData {
public:
    ImageData(std::span<const std::uint8_t> png, std::size_t first) : png_(png) {
        std::string ignored;
        HeadAt(png_, first, chunk_, ignored);  // read once already
        at_ = chunk_.body();
        left_ = chunk_.length;
    }

    // The next piece; false, with `error`, when the data stops before zlib does.
    bool next(std::span<const std::uint8_t>& piece, std::string& error) {
        while (left_ == 0) {
            if (!close(error) || !HeadAt(png_, at_, chunk_, error)) return false;
            if (!chunk_.is("IDAT")) return Failed("not enough image data", error);
            at_ = chunk_.body();
            left_ = chunk_.length;
        }
        const std::size_t bytes = std::min<std::size_t>(left_, kPieceBytes);
        if (png_.size() - at_ < bytes) return Failed("the file ends inside a chunk", error);
        piece = png_.subspan(at_, bytes);
        at_ += bytes;
        left_ -= static_cast<std::uint32_t>(bytes);
        return true;
    }

    // The rest of the chunk being read, and its CRC.
    bool close(std::string& error) {
        if (png_.size() - at_ < std::size_t{left_} + 4)
            return Failed("the file ends inside a chunk", error);
        if (!CrcGood(png_, chunk_)) return Failed("IDAT: CRC error", error);
        at_ = chunk_.end();
        left_ = 0;
        return true;
    }

private:
    std::span<const std::uint8_t> png_;
    ChunkHead chunk_;
    std::size_t at_ = 0;     // of the next byte to be read
    std::uint32_t left_ = 0;  // of the chunk's body
};

bool CursorSized(const Header& h, std::string& error) {
    if (h.width <= kLargestSide && h.height <= kLargestSide) return true;
    error = "the PNG is " + std::to_string(h.width) + " x " + std::to_string(h.height) +
            "; a cursor is 1 to 256 pixels a side";
    return false;
}

// The seven passes of Adam7; a plain image is one pass of every pixel.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7 = {
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
constexpr Pass kWhole = {0, 0, 1, 1};

std::uint32_t Across(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

std::size_t RowBytes(const Header& h, std::uint32_t pixels) {
    return (std::size_t{pixels} * static_cast<std::size_t>(h.bitsPerPixel()) + 7) / 8;
}

std::vector<Pass> PassesOf(const Header& h) {
    if (!h.interlaced) return {kWhole};
    return {kAdam7.begin(), kAdam7.end()};
}

// The filtered rows of every pass, each led by its filter byte: what the data inflates to.
std::size_t RawSize(const Header& h) {
    std::size_t size = 0;
    for (const Pass& p : PassesOf(h)) {
        const std::uint32_t w = Across(h.width, p.x0, p.dx), rows = Across(h.height, p.y0, p.dy);
        if (w != 0) size += rows * (1 + RowBytes(h, w));
    }
    return size;
}

class Inflater {
public:
    Inflater() { ready_ = inflateInit2(&z_, 0) == Z_OK; }  // the window the stream's header gives
    ~Inflater() {
        if (ready_) inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Every row, each led by its filter byte, into `raw`, one row at a time; then the stream to
    // its end, where damage and data beyond the image are left alone.
    bool inflateAll(ImageData& data, const Header& h, std::vector<std::uint8_t>& raw,
                    std::string& error) {
        if (!ready_) return Failed("zlib cannot start", error);
        std::size_t at = 0;
        for (const Pass& p : PassesOf(h)) {
            const std::uint32_t w = Across(h.width, p.x0, p.dx), rows = Across(h.height, p.y0, p.dy);
            if (w == 0) continue;
            for (std::uint32_t r = 0; r < rows; ++r) {
                const std::size_t bytes = 1 + RowBytes(h, w);
                if (!fill(data, std::span(raw).subspan(at, bytes), error)) return false;
                at += bytes;
            }
        }
        return (ended_ || drain(data, error)) && data.close(error);
    }

private:
    bool feed(ImageData& data, std::string& error) {
        if (z_.avail_in > 0) return true;
        std::span<const std::uint8_t> piece;
        if (!data.next(piece, error)) return false;
        z_.next_in = const_cast<Bytef*>(piece.data());
        z_.avail_in = static_cast<uInt>(piece.size());
        return true;
    }

    bool fill(ImageData& data, std::span<std::uint8_t> row, std::string& error) {
        z_.next_out = row.data();
        z_.avail_out = static_cast<uInt>(row.size());
        while (z_.avail_out > 0 && !ended_) {
            if (!feed(data, error)) return false;
            const int status = inflate(&z_, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                ended_ = true;
            } else if (status != Z_OK) {
                return Failed(std::string("damaged image data") + (z_.msg != nullptr ? " (" + std::string(z_.msg) + ")" : ""),
                              error);
            }
        }
        return z_.avail_out == 0 || Failed("not enough image data", error);
    }

    // libpng goes on only while what follows the rows inflates to something.
    bool drain(ImageData& data, std::string& error) {
        std::array<std::uint8_t, kCheckBytes> scratch{};
        std::size_t beyond = 0;
        do {
            if (!feed(data, error)) return false;
            z_.next_out = scratch.data();
            z_.avail_out = static_cast<uInt>(scratch.size());
            const int status = inflate(&z_, Z_NO_FLUSH);
            beyond += scratch.size() - z_.avail_out;
            if (status != Z_OK) break;
        } while (beyond > 0);
        return true;
    }

    z_stream z_{};
    bool ready_ = false;
    bool ended_ = false;
};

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
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= step ? row[i - step] : 0;
        const int b = previous[i];
        const int c = i >= step ? previous[i - step] : 0;
        int add = 0;
        switch (filter) {
        case 0: add = 0; break;
        case 1: add = a; break;
        case 2: add = b; break;
        case 3: add = (a + b) / 2; break;
        case 4: add = Paeth(a, b, c); break;
        default: return false;
        }
        row[i] = static_cast<std::uint8_t>(row[i] + add);
    }
    return true;
}

// Sample `index` of a row at the header's bit depth, most significant bits first.
unsigned SampleAt(std::span<const std::uint8_t> row, int depth, std::size_t index) {
    if (depth == 16) return Big16(&row[2 * index]);
    if (depth == 8) return row[index];
    const std::size_t bit = index * static_cast<std::size_t>(depth);
    const unsigned shift = 8 - static_cast<unsigned>(depth) - static_cast<unsigned>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << depth) - 1);
}

// A sample as 8 bits: low depths scaled up, 16 bits scaled down and rounded as libpng does.
std::uint8_t To8(unsigned sample, int depth) {
    switch (depth) {
    case 1: return static_cast<std::uint8_t>(sample * 255);
    case 2: return static_cast<std::uint8_t>(sample * 85);
    case 4: return static_cast<std::uint8_t>(sample * 17);
    case 8: return static_cast<std::uint8_t>(sample);
    default: {
        const int high = static_cast<int>(sample >> 8), low = static_cast<int>(sample & 0xFF);
        return static_cast<std::uint8_t>(high + (((low - high + 128) * 65535) >> 24));
    }
    }
}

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

// The chunks up to the image data, of an image of a cursor's size.
bool ReadCursorChunks(std::span<const std::uint8_t> png, Chunks& chunks, std::string& error) {
    return ReadChunks(png, chunks, error) && CursorSized(chunks.header, error);
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

std::optional<ImageInfo> PngInfo(std::span<const std::uint8_t> png, std::string& error) {
    Chunks chunks;
    if (!ReadCursorChunks(png, chunks, error)) return std::nullopt;
    return InfoOf(chunks);
}

std::optional<Image> DecodePng(std::span<const std::uint8_t> png, std::string& error) {
    // The header first, so that no more than a cursor's data is ever inflated.
    Chunks chunks;
    if (!ReadCursorChunks(png, chunks, error)) return std::nullopt;
    const Header& h = chunks.header;
    ImageData data(png, chunks.data);
    std::vector<std::uint8_t> raw(RawSize(h));
    if (!Inflater().inflateAll(data, h, raw, error)) return std::nullopt;

    Image image;
    image.width = static_cast<int>(h.width);
    image.height = static_cast<int>(h.height);
    image.pixels.assign(std::size_t{h.width} * h.height, Pixel{});
    const std::size_t step = static_cast<std::size_t>(std::max(1, h.bitsPerPixel() / 8));
    std::size_t at = 0;
    for (const Pass& p : PassesOf(h)) {
        const std::uint32_t w = Across(h.width, p.x0, p.dx), rows = Across(h.height, p.y0, p.dy);
        if (w == 0 || rows == 0) continue;
        const std::size_t bytes = RowBytes(h, w);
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
                image.pixels[std::size_t{y} * h.width + p.x0 + i * p.dx] =
                    Premultiplied(c.r, c.g, c.b, c.a);
            }
            std::copy(row.begin(), row.end(), above.begin());
        }
    }
    return image;
}

}  // namespace cursor
