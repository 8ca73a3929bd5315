// The program's resources, compiled into it and found by name.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "win16.h"

namespace layer {

// A 32 x 32 icon of 16 colours: an index into the standard 16-colour palette a pixel
// (0 black ... 7 light gray, 8 dark gray ... 15 white, in the platform's order), top row first.
struct IconResource {
    std::string_view name;
    int width = 32;
    int height = 32;
    std::span<const BYTE> pixels;
};

// The standard 16 colours an icon's pixels index, in the platform's order, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kStandardColours{
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The icon's pixels as RGB, three bytes a pixel, top row first.
std::vector<unsigned char> IconRgb(const IconResource& icon);

// Resources announce themselves when the program starts; `resource` must outlive the program.
void RegisterIconResource(const IconResource& resource);

}  // namespace layer
