/*
 * Judges the window manager by root window properties read afresh on each call. Support depends on
 * presence: the hint list is consulted only once the check window has answered for itself.
 */
#include "window_manager.h"

#include <algorithm>
#include <optional>

#include <X11/Xatom.h>

#include "xerror_trap.h"
#include "xproperty.h"

namespace x11 {

bool WindowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    ErrorTrap trap(display);  // the window named may be gone
    const std::optional<unsigned long> window =
        ReadSingle(display, DefaultRootWindow(display), check, XA_WINDOW);
    if (!window) return false;
    const std::optional<unsigned long> itself = ReadSingle(display, *window, check, XA_WINDOW);
    // An empty `itself` never equals the id held in `window`, so a vanished check window, or one
    // without the property, counts as no window manager.
    return !trap.failed() && itself == window;
}

bool WindowManagerSupports(Display* display, Atom hint) {
    if (!WindowManagerRuns(display)) return false;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const std::optional<Property> hints =
        ReadProperty(display, DefaultRootWindow(display), supported, XA_ATOM, 4096);
    return hints && hints->format == 32 &&
           std::find(hints->items.begin(), hints->items.end(), hint) != hints->items.end();
}

}  // namespace x11
