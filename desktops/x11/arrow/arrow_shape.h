// The arrow as the program's shape data, and back: what the X server shows reduced to the 32 x 32
// monochrome arrow the program keeps, and that shape made into a cursor image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

#include "xhandles.h"

namespace x11 {

// The names under which clients know the arrow; all are replaced together.
inline constexpr const char* kArrowNames[] = {"left_ptr", "default", "top_left_arrow", "left-arrow",
                                              "arrow"};

// The session's theme's arrow now (XcursorLibraryLoadImage "left_ptr" in SessionCursorTheme)
// reduced by ImageToShape. When the theme has no arrow, the server's cursor
// font's left_ptr glyph; when that is missing too (or `display` is null), ClassicArrowShape.
// Never empty.
std::vector<std::uint8_t> ThemeArrowShape(Display* display);

// 268 bytes of shape data, 32 x 32, one plane, one bit a pixel, AND then XOR mask, rows top first,
// by the reduction that cursor files take too (cursor::ReduceToArrow): alpha below one half is
// transparent; otherwise dark (luminance below one half, of the colour before Xcursor's
// premultiplying) is black and light is white. A smaller image sits at the top left with its hot
// spot; a larger one is scaled down (nearest pixel, aspect kept) to fit, its hot spot with it.
std::vector<std::uint8_t> ImageToShape(const XcursorImage& image);

// The server's cursor font's left_ptr glyph, as XCreateFontCursor shows it (black on a white
// rim), as shape data. Empty when the server has no cursor font.
std::vector<std::uint8_t> FontArrowShape(Display* display);

// A black-rimmed white arrow of our own, hot spot at its tip.
std::vector<std::uint8_t> ClassicArrowShape();

// The shape as a cursor image: black, white and transparent; an inverted pixel becomes black,
// since X cannot invert. A hot spot outside the shape is moved to its nearest edge. Null for shape
// data that is not one plane, one bit a pixel (or is shorter than its header says).
XcursorImageHandle ShapeToImage(std::span<const std::uint8_t> shape);

}  // namespace x11
