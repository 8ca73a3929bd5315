/*
 * Packs raw 8-bit RGB or RGBA pixels into a whole PNG held in memory. The two public functions
 * differ only in the channel count and colour type they hand to PngOf, which checks the pixel
 * count, compresses the rows and appends the chunks in file order. Bad dimensions or a failed
 * compression come back as an empty vector.
 */
#include "png_encoder.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace pngwrite {

namespace {

// PNG stores integers with the high byte first, so 640 (0x280) goes out as 00 00 02 80.
void PutBig32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    // The length counts the data alone, so IEND writes 0 here.
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so these two are joined first.
    std::vector<unsigned char> body(type, type + std::strlen(type));
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// IHDR, one IDAT of unfiltered rows, IEND: the simplest PNG there is.
std::vector<unsigned char> PngOf(int width, int height, int channels, unsigned char colourType,
                                 std::span<const unsigned char> pixels) {
    const std::size_t stride = static_cast<std::size_t>(channels) * static_cast<std::size_t>(width);
    // A 2 by 2 RGB picture has a stride of 6 and needs exactly 12 bytes.
    if (width < 1 || height < 1 || pixels.size() != stride * static_cast<std::size_t>(height))
        return {};
    std::vector<unsigned char> rows;
    rows.reserve(static_cast<std::size_t>(height) * (1 + stride));
    for (int row = 0; row < height; ++row) {
        rows.push_back(0);  // no filter
        const auto line = pixels.subspan(static_cast<std::size_t>(row) * stride, stride);
        rows.insert(rows.end(), line.begin(), line.end());
    }
    // Goes in as the room available and comes out as the bytes used, hence the resize below.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8 bits, deflate, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace

std::vector<unsigned char> PngOfRgb(int width, int height, std::span<const unsigned char> rgb) {
    return PngOf(width, height, 3, 2, rgb);
}

std::vector<unsigned char> PngOfRgba(int width, int height, std::span<const unsigned char> rgba) {
    return PngOf(width, height, 4, 6, rgba);
}

}  // namespace pngwrite
