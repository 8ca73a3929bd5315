// A cursor file in the Xcursor format, as libXcursor and libwayland-cursor read the files of a
// cursor theme: a header, a table of contents, then one image chunk a size. Written here rather
// than through libXcursor, so that the session's part of the desktop links no X library.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wayland {

// One image of a cursor at one nominal size.
struct CursorFrame {
    std::uint32_t nominalSize = 0;  // the size a theme is asked for (XCURSOR_SIZE) that picks it
    std::uint32_t width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> argb;  // premultiplied ARGB, row-major, top row first
};

// The file's bytes, little-endian throughout, one image chunk a frame in the order given. Empty
// when a frame's pixels do not fill its size, a side is 0 or above 0x7fff (the largest the
// readers take), or its hot spot lies outside it.
std::vector<std::uint8_t> XcursorFileBytes(std::span<const CursorFrame> frames);

// The nominal sizes of the images a cursor file holds, each once, smallest first; none for bytes
// that are no cursor file.
std::vector<std::uint32_t> XcursorFileSizes(std::span<const std::uint8_t> bytes);

}  // namespace wayland
