// PNG images written for the fixtures: by libpng's writer where the build has libpng, and
// otherwise (Windows) by a small writer over zlib.
#pragma once

#include <cstdint>
#include <vector>

namespace fixtures {

// An 8-bit RGBA PNG of `rgba` (straight alpha, rows top first); throws when it cannot be written.
std::vector<std::uint8_t> PngOfRgba(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace fixtures
