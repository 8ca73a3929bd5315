// The bitmap of a cursor image: a BITMAPINFOHEADER, its colour table, the XOR (colour) bitmap and
// the AND mask, rows bottom first. Every size in it is checked against the bytes given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "arrow_image.h"
#include "image_info.h"

namespace cursor {

// Nothing, with `error` saying why, unless the header is one a cursor has (40 bytes or one of its
// longer successors; one plane of 1, 4, 8, 24 or 32 bits, uncompressed; up to 256 pixels a side,
// the height counting both masks) and every row of both masks lies inside `bitmap`.
std::optional<ImageInfo> DibInfo(std::span<const std::uint8_t> bitmap, std::string& error);

// The image, its hot spot 0 0. Without alpha, an AND bit of 1 is transparent over black and the
// screen inverted over any other colour; 0 takes the colour. A 32-bit image with any alpha at all
// is its alpha alone, as the platform draws it; with none, its AND mask decides.
std::optional<Image> DecodeDib(std::span<const std::uint8_t> bitmap, std::string& error);

}  // namespace cursor
