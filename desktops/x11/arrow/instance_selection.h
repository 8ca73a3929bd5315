// Which MOXEL is the one of a display: the one whose window owns a selection of its screen, for
// as long as it runs (see the desktop's instance.h). It alone changes the arrow; the others, and
// the guardians of MOXELs that have ended, leave its arrow alone.
//
// The selection's owner may be anyone's window: any client can take a selection. A MOXEL's window
// says so with kInstanceProperty holding its own id, and each generation of the arrow names the
// window of the MOXEL it was made for with the same property. Both can be forged; what they are
// used for is only ever to leave something alone.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// CARDINAL/32. On a MOXEL's window: its own id. On a generation's mark: the window of its MOXEL.
inline constexpr const char* kInstanceProperty = "_MOXEL_INSTANCE";

// The selection that the display's MOXEL owns: one a screen, _MOXEL_INSTANCE_S<screen>.
Atom InstanceSelection(Display* display);

// The window that owns the selection now, whoever's it is; None when no one owns it.
Window SelectionHolder(Display* display);

// The window is a MOXEL's, as it says of itself. Errors are caught here: it may be gone.
bool IsMoxelWindow(Display* display, Window window);

// The generation's mark names, as its MOXEL, the window that owns the selection now, and that is
// not `self`: the generation is the arrow of the MOXEL that runs as the instance, another than the
// one `self` stands for. Errors are caught here.
bool IsRunningInstancesGeneration(Display* display, Window mark, Window self);

}  // namespace x11
