// Any bytes as a PNG, read by MOXEL's decoder and by libpng: both take it, with the same size,
// depth and pixels, or both refuse it, from the header alone or from the whole image. The one
// difference allowed is PNG's rule that IHDR comes first, which the decoder keeps and libpng
// does not for a chunk of a type it does not know.
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "libpng_reader.h"
#include "png_image.h"
#include "png_mutator.h"

namespace {

constexpr std::size_t kSignatureBytes = 8;

// The decoder refused a file whose first chunk is not IHDR, and said so.
bool RefusedForWhatComesFirst(std::span<const std::uint8_t> png, const std::string& error) {
    const bool firstIsIhdr = png.size() >= kSignatureBytes + 8 &&
                             std::string(png.begin() + kSignatureBytes + 4,
                                         png.begin() + kSignatureBytes + 8) == "IHDR";
    return !firstIsIhdr && error == "the PNG does not decode: the first chunk is not IHDR";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> png(data, size);
    std::string ourInfoError, ourError, libpngInfoError, libpngError;
    const auto ourInfo = cursor::PngInfo(png, ourInfoError);
    const auto libpngInfo = fixtures::LibpngInfo(png, libpngInfoError);
    const auto ours = cursor::DecodePng(png, ourError);
    const auto libpngs = fixtures::LibpngDecode(png, libpngError);

    if (!ourInfo && libpngInfo && RefusedForWhatComesFirst(png, ourInfoError)) {
        FUZZ_CHECK(!ours);
        return 0;
    }
    FUZZ_CHECK(ourInfo.has_value() == libpngInfo.has_value());
    FUZZ_CHECK(ours.has_value() == libpngs.has_value());
    if (ourInfo) {
        FUZZ_CHECK(ourInfo->width == libpngInfo->width && ourInfo->height == libpngInfo->height);
        FUZZ_CHECK(ourInfo->bitsPerPixel == libpngInfo->bitsPerPixel);
    }
    if (ours) {
        FUZZ_CHECK(ours->width == libpngs->width && ours->height == libpngs->height);
        FUZZ_CHECK(ours->pixels == libpngs->pixels);
    }
    return 0;
}
