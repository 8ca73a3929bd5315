// What the window manager is asked about a window once it is on the screen: its EWMH states.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Adds or removes a _NET_WM_STATE (_NET_WM_STATE_ABOVE, say) of a mapped top-level window. A
// window manager is asked, as EWMH has it; with none running, the property is written here,
// since no one else will.
void SetWmState(Display* display, Window window, const char* state, bool on);

}  // namespace x11
