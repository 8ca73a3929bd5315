// PNG images read by the decoder of our own over zlib, where there is no libpng.
#include <algorithm>
#include <array>

#include "png_image.h"
#include "png_inflate.h"

namespace cursor {

namespace {
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

std::optional<ImageInfo> PngInfo(std::span<const std::uint8_t> png, std::string& error) {
    return InflatedPngInfo(png, error);
}

std::optional<Image> DecodePng(std::span<const std::uint8_t> png, std::string& error) {
    return InflatePng(png, error);
}

}  // namespace cursor
