/*
 * Builds an 8-bit RGB PNG in memory from tightly packed rows. PngOfRgb puts a filter byte before
 * each row, writes the signature and header, then deflates all the rows into a single IDAT and
 * closes with IEND. PutChunk frames each chunk, using PutBig32 for its length and checksum.
 */
#include "png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace pngwrite {

namespace {

void PutBig32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    // Type and data sit in one buffer because the CRC runs over both, while the length before them
    // stays out of it.
    std::vector<unsigned char> body(type, type + std::strlen(type));
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

// The caller must pass at least 3 * width * height bytes, as each row is cut from the span by its
// offset.
std::vector<unsigned char> PngOfRgb(int width, int height, std::span<const unsigned char> rgb) {
    const std::size_t stride = 3 * static_cast<std::size_t>(width);
    std::vector<unsigned char> rows;
    // One extra byte a row holds the filter type: 2 by 2 pixels make 2 * (1 + 6) = 14 bytes.
    rows.reserve(static_cast<std::size_t>(height) * (1 + stride));
    for (int row = 0; row < height; ++row) {
        rows.push_back(0);  // no filter
        const auto line = rgb.subspan(static_cast<std::size_t>(row) * stride, stride);
        rows.insert(rows.end(), line.begin(), line.end());
    }

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    PutChunk(png, "IHDR", header);
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace pngwrite
