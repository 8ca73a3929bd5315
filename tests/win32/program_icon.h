// The program's ICON_1 as the layer holds it, for tests that include <windows.h>, which the
// layer's header cannot share a file with.
#pragma once

#include <cstdint>
#include <vector>

namespace program_icon {

// 32 x 32 pixels as 0xRRGGBB, top row first; empty when the program has no ICON_1.
std::vector<std::uint32_t> Icon1Rgb();

}  // namespace program_icon
