// What a window of ours carries when the window manager first reads it. FLTK maps a new window
// at the end of making it, then sends it FL_SHOW with no request to the server in between: what
// FL_SHOW's handler writes goes out in the same batch as the map, before any window manager can
// read the window. So nothing here waits for the server; the atoms are interned beforehand.
#pragma once

#include <X11/Xlib.h>

#include <span>

namespace x11 {

struct WindowAtoms {
    Atom wmState, above, skipTaskbar, skipPager;  // _NET_WM_STATE and the states of ours
    Atom userTime;                                // _NET_WM_USER_TIME
    Atom windowType, dialogType;                  // _NET_WM_WINDOW_TYPE, _DIALOG
    Atom motifHints;                              // _MOTIF_WM_HINTS
};

// Interned once for the display, with one round trip: ask before the window shows.
const WindowAtoms& WindowAtomsOf(Display* display);

// _NET_WM_STATE as the window starts with it, the property EWMH reads at the first map.
void WriteWmStates(Display* display, Window window, std::span<const Atom> states);

// One more _NET_WM_STATE to start with, beside those written already.
void AddWmState(Display* display, Window window, Atom state);

// WM_HINTS saying the window never takes the keyboard focus. They replace FLTK's, which for a
// window without an icon of its own say only the opposite.
void WriteNoFocus(Display* display, Window window);

// The time of the user's action that opened the window, by which a window manager decides
// whether it may take the focus from the window the user was working in.
void WriteUserTime(Display* display, Window window, Time time);

// A dialog: moved and closed by its frame, and resized and maximized only when `resizable`;
// never minimized, since a dialog hidden away would leave its owner waiting for it.
void WriteDialogKind(Display* display, Window window, bool resizable);

}  // namespace x11
