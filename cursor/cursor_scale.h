// The program's 32 x 32 arrow shown at the size of the user's cursors, scaled by whole pixels.
//
// The rule, for a cursor size N in pixels:
// - N of 32 and below: the classic 32 x 32, unchanged. The program's shape is never shrunk: a
//   line one pixel wide would be lost.
// - N above 32: exactly N x N, by pixel replication (nearest neighbour): destination pixel x takes
//   source pixel floor(x * 32 / N), and so does each row. Black, white, transparent and inverted
//   stay exactly what they are; nothing is blended.
// - N above kLargestArrowSide (256) is taken as 256: no desktop asks for more, and a mistaken
//   setting must not cost megabytes.
// - The hot spot is the first destination pixel of the hot spot's source pixel,
//   ceil(h * N / 32), so that the spot clicked stays the same pixel of the shape.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cursorart.h"

namespace cursor {

inline constexpr int kLargestArrowSide = 256;

// The side the arrow is shown at for a cursor size: 32 up to 32, the size itself above it, at
// most kLargestArrowSide.
int ArrowSide(int cursorSize);

// The 32 x 32 arrow at the cursor size, by the rule above. A hot spot outside the arrow is taken
// at its nearest edge first. Art of any size other than 32 x 32 comes back unchanged: the program
// never makes one, and there is no classic size to scale it from.
cursorart::Art ScaleArrow(const cursorart::Art& arrow, int cursorSize);

// The same for the arrow's shape data as a desktop receives it (CURSORSHAPE header, AND mask, XOR
// mask): the shape at the cursor size, as shape data. The shape itself when it needs no scaling;
// empty when it is not one plane, one bit a pixel, or shorter than its header says.
std::vector<std::uint8_t> ScaleArrowShape(std::span<const std::uint8_t> shape, int cursorSize);

}  // namespace cursor
