/*
 * Asks a running EWMH window manager to change a window's state, or edits the state property
 * itself when none runs; it also reads states back and sets the input hint. Which way is taken is
 * decided afresh on each call, from a property on the root window. A request to a window manager
 * is only sent, not waited for, so a state read straight afterwards may still be the old one.
 */
#include "wm_state.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "xhandles.h"

namespace x11 {

namespace {

Atom AtomOf(Display* display, const char* name) { return XInternAtom(display, name, False); }

// An EWMH window manager announces itself with a check window on the root.
bool WindowManagerRuns(Display* display) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display),
                                    AtomOf(display, "_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                                    XA_WINDOW, &actual, &format, &count, &after, &data);
    XFreeHandle<unsigned char> owned(data);
    return status == Success && actual == XA_WINDOW && count == 1;
}

// A missing property, or one of another type, gives an empty list, just as a window with no states
// does.
std::vector<Atom> States(Display* display, Window window) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, AtomOf(display, "_NET_WM_STATE"), 0, 64,
                                    False, XA_ATOM, &actual, &format, &count, &after, &data);
    XFreeHandle<unsigned char> owned(data);
    if (status != Success || actual != XA_ATOM || format != 32 || data == nullptr) return {};
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);  // 32-bit format: longs
    return std::vector<Atom>(atoms, atoms + count);
}

}  // namespace

void SetWmState(Display* display, Window window, const char* state, bool on) {
    Atom netWmState = AtomOf(display, "_NET_WM_STATE");
    Atom wanted = AtomOf(display, state);
    if (WindowManagerRuns(display)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = netWmState;
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
        event.xclient.data.l[1] = static_cast<long>(wanted);
        event.xclient.data.l[3] = 1;  // from an application
        // Window managers select for substructure redirection on the root, so the event goes there
        // and names its window inside.
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        std::vector<Atom> states = States(display, window);
        // The other states read are written back with the change. Erasing first keeps a repeated
        // add from leaving duplicates: adding ABOVE to {ABOVE, STICKY} gives {STICKY, ABOVE}.
        std::erase(states, wanted);
        if (on) states.push_back(wanted);
        XChangeProperty(display, window, netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
        // With no window manager to act on the property, the window must be raised here; removing
        // the state leaves the stacking alone.
        if (on && std::string_view(state) == "_NET_WM_STATE_ABOVE") XRaiseWindow(display, window);
    }
    XFlush(display);
}

bool HasWmState(Display* display, Window window, const char* state) {
    std::vector<Atom> states = States(display, window);
    return std::find(states.begin(), states.end(), AtomOf(display, state)) != states.end();
}

void RefuseFocus(Display* display, Window window) {
    XFreeHandle<XWMHints> hints(XGetWMHints(display, window));
    // A window without hints gives null, and this zeroed set is used. Otherwise the hints already
    // there are kept, since XSetWMHints replaces them all.
    XWMHints fresh{};
    XWMHints* h = hints ? hints.get() : &fresh;
    h->flags |= InputHint;
    h->input = False;
    XSetWMHints(display, window, h);
}

}  // namespace x11
