/*
 * Opens the asked number of X connections, each with an unmapped window that uses the theme's
 * left_ptr cursor, and keeps them open in clients_; the first failure ends the loop.
 */
#include "idle_clients.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

namespace bench {

IdleClients::IdleClients(const std::string& display, int count) {
    for (int i = 0; i < count && ok_; ++i) {
        xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
        if (!dpy) {
            ok_ = false;
            break;
        }
        const Cursor cursor = XcursorLibraryLoadCursor(dpy.get(), "left_ptr");
        XSetWindowAttributes attributes{};
        attributes.cursor = cursor;
        XCreateWindow(dpy.get(), DefaultRootWindow(dpy.get()), 0, 0, 10, 10, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWCursor, &attributes);
        // Makes the server process the window before the next client connects.
        XSync(dpy.get(), False);
        ok_ = cursor != None;
        clients_.push_back(std::move(dpy));
    }
}

}  // namespace bench
