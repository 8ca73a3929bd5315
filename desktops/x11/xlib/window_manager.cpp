/*
 * Reads one property twice, on the root and then on the window named there, with X errors trapped
 * during both reads.
 */
#include "window_manager.h"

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
    // A stale window id raises BadWindow, which the trap counts, giving false.
    return !trap.failed() && itself == window;
}

}  // namespace x11
