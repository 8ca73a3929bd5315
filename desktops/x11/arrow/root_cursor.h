// The roots' cursors: what every window without a cursor of its own shows (most windows of GTK3
// and of the X Toolkit, window managers' frames, MOXEL's icon, the bare desktop). Each screen has
// a root of its own, and a window manager of its own or none. A window manager may have set a
// root's cursor for each pointer device (XInput 2: Openbox does); a device's cursor comes before
// the root's core cursor and is reached by no change by name, so it must be set too. But XInput 2
// cannot take a device's cursor off a root: undefined, it becomes the server's own cursor, still
// set for the device, and hides the root's core cursor for good. So the devices' cursors of a
// root are set only where one may already be: under a window manager of its screen, or where
// MOXEL has set them before.
#pragma once

#include <span>
#include <vector>

#include <X11/Xlib.h>

#include "window_manager.h"

namespace x11 {

// A set of the display's screens: bit N for screen N.
using ScreenSet = unsigned long;
inline constexpr ScreenSet ScreenBit(int screen) { return ScreenSet{1} << screen; }
// Every screen of the display (X has at most a few).
ScreenSet AllScreens(Display* display);

// The screens where a window manager has announced itself on the root (as WindowManagerRuns
// tells for the default screen).
ScreenSet ManagedScreens(Display* display);

// The server's master pointers (XInput 2); none when it lacks XInput 2, or is Xwayland.
std::vector<int> MasterPointers(Display* display);

// Each root's core cursor becomes `cursor`; so does the one of every master pointer on the roots
// of the screens in `devices`.
void DefineRootCursor(Display* display, Cursor cursor, ScreenSet devices);
// The same for the pointers given, known already: no request waits for a reply. The roots of the
// screens in `undefined` take the server's own cursor instead (see above for their devices).
void SetRootCursors(Display* display, Cursor cursor, std::span<const int> pointers,
                    ScreenSet devices, ScreenSet undefined = 0);

}  // namespace x11
