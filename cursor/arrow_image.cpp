/*
 * Turns a picture of premultiplied pixels into 32 x 32 art of four characters. ReduceToArrow picks
 * one source pixel for each target pixel and ArtOf classifies it, so no colours are blended and a
 * thin line may drop out when a large image is scaled.
 */
#include "arrow_image.h"

#include <algorithm>
#include <string>

namespace cursor {

Pixel Premultiplied(unsigned red, unsigned green, unsigned blue, unsigned alpha) {
    // Adding 127 rounds to the nearest: colour 1 at alpha 128 gives 255 / 255 = 1, where plain
    // division would give 0.
    auto times = [alpha](unsigned c) { return (c * alpha + 127) / 255; };
    return Pixel{(alpha << 24) | (times(red) << 16) | (times(green) << 8) | times(blue), false};
}

// The luminance (299 r + 587 g + 114 b) / (1000 a) of the colour, compared with one half without
// dividing.
char ArtOf(const Pixel& pixel) {
    if (pixel.inverted) return '~';
    const unsigned a = pixel.argb >> 24;
    const unsigned r = (pixel.argb >> 16) & 0xFF, g = (pixel.argb >> 8) & 0xFF, b = pixel.argb & 0xFF;
    if (a < 128) return '.';
    // Both sides carry the factor alpha, so the premultiplied colour needs no division. Opaque
    // grey 127 gives 254000 < 255000, black; grey 128 gives 256000, white.
    return 2 * (299 * r + 587 * g + 114 * b) < 1000 * a ? '#' : 'O';
}

cursorart::Art ReduceToArrow(const Image& image) {
    cursorart::Art art;
    art.rows.assign(kArrowSide, std::string(kArrowSide, '.'));
    const int width = image.width, height = image.height;
    if (width <= 0 || height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return art;

    const long long longest = std::max(width, height);
    const bool scaled = longest > kArrowSide;
    // Nearest pixel: the source pixel under the centre of each target pixel.
    auto toTarget = [&](long long n) {
        return static_cast<int>(scaled ? n * kArrowSide / longest : n);
    };
    // For a 64-pixel side, target 0 reads source pixel 1 and target 31 reads 63.
    auto toSource = [&](long long n) {
        return static_cast<int>(scaled ? (2 * n + 1) * longest / (2 * kArrowSide) : n);
    };
    // A very flat image would otherwise vanish: 100 x 2 scales to a height of 2 * 32 / 100 = 0.
    const int targetWidth = std::max(1, toTarget(width));
    const int targetHeight = std::max(1, toTarget(height));
    for (int y = 0; y < targetHeight; ++y) {
        const int sy = std::min(toSource(y), height - 1);
        for (int x = 0; x < targetWidth; ++x) {
            const int sx = std::min(toSource(x), width - 1);
            art.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = ArtOf(image.at(sx, sy));
        }
    }
    art.hotX = std::min(toTarget(std::clamp(image.hotX, 0, 0x7FFF)), targetWidth - 1);
    art.hotY = std::min(toTarget(std::clamp(image.hotY, 0, 0x7FFF)), targetHeight - 1);
    return art;
}

}  // namespace cursor
