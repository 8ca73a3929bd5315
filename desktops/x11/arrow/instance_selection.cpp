/*
 * Asks the server who owns the screen's selection, and whether a window or a generation's mark
 * names a given window. Both yes-or-no answers compare the id that NamedWindow reads with a
 * window. The holder is looked up anew on each call, so it may differ between two calls.
 */
#include "instance_selection.h"

#include <optional>
#include <string>

#include <X11/Xatom.h>

#include "xerror_trap.h"
#include "xproperty.h"

namespace x11 {

namespace {

std::optional<unsigned long> NamedWindow(Display* display, Window window) {
    ErrorTrap trap(display);  // the window may be gone
    const Atom property = XInternAtom(display, kInstanceProperty, False);
    std::optional<unsigned long> named = ReadSingle(display, window, property, XA_CARDINAL);
    // A failed request gives nothing, which equals no window, so both callers then answer false.
    return trap.failed() ? std::nullopt : named;
}

}  // namespace

Atom InstanceSelection(Display* display) {
    const std::string name = "_MOXEL_INSTANCE_S" + std::to_string(DefaultScreen(display));
    return XInternAtom(display, name.c_str(), False);
}

Window SelectionHolder(Display* display) {
    return XGetSelectionOwner(display, InstanceSelection(display));
}

bool IsMoxelWindow(Display* display, Window window) {
    return window != None && NamedWindow(display, window) == window;
}

bool IsRunningInstancesGeneration(Display* display, Window mark, Window self) {
    const Window holder = SelectionHolder(display);
    return holder != None && holder != self && NamedWindow(display, mark) == holder;
}

}  // namespace x11
