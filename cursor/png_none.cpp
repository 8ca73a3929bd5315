// PNG images where this build has no PNG reader: recognised, and refused with a reason.
#include <algorithm>
#include <array>

#include "png_image.h"

namespace cursor {

namespace {
constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr const char* kUnread = "PNG images cannot be read in this build";
}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

std::optional<ImageInfo> PngInfo(std::span<const std::uint8_t>, std::string& error) {
    error = kUnread;
    return std::nullopt;
}

std::optional<Image> DecodePng(std::span<const std::uint8_t>, std::string& error) {
    error = kUnread;
    return std::nullopt;
}

}  // namespace cursor
