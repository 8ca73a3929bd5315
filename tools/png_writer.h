// PNG files written by the tools: 8-bit RGB, no interlace, over zlib alone.
#pragma once

#include <span>
#include <vector>

namespace pngwrite {

// The PNG of `rgb` (three bytes a pixel, rows top first, width * height pixels).
std::vector<unsigned char> PngOfRgb(int width, int height, std::span<const unsigned char> rgb);

}  // namespace pngwrite
