// Any cursor picture reduced to the arrow: 32 x 32 of black, white, transparent and inverted.
// The X11 desktop's theme cursors and the images of cursor files go through this one rule.
#pragma once

#include <cstdint>
#include <vector>

#include "cursorart.h"

namespace cursor {

inline constexpr int kArrowSide = 32;

// A pixel: its colour premultiplied by its alpha (ARGB, alpha in the top byte, as Xcursor keeps
// pixels), or the screen under it inverted, which only a cursor file's AND mask can ask for.
struct Pixel {
    std::uint32_t argb = 0;
    bool inverted = false;

    bool operator==(const Pixel&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<Pixel> pixels;  // rows of `width`, top row first

    const Pixel& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Straight (not premultiplied) 8-bit colour and alpha as a Pixel.
Pixel Premultiplied(unsigned red, unsigned green, unsigned blue, unsigned alpha);

// The art of one pixel: inverted is `~`; alpha below one half is transparent; otherwise a dark
// colour (luminance below one half, Rec. 601, of the colour before premultiplying) is black and
// a light one white.
char ArtOf(const Pixel& pixel);

// The image as the 32 x 32 arrow. A smaller image sits at the top left with its hot spot; a larger
// one is scaled down to fit (nearest pixel, aspect kept), its hot spot with it. The hot spot stays
// inside the image. An image without pixels (or with fewer than its size says) is transparent,
// its hot spot at 0 0.
cursorart::Art ReduceToArrow(const Image& image);

}  // namespace cursor
