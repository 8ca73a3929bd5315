/*
 * Switches one state of a window on or off. A running window manager keeps _NET_WM_STATE itself,
 * so it is asked by a client message; with none, the property is rewritten here.
 */
#include "wm_state.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "window_manager.h"
#include "xproperty.h"

namespace x11 {

namespace {

Atom AtomOf(Display* display, const char* name) { return XInternAtom(display, name, False); }

std::vector<Atom> States(Display* display, Window window) {
    std::optional<Property> states =
        ReadProperty(display, window, AtomOf(display, "_NET_WM_STATE"), XA_ATOM, 64);
    // A missing property, or one of another format, counts as no states.
    if (!states || states->format != 32) return {};
    return std::vector<Atom>(states->items.begin(), states->items.end());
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
        // Sent to the root window with the masks a window manager listens with there.
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        std::vector<Atom> states = States(display, window);
        // Erased even when adding, so that a state is not listed twice: {A, B} with A switched on
        // becomes {B, A}.
        std::erase(states, wanted);
        if (on) states.push_back(wanted);
        XChangeProperty(display, window, netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
        // Without a window manager nothing acts on the property, so the window is raised directly,
        // this once.
        if (on && std::string_view(state) == "_NET_WM_STATE_ABOVE") XRaiseWindow(display, window);
    }
    // Sends the queued requests now, without waiting for a reply.
    XFlush(display);
}

}  // namespace x11
