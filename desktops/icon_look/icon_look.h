// How the platform shows a window's icon, which every real desktop shows alike: its size, where it
// sits, the desktop's colour around it and its title under it. Plain numbers, with no header of
// the layer's, so that the files that speak to a windowing system itself have them too.
#pragma once

#include <cstdint>

namespace icon_look {

// An icon's pixels, across and down.
inline constexpr int kSide = 32;
// From the work area's left and bottom edges to the icon's window.
inline constexpr int kEdgeGap = 16;
// Around the icon and around its title, where a desktop draws the title under it.
inline constexpr int kTitleMargin = 4;

// As 0xRRGGBB: the desktop behind the icon (teal, the standard colours' 6), and the title's box
// and its letters.
inline constexpr std::uint32_t kDesktopColour = 0x008080;
inline constexpr std::uint32_t kTitleBox = 0xFFFFFF;
inline constexpr std::uint32_t kTitleText = 0x000000;

}  // namespace icon_look
