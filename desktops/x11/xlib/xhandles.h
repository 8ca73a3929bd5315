// Owners for what Xlib and Xcursor hand out, so that every way out of a function frees them.
#pragma once

#include <memory>
#include <string>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

namespace x11 {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// An empty name is the one in DISPLAY. Null when the server cannot be reached.
inline DisplayHandle OpenDisplay(const std::string& name) {
    return DisplayHandle(XOpenDisplay(name.empty() ? nullptr : name.c_str()));
}

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};
template <typename T>
using XFreeHandle = std::unique_ptr<T, XFreeDeleter>;

struct XcursorImageDeleter {
    void operator()(XcursorImage* image) const { XcursorImageDestroy(image); }
};
using XcursorImageHandle = std::unique_ptr<XcursorImage, XcursorImageDeleter>;

struct XcursorImagesDeleter {
    void operator()(XcursorImages* images) const { XcursorImagesDestroy(images); }
};
using XcursorImagesHandle = std::unique_ptr<XcursorImages, XcursorImagesDeleter>;

}  // namespace x11
