// One MOXEL a display: the running one owns a selection that others look for.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// True when another MOXEL already runs on this display; otherwise this one now owns the
// selection, through a window of its own, until its connection closes.
bool AnotherInstanceRuns(Display* display);

}  // namespace x11
