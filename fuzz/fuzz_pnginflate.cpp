// Any bytes as a PNG for MOXEL's decoder. What decodes is a cursor's size, whole, and as its
// header said; what the header refuses is refused whole; every refusal says why.
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "png_image.h"
#include "png_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> png(data, size);
    std::string infoError, error;
    const auto info = cursor::PngInfo(png, infoError);
    const auto image = cursor::DecodePng(png, error);
    if (!info) {
        FUZZ_CHECK(!infoError.empty());
        FUZZ_CHECK(!image && error == infoError);
        return 0;
    }
    FUZZ_CHECK(info->width >= 1 && info->width <= cursor::kLargestSide);
    FUZZ_CHECK(info->height >= 1 && info->height <= cursor::kLargestSide);
    FUZZ_CHECK(info->bitsPerPixel == 8 || info->bitsPerPixel == 16 || info->bitsPerPixel == 24 ||
               info->bitsPerPixel == 32 || info->bitsPerPixel == 48 || info->bitsPerPixel == 64);
    if (!image) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(image->width == info->width && image->height == info->height);
    FUZZ_CHECK(image->pixels.size() ==
               static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    FUZZ_CHECK(image->hotX == 0 && image->hotY == 0);
    for (const cursor::Pixel& p : image->pixels) {
        const unsigned a = p.argb >> 24;
        // Premultiplied: no channel above its alpha.
        FUZZ_CHECK(((p.argb >> 16) & 0xFF) <= a && ((p.argb >> 8) & 0xFF) <= a && (p.argb & 0xFF) <= a);
        FUZZ_CHECK(!p.inverted);
    }
    return 0;
}
