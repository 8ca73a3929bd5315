#include "closing.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

namespace x11 {

namespace {

// An Escape key press put at the head of the display's queue, as if the server had sent it: the
// menu reads it there and closes as it closes for the user. No input method filters it, since a
// menu's window never has the focus.
void PressEscapeIn(Fl_Window& menu) {
    const KeyCode escape = XKeysymToKeycode(fl_display, XK_Escape);
    if (escape == 0) return;  // a keymap without Escape: no key can close the menu
    XEvent event{};
    XKeyEvent& key = event.xkey;
    key.type = KeyPress;
    key.display = fl_display;
    key.window = fl_xid(&menu);
    key.root = RootWindow(fl_display, fl_screen);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = escape;
    XPutBackEvent(fl_display, &event);
}

// A menu's window is modal too, but only its own loop may close it.
Fl_Window* FirstDialog() {
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (w->modal() && !w->menu_window()) return w;
    return nullptr;
}

}  // namespace

void CloseMenuAndDialogs() {
    // An open menu holds the pointer for its loop.
    if (Fl_Window* holder = Fl::grab(); holder != nullptr && holder->menu_window())
        PressEscapeIn(*holder);
    // One at a time, looking again after each: closing one may close others. Each is hidden
    // after its close button's work, whatever that work was, so that none is met twice.
    while (Fl_Window* dialog = FirstDialog()) {
        dialog->do_callback();
        if (dialog->shown()) dialog->hide();
    }
}

}  // namespace x11
