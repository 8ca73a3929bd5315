// Cursors made for tests: files whose every mask byte differs, and arts of their own; and how a
// failed comparison of arts shows them.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "cursorart.h"

namespace cursorart {
// As art, so that a failure shows which pixels differ. Every test that compares arts sees this
// header, so that they all print arts alike.
inline void PrintTo(const Art& art, std::ostream* os) { *os << "\n" << Format(art); }
}  // namespace cursorart

namespace fixtures {

// A classic cursor file of 326 bytes whose 256 mask bytes all differ: the XOR mask holds 0..127,
// the AND mask 128..255. Its hot spot fields hold the whole words given.
std::vector<std::uint8_t> DistinctMaskFile(std::uint16_t hotX = 3, std::uint16_t hotY = 7);

// A 32 x 32 art of its own for each k from 1 to 3 (others may repeat one), with its own hot spot.
cursorart::Art Pattern(int k);

}  // namespace fixtures
