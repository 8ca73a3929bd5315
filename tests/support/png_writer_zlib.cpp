// Where there is no libpng (Windows), the fixtures' PNGs come from the tools' writer over zlib.
#include <stdexcept>

#include "png_writer.h"
#include "png_encoder.h"

namespace fixtures {

std::vector<std::uint8_t> PngOfRgba(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png = pngwrite::PngOfRgba(width, height, rgba);
    if (png.empty()) throw std::runtime_error("the PNG writer needs width x height RGBA pixels");
    return png;
}

}  // namespace fixtures
