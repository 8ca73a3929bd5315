// The atoms FLTK interns one by one as it opens the display, asked for in one round trip instead.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Before fl_open_display: Xlib keeps what this learns, and FLTK's own requests for the same names
// are answered from there without waiting for the server. A name FLTK no longer asks for costs
// nothing but its place in the one request; one it asks for that is not here, its own round trip.
void InternToolkitAtoms(Display* display);

}  // namespace x11
