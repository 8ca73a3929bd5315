// PNG files written by the tools and the tests' fixtures: 8 bits a sample, no interlace, over
// zlib alone.
#pragma once

#include <span>
#include <vector>

namespace pngwrite {

// The PNG of `rgb` (three bytes a pixel, rows top first, width * height pixels); empty when the
// pixels are not that many or zlib cannot compress them.
std::vector<unsigned char> PngOfRgb(int width, int height, std::span<const unsigned char> rgb);
// The same of `rgba`, four bytes a pixel, alpha straight.
std::vector<unsigned char> PngOfRgba(int width, int height, std::span<const unsigned char> rgba);

}  // namespace pngwrite
