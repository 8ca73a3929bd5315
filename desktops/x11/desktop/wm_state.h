// What the window manager is asked about a window: its EWMH states and whether it takes focus.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// Adds or removes a _NET_WM_STATE (_NET_WM_STATE_ABOVE, say) of a mapped top-level window. A
// window manager is asked, as EWMH has it; with none running, the property is written here,
// since no one else will.
void SetWmState(Display* display, Window window, const char* state, bool on);

// The window is never given the keyboard focus by the window manager.
void RefuseFocus(Display* display, Window window);

}  // namespace x11
