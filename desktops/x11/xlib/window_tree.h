// A window's children, as the server stacks them (lowest first).
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace x11 {

// None when the window is gone.
std::vector<Window> ChildrenOf(Display* display, Window window);

}  // namespace x11
