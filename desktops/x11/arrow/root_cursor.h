// The root window's cursor: what every window without a cursor of its own shows (most windows of
// GTK3 and of the X Toolkit, window managers' frames, MOXEL's icon, the bare desktop). A window
// manager may have set it for each pointer device (XInput 2: Openbox does); a device's cursor
// comes before the root's core cursor and is reached by no change by name, so it must be set too.
// But XInput 2 cannot take a device's cursor off the root: undefined, it becomes the server's own
// cursor, still set for the device, and hides the root's core cursor for good. So the devices'
// cursors are set only where one may already be: under a window manager, or where MOXEL has set
// them before.
#pragma once

#include <span>
#include <vector>

#include <X11/Xlib.h>

#include "window_manager.h"

namespace x11 {

// The server's master pointers (XInput 2); none when it lacks XInput 2.
std::vector<int> MasterPointers(Display* display);

// The root's core cursor becomes `cursor`; with `devices`, so does the one of every master pointer.
void DefineRootCursor(Display* display, Cursor cursor, bool devices);
// The same for the pointers given, known already: no request waits for a reply.
void DefineRootCursorFor(Display* display, Cursor cursor, std::span<const int> pointers);

// The root's core cursor is the server's own again; with `devices`, so is the one of every master
// pointer (which stays set for it, see above).
void UndefineRootCursor(Display* display, bool devices);
void UndefineRootCursorFor(Display* display, std::span<const int> pointers);

}  // namespace x11
