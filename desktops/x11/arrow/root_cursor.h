// The root window's cursor: what every window without a cursor of its own shows (most windows of
// GTK3 and of the X Toolkit, window managers' frames, MOXEL's icon, the bare desktop). A window
// manager may have set it for each pointer device (XInput 2: Openbox does), and a device's cursor
// comes before the window's own and is reached by no change by name: so it is set for the core
// pointer and for every master pointer alike.
#pragma once

#include <vector>

#include <X11/Xlib.h>

namespace x11 {

// The server's master pointers (XInput 2); none when it lacks XInput 2.
std::vector<int> MasterPointers(Display* display);

// The root's cursor becomes `cursor`, for the core pointer and for every master pointer.
void DefineRootCursor(Display* display, Cursor cursor);

// The root's cursor is the server's own again, for the core pointer and for every master pointer.
void UndefineRootCursor(Display* display);

// An EWMH window manager runs: the root names a window that names itself as the manager's check
// window (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRuns(Display* display);

}  // namespace x11
