/*
 * Reads the uncompressed bitmap of a cursor image into pixels. Layout checks the header and works
 * out where the colour table, XOR rows and AND rows lie; DibInfo returns only the sizes from it,
 * while DecodeDib follows the offsets. Because Layout has shown that the last AND row ends inside
 * the bytes given, the decoding loops index them without further bounds checks, save for palette
 * indices, which depend on the pixel data.
 */
#include "dib.h"

#include <vector>

#include "cursorlayout.h"
#include "le_bytes.h"

namespace cursor {

namespace {

// Where the parts of the bitmap lie, from the start of its header.
struct DibLayout {
    ImageInfo info;
    // Zero when 24- or 32-bit pixels come without a table.
    std::size_t colours = 0;    // entries of the colour table
    std::size_t palette = 0;    // where the colour table starts
    std::size_t xorBits = 0;    // where the XOR bitmap starts
    std::size_t xorStride = 0;  // bytes a row, padded to whole DWORDs
    std::size_t andBits = 0;
    std::size_t andStride = 0;
};

bool IsHeaderSize(std::uint32_t size) {
    // BITMAPINFOHEADER and the V2 to V5 headers that extend it.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsCursorDepth(unsigned bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Rounds a row up to whole DWORDs: 33 pixels of 1 bit take (33 + 31) / 32 * 4 = 8 bytes, and 17
// pixels of 24 bits take 51, padded to 52.
std::size_t Stride(std::size_t width, unsigned bits) { return (width * bits + 31) / 32 * 4; }

std::optional<DibLayout> Layout(std::span<const std::uint8_t> bitmap, std::string& error) {
    // The fields read below all lie in the first 40 bytes, whichever header size the bitmap
    // claims.
    if (bitmap.size() < BIH_HEADERSIZE) {
        error = "the image is too short for a bitmap header";
        return std::nullopt;
    }
    const std::uint32_t headerSize = Dword(bitmap, BIH_SIZE);
    if (!IsHeaderSize(headerSize)) {
        error = "the image is neither a PNG nor a bitmap (a header of " +
                std::to_string(headerSize) + " bytes)";
        return std::nullopt;
    }
    if (headerSize > bitmap.size()) {
        error = "the image is too short for its bitmap header";
        return std::nullopt;
    }
    // Read as signed, so a negative height, which marks a bitmap stored top row first, is refused
    // too. The limits on both also keep the size sums below far from overflow.
    const std::int32_t width = Long(bitmap, BIH_WIDTH), height = Long(bitmap, BIH_HEIGHT);
    // The height counts the XOR bitmap and the AND mask, one above the other.
    if (width < 1 || width > kLargestSide || height < 2 || height > 2 * kLargestSide || height % 2 != 0) {
        error = "the bitmap is " + std::to_string(width) + " x " + std::to_string(height) +
                " (with both masks); a cursor is 1 to 256 pixels a side";
        return std::nullopt;
    }
    const unsigned planes = Word(bitmap, BIH_PLANES), bits = Word(bitmap, BIH_BITCOUNT);
    if (planes != 1 || !IsCursorDepth(bits)) {
        error = "the bitmap has " + std::to_string(planes) + " planes of " + std::to_string(bits) +
                " bits; a cursor has one of 1, 4, 8, 24 or 32";
        return std::nullopt;
    }
    if (Dword(bitmap, BIH_COMPRESSION) != 0) {
        error = "the bitmap is compressed; a cursor's is not";
        return std::nullopt;
    }
    // Up to 8 bits a pixel index the table; beyond, a table may still stand before the pixels.
    const std::uint32_t used = Dword(bitmap, BIH_CLRUSED);
    // 1 bit allows 2 entries, 4 bits 16 and 8 bits 256.
    const std::size_t most = bits <= 8 ? std::size_t{1} << bits : 256;
    if (used > most) {
        error = "the colour table has " + std::to_string(used) + " entries, more than " +
                std::to_string(most);
        return std::nullopt;
    }

    DibLayout layout;
    layout.info = {width, height / 2, static_cast<int>(bits)};
    // A count of 0 means a full table up to 8 bits a pixel, and no table beyond.
    layout.colours = used != 0 ? used : bits <= 8 ? most : 0;
    layout.palette = headerSize;
    // For a 32 x 32 image of 1 bit with a 40-byte header, the table starts at 40, the XOR rows at
    // 40 + 2 * 4 = 48, the AND rows at 48 + 32 * 4 = 176, and the end is 304.
    layout.xorBits = layout.palette + layout.colours * RGBQ_SIZE;
    layout.xorStride = Stride(static_cast<std::size_t>(width), bits);
    layout.andBits = layout.xorBits + layout.xorStride * static_cast<std::size_t>(layout.info.height);
    layout.andStride = Stride(static_cast<std::size_t>(width), 1);
    const std::size_t end = layout.andBits + layout.andStride * static_cast<std::size_t>(layout.info.height);
    if (end > bitmap.size()) {
        error = "the bitmap's masks need " + std::to_string(end) + " bytes; the image has " +
                std::to_string(bitmap.size());
        return std::nullopt;
    }
    return layout;
}

// The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
unsigned Bit(const std::uint8_t* row, std::size_t x) { return (row[x / 8] >> (7 - x % 8)) & 1u; }

}  // namespace

std::optional<ImageInfo> DibInfo(std::span<const std::uint8_t> bitmap, std::string& error) {
    auto layout = Layout(bitmap, error);
    if (!layout) return std::nullopt;
    return layout->info;
}

std::optional<Image> DecodeDib(std::span<const std::uint8_t> bitmap, std::string& error) {
    auto found = Layout(bitmap, error);
    if (!found) return std::nullopt;
    const DibLayout& layout = *found;
    const std::size_t width = static_cast<std::size_t>(layout.info.width);
    const std::size_t height = static_cast<std::size_t>(layout.info.height);
    const unsigned bits = static_cast<unsigned>(layout.info.bitsPerPixel);

    // Each pixel's colour as blue, green, red and alpha; top row first.
    std::vector<std::uint8_t> bgra(width * height * 4);
    // Whether alpha counts is known only once the whole image has been seen, so the colours are
    // gathered in a first pass and the pixels made in a second.
    bool anyAlpha = false;
    for (std::size_t y = 0; y < height; ++y) {
        // Rows are stored bottom first, so output row 0 comes from stored row height - 1.
        const std::uint8_t* row = &bitmap[layout.xorBits + (height - 1 - y) * layout.xorStride];
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* out = &bgra[(y * width + x) * 4];
            const std::uint8_t* colour;
            if (bits <= 8) {
                // The high half of a 4-bit byte is the left pixel: 0x5A gives 5, then 10.
                std::size_t index = bits == 1   ? Bit(row, x)
                                    : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0Fu
                                                : row[x];
                // The table may be shorter than the depth allows: with 10 entries at 4 bits, index
                // 12 would read pixel data as a colour.
                if (index >= layout.colours) {
                    error = "a pixel's colour " + std::to_string(index) +
                            " lies outside the colour table of " + std::to_string(layout.colours);
                    return std::nullopt;
                }
                colour = &bitmap[layout.palette + index * RGBQ_SIZE];
                // The fourth byte of a table entry is reserved, so it must not count as alpha.
                out[RGBQ_ALPHA] = 0;
            } else {
                // Whole bytes a pixel here: x = 5 starts at byte 15 at 24 bits and at byte 20 at
                // 32.
                colour = &row[x * bits / 8];
                out[RGBQ_ALPHA] = bits == 32 ? colour[RGBQ_ALPHA] : 0;
                anyAlpha = anyAlpha || out[RGBQ_ALPHA] != 0;
            }
            out[RGBQ_BLUE] = colour[RGBQ_BLUE];
            out[RGBQ_GREEN] = colour[RGBQ_GREEN];
            out[RGBQ_RED] = colour[RGBQ_RED];
        }
    }

    Image image;
    image.width = layout.info.width;
    image.height = layout.info.height;
    image.pixels.resize(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        // The AND rows are stored bottom first as well and need the same flip, but have their own
        // stride of 1 bit a pixel.
        const std::uint8_t* mask = &bitmap[layout.andBits + (height - 1 - y) * layout.andStride];
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* c = &bgra[(y * width + x) * 4];
            const unsigned red = c[RGBQ_RED], green = c[RGBQ_GREEN], blue = c[RGBQ_BLUE];
            Pixel& pixel = image.pixels[y * width + x];
            // One non-zero alpha anywhere makes every pixel follow its alpha, and the AND mask is
            // not consulted. Otherwise AND 0 gives the colour at full opacity, and AND 1 gives
            // alpha 0 with the flag set only where the colour is not black.
            if (anyAlpha)
                pixel = Premultiplied(red, green, blue, c[RGBQ_ALPHA]);
            else if (Bit(mask, x) == 0)
                pixel = Premultiplied(red, green, blue, 255);
            else
                pixel = Pixel{0, (red | green | blue) != 0};
        }
    }
    return image;
}

}  // namespace cursor
