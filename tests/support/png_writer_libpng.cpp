/*
 * Encodes RGBA pixels as a PNG in memory through libpng's simplified API, in two passes: the first
 * measures, the second writes.
 */
#include <png.h>

#include <stdexcept>
#include <string>

#include "png_writer.h"

namespace fixtures {

std::vector<std::uint8_t> PngOfRgba(int width, int height, const std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    // With no buffer the call only stores the size needed in bytes; a row stride of 0 means rows
    // packed without gaps.
    if (png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr) == 0)
        throw std::runtime_error(std::string("libpng cannot write the PNG: ") + image.message);
    std::vector<std::uint8_t> png(bytes);
    if (png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0, nullptr) == 0)
        throw std::runtime_error(std::string("libpng cannot write the PNG: ") + image.message);
    // bytes now holds the length really written.
    png.resize(bytes);
    return png;
}

}  // namespace fixtures
