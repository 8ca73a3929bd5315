/*
 * Sets properties on a window that tell the window manager how to treat it: its starting states,
 * focus, user time and dialog frame. The writers look up their atoms in one shared cache, whose
 * first use for a display waits for the server. Their own requests are merely queued, so errors
 * surface later and no writer returns a result.
 */
#include "first_map.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <array>
#include <iterator>
#include <vector>

namespace x11 {

namespace {

// The Motif hints' layout, which window managers still read: flags, functions, decorations,
// input mode, status.
constexpr long kFunctionsHint = 1L << 0, kDecorationsHint = 1L << 1;
constexpr long kResize = 1L << 1, kMove = 1L << 2, kMaximize = 1L << 4, kClose = 1L << 5;
// Maximize is bit 4 among the functions but bit 6 here, where bit 4 is the menu, so the two sets
// must not be mixed.
constexpr long kBorder = 1L << 1, kResizeHandles = 1L << 2, kTitle = 1L << 3, kMenu = 1L << 4,
               kMaximizeButton = 1L << 6;

void WriteLongs(Display* display, Window window, Atom property, Atom type,
                std::span<const long> items) {
    // Xlib takes format 32 items as an array of long, even where long has 64 bits; a 32-bit
    // element type would be misread there.
    XChangeProperty(display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
}

}  // namespace

const WindowAtoms& WindowAtomsOf(Display* display) {
    static Display* interned = nullptr;
    static WindowAtoms atoms{};
    if (interned == display) return atoms;
    // In the order of WindowAtoms' fields, which are filled by position below.
    const char* names[] = {"_NET_WM_STATE",         "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                           "_NET_WM_USER_TIME",     "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG", "_MOTIF_WM_HINTS"};
    std::array<Atom, std::size(names)> got{};
    XInternAtoms(display, const_cast<char**>(names), static_cast<int>(got.size()), False,
                 got.data());
    atoms = {got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7]};
    interned = display;
    return atoms;
}

void WriteWmStates(Display* display, Window window, std::span<const Atom> states) {
    std::vector<long> items(states.begin(), states.end());
    WriteLongs(display, window, WindowAtomsOf(display).wmState, XA_ATOM, items);
}

// Appending keeps what WriteWmStates wrote; called before it, the state would be lost, since that
// one replaces the whole property.
void AddWmState(Display* display, Window window, Atom state) {
    const long items[] = {static_cast<long>(state)};
    XChangeProperty(display, window, WindowAtomsOf(display).wmState, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(items), 1);
}

void WriteNoFocus(Display* display, Window window) {
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display, window, &hints);
}

void WriteUserTime(Display* display, Window window, Time time) {
    const long items[] = {static_cast<long>(time)};
    WriteLongs(display, window, WindowAtomsOf(display).userTime, XA_CARDINAL, items);
}

void WriteDialogKind(Display* display, Window window, bool resizable) {
    const WindowAtoms& atoms = WindowAtomsOf(display);
    const long type[] = {static_cast<long>(atoms.dialogType)};
    WriteLongs(display, window, atoms.windowType, XA_ATOM, type);
    long functions = kMove | kClose, decorations = kBorder | kTitle | kMenu;
    if (resizable) {
        functions |= kResize | kMaximize;
        decorations |= kResizeHandles | kMaximizeButton;
    }
    // A fixed dialog gives functions 4 + 32 = 36 and decorations 2 + 8 + 16 = 26; a resizable one
    // gives 54 and 94.
    const long motif[] = {kFunctionsHint | kDecorationsHint, functions, decorations, 0, 0};
    WriteLongs(display, window, atoms.motifHints, atoms.motifHints, motif);
}

}  // namespace x11
