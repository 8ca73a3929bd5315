/*
 * Opens a connection of its own, publishes the EWMH check window and then puts a themed arrow on
 * the root window. The constructor runs both steps and folds their outcome into ok_; setRootCursor
 * can be called again later on the same connection and reports its own success.
 */
#include "wm_stand_in.h"

#include <memory>

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "xerror_trap.h"
#include "xhandles.h"

namespace xtest {

WindowManagerStandIn::WindowManagerStandIn(const std::string& display, Root root)
    : dpy_(OpenDisplay(display)), root_(root) {
    if (!dpy_) return;
    Display* dpy = dpy_.get();
    x11::ErrorTrap trap(dpy);
    const Window rootWindow = DefaultRootWindow(dpy);
    const Window check = XCreateSimpleWindow(dpy, rootWindow, -1, -1, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    // EWMH wants the property on both windows, each naming the check window: a client follows it
    // from the root and then confirms that the window it names is alive.
    for (Window window : {check, rootWindow})
        XChangeProperty(dpy, window, supporting, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    ok_ = setRootCursor() && !trap.failed();
}

bool WindowManagerStandIn::setRootCursor() {
    if (root_ == Root::Untouched) return true;
    Display* dpy = dpy_.get();
    x11::ErrorTrap trap(dpy);
    const Window root = DefaultRootWindow(dpy);
    // Never freed, as a window manager keeps its cursors.
    const Cursor cursor = XcursorLibraryLoadCursor(dpy, "left_ptr");
    if (cursor == 0) return false;
    if (root_ == Root::CoreCursor) {
        XDefineCursor(dpy, root, cursor);
        return !trap.failed();
    }
    int major = 2, minor = 0, count = 0;
    // The server has to be told the client's XInput version before the device requests below.
    if (XIQueryVersion(dpy, &major, &minor) != Success) return false;
    std::unique_ptr<XIDeviceInfo, void (*)(XIDeviceInfo*)> devices(
        XIQueryDevice(dpy, XIAllMasterDevices, &count), XIFreeDeviceInfo);
    // Stays false when no master pointer is listed, since then no cursor was set.
    bool any = false;
    for (int i = 0; devices && i < count; ++i) {
        if (devices.get()[i].use != XIMasterPointer) continue;
        XIDefineCursor(dpy, devices.get()[i].deviceid, root, cursor);
        any = true;
    }
    return any && !trap.failed();
}

}  // namespace xtest
