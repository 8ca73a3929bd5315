// Whether an EWMH window manager runs on the display.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// True when a window manager has announced itself, as EWMH has it: the root names a check window
// that names itself (a check window left by a window manager that has gone names nothing).
bool WindowManagerRuns(Display* display);

}  // namespace x11
