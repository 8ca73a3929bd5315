// Whether an EWMH window manager runs on the display.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// True when a window manager has announced itself, as EWMH has it: the root names a check window
// that names itself (a check window left by a window manager that has gone names nothing).
bool WindowManagerRuns(Display* display);

// True when a window manager runs and lists `hint` (an atom such as _NET_WM_STATE_ABOVE or
// _NET_WORKAREA) among those it supports (_NET_SUPPORTED): it then does what EWMH asks of it.
bool WindowManagerSupports(Display* display, Atom hint);

}  // namespace x11
