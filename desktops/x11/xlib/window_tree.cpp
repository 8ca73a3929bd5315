/*
 * Copies a window's direct children out of Xlib's buffer, which is freed here, so callers own a
 * plain vector.
 */
#include "window_tree.h"

#include "xhandles.h"

namespace x11 {

std::vector<Window> ChildrenOf(Display* display, Window window) {
    Window root = None, parent = None;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &raw, &count)) return {};
    XFreeHandle<Window> children(raw);
    return std::vector<Window>(children.get(), children.get() + count);
}

}  // namespace x11
