// Cursor files previewed in the Open dialog as the arrow each would become.
#pragma once

#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "cursorart.h"

namespace x11 {

// The arrow the program makes of a cursor file's bytes, through the same reading and reduction;
// nothing for a file the program refuses.
std::optional<cursorart::Art> ArrowOfCursorFile(std::span<const std::uint8_t> file);

// The art drawn as X shows a cursor: black, white, and transparent where the screen shows
// through; an inverted pixel black, since X cannot invert. Each pixel a square of `scale`.
std::unique_ptr<Fl_RGB_Image> ArrowImage(const cursorart::Art& art, int scale);

// From now on FLTK's shared images, and so the file chooser's preview, read a file named as the
// program takes cursor files (ending in .cur, in any case) as its arrow.
void PreviewCursorFiles();

}  // namespace x11
