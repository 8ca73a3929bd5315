// The colour sample, hand-colour.cur: the hand of hand.txt as a cursor file of today's kind, drawn
// by the tests' cursor writer: a 32 x 32 image of 32 bits with alpha, and a 48 x 48 one of 8 bits.
#pragma once

#include <vector>

#include "cursor_files.h"

namespace samples {

inline std::vector<fixtures::CursorImage> ColourSampleImages() {
    return {{fixtures::Store::Bits32Alpha, 32}, {fixtures::Store::Bits8, 48}};
}

}  // namespace samples
