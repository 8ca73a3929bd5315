// PNG images, as cursor editors now store a cursor's pictures: read through libpng where it is
// there, and otherwise by our own decoder over zlib (png_inflate.h), which reads them alike.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "arrow_image.h"
#include "image_info.h"

namespace cursor {

// True when the bytes begin with PNG's signature.
bool IsPng(std::span<const std::uint8_t> bytes);

// The image's size and depth from its header; nothing, with `error`, when the header does not
// decode or the image is not 1 to 256 pixels a side.
std::optional<ImageInfo> PngInfo(std::span<const std::uint8_t> png, std::string& error);

// The whole image, its hot spot 0 0; nothing, with `error`, when any of it does not decode.
std::optional<Image> DecodePng(std::span<const std::uint8_t> png, std::string& error);

}  // namespace cursor
