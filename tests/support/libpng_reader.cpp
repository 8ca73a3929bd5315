/*
 * Runs libpng over a PNG held in memory and turns what it reads into the cursor types. Both entry
 * points go through Read, which stops after the header chunks when it gets no pixel buffer and
 * otherwise fills one with RGBA rows. The Source on Read's stack is both libpng's I/O pointer and
 * its error pointer: the read callback advances it, and the error callback leaves its message
 * there before jumping back into Read, which frees libpng's structures and returns false.
 */
#include "libpng_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace fixtures {

namespace {

// What libpng reads from, and the reason it gave up, if it did.
struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    char reason[200] = "";
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // The subtraction cannot wrap, because `at` never passes the size; png_error does not return,
    // so no short copy follows.
    if (source->bytes.size() - source->at < length) png_error(png, "the file ends inside a chunk");
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

[[noreturn]] void Failed(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    // At most 199 characters are copied, so the zero-filled last byte still ends a longer message.
    std::strncpy(source->reason, message, sizeof source->reason - 1);
    std::longjmp(png_jmpbuf(png), 1);
}

// Warnings are what libpng reads past: a damaged ancillary chunk, a tRNS that does not fit.
void Quiet(png_structp, png_const_charp) {}

bool CursorSized(png_uint_32 width, png_uint_32 height, std::string& error) {
    if (width >= 1 && width <= cursor::kLargestSide && height >= 1 && height <= cursor::kLargestSide)
        return true;
    error = "the PNG is " + std::to_string(width) + " x " + std::to_string(height) +
            "; a cursor is 1 to 256 pixels a side";
    return false;
}

cursor::ImageInfo InfoOf(png_structp png, png_infop info) {
    const int colour = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    // Returning here keeps a palette's tRNS from counting as an alpha channel.
    if (colour == PNG_COLOR_TYPE_PALETTE) return {width, height, 8};
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const int channels = ((colour & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1) + (alpha ? 1 : 0);
    // An 8-bit RGB image with a tRNS gives 8 * 4 = 32; a 1-bit grey one without gives 8.
    return {width, height, (depth == 16 ? 16 : 8) * channels};
}

// libpng reads the chunks up to the image data and, with `pixels`, the image as straight 8-bit
// RGBA, top row first. False, with libpng's reason, when it refuses the file. Everything that
// lives across setjmp is made before it.
bool Read(std::span<const std::uint8_t> bytes, cursor::ImageInfo& seen,
          std::vector<std::uint8_t>* pixels, std::string& error) {
    Source source{bytes};
    // A longjmp runs no destructors, so a vector made after setjmp would not be released on
    // failure.
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, Failed, Quiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng cannot start";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = std::string("the PNG does not decode: ") + source.reason;
        return false;
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_read_info(png, info);
    // Taken before the transformations below, after which libpng would report the converted colour
    // type and depth, not the file's.
    seen = InfoOf(png, info);
    const bool sized = CursorSized(png_get_image_width(png, info), png_get_image_height(png, info), error);
    if (sized && pixels != nullptr) {
        // Whatever the file holds, each pixel comes out as four 8-bit channels, which the stride
        // relies on: palettes, low depths and tRNS are expanded, and the opaque filler goes in
        // only where there is no alpha yet.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const std::size_t stride = std::size_t{4} * static_cast<std::size_t>(seen.width);
        pixels->assign(stride * static_cast<std::size_t>(seen.height), 0);
        rows.resize(static_cast<std::size_t>(seen.height));
        for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels->data() + y * stride;
        png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return sized;
}

}  // namespace

std::optional<cursor::ImageInfo> LibpngInfo(std::span<const std::uint8_t> png, std::string& error) {
    cursor::ImageInfo info;
    if (!Read(png, info, nullptr, error)) return std::nullopt;
    return info;
}

std::optional<cursor::Image> LibpngDecode(std::span<const std::uint8_t> png, std::string& error) {
    cursor::ImageInfo info;
    std::vector<std::uint8_t> rgba;
    if (!Read(png, info, &rgba, error)) return std::nullopt;
    cursor::Image image;
    image.width = info.width;
    image.height = info.height;
    image.pixels.reserve(rgba.size() / 4);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        image.pixels.push_back(cursor::Premultiplied(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]));
    return image;
}

}  // namespace fixtures
