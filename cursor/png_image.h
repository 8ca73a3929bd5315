// PNG images, as cursor editors now store a cursor's pictures, read by MOXEL's own decoder over
// zlib on every platform, so that a cursor gets one answer everywhere. It takes and refuses what
// libpng takes and refuses, reading every chunk up to the end of the image data and nothing after
// it, but for one rule of PNG's that libpng does not keep: IHDR comes first.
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

// The image's size and depth from the chunks before its data: 8 bits a channel (16 for 16-bit
// samples), an alpha channel counted where the image has one or a transparent colour (tRNS), and
// 8 bits for a palette image. Nothing, with `error`, when those chunks do not decode or the image
// is not 1 to 256 pixels a side.
std::optional<ImageInfo> PngInfo(std::span<const std::uint8_t> png, std::string& error);

// The whole image, its hot spot 0 0: every colour type and bit depth PNG allows, interlaced or
// not; samples taken as they stand (no gamma applied), 16 bits rounded to 8. Nothing, with
// `error`, when any of it does not decode.
std::optional<Image> DecodePng(std::span<const std::uint8_t> png, std::string& error);

}  // namespace cursor
