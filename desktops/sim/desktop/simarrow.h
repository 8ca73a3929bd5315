// The simulated system arrow.
#pragma once

#include <vector>

#include "win16.h"

namespace sim {

// Our arrow, drawn on a `width` x `height` canvas (32 x 32 is the real one), in the shape
// data's layout with the given planes and bits per pixel in its header (and an XOR mask as long
// as they make it).
std::vector<BYTE> DrawArrow(int width, int height, BYTE planes, BYTE bitsPixel);

}  // namespace sim
