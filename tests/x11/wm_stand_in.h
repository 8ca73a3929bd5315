// What a window manager does that matters to the arrow: it announces itself (EWMH) and sets the
// root's cursor to the theme's arrow, loaded afresh from the theme; for each master pointer
// (XInput 2), as Openbox does, or as the root's core cursor.
#pragma once

#include <string>

#include "xserver.h"

namespace xtest {

class WindowManagerStandIn {
public:
    enum class Root { Untouched, CoreCursor, DeviceCursor };

    WindowManagerStandIn(const std::string& display, Root root);
    WindowManagerStandIn(const WindowManagerStandIn&) = delete;
    WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

    bool ok() const { return ok_; }

    // Sets the root's cursor again, to one loaded afresh, as a window manager started anew does.
    bool setRootCursor();

private:
    DisplayPtr dpy_;
    Root root_;
    bool ok_ = false;
};

}  // namespace xtest
