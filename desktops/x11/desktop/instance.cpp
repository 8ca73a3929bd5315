#include "instance.h"

#include <string>

namespace x11 {

bool AnotherInstanceRuns(Display* display) {
    std::string name = "_MOXEL_INSTANCE_S" + std::to_string(DefaultScreen(display));
    Atom selection = XInternAtom(display, name.c_str(), False);
    // Looking and taking in one step, so that two started together do not both run.
    XGrabServer(display);
    bool taken = XGetSelectionOwner(display, selection) != None;
    if (!taken) {
        Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, selection, owner, CurrentTime);
    }
    XUngrabServer(display);
    XSync(display, False);
    return taken;
}

}  // namespace x11
