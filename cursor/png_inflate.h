// PNG images decoded with zlib's inflate alone, for builds without libpng (Windows). They give
// what the libpng reader gives: the same sizes accepted, the same Image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "arrow_image.h"
#include "image_info.h"

namespace cursor {

// The image's size and depth from its header, its depth as libpng reports it for straight
// colour: 8 bits a channel (16 for 16-bit samples), an alpha channel counted where the image has
// one or a transparent colour (tRNS), and 8 bits for a palette image. Nothing, with `error`, when
// the header does not decode or the image is not 1 to 256 pixels a side.
std::optional<ImageInfo> InflatedPngInfo(std::span<const std::uint8_t> png, std::string& error);

// The whole image, its hot spot 0 0: every colour type and bit depth PNG allows, interlaced or
// not; samples taken as they stand (no gamma applied), 16 bits rounded to 8. Nothing, with
// `error`, when any of it does not decode.
std::optional<Image> InflatePng(std::span<const std::uint8_t> png, std::string& error);

}  // namespace cursor
