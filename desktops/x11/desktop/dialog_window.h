// How a dialog of ours (a message box, the Open dialog, FLTK's alerts over it) comes onto the
// screen. FLTK makes and maps its windows itself, FLTK's own dialogs included; what they need
// is written by a widget of theirs as the window maps (see first_map.h).
#pragma once

#include <FL/Fl_Window.H>

namespace x11 {

enum class DialogFrame { Fixed, Resizable };

// Readies `dialog`, a modal window shown or not, for each time it shows from now on, whoever
// shows it. As its window maps it becomes a dialog that:
// - takes the keyboard when the user's last action opened it: the window manager is told that
//   action's time (so that it may move the focus from the window the user was in); with no
//   window manager, the dialog takes the focus itself, as nothing else would give it;
// - belongs to the dialog of ours it opens over, if any, and otherwise stands alone: a window
//   manager keeps from the focus a dialog whose owner does not have it, and the icon never has;
// - a Fixed one shows its whole title, widened when the title needs more room than its content,
//   and no empty room for an icon it does not show; its size hints say that its size is fixed;
//   neither a Fixed nor a Resizable one can be minimized; only a Resizable one maximized;
// - it stands centred on the work area of its owner's monitor (the icon's, for a dialog that
//   belongs to no other), as the platform centres its boxes, and never under the icon: moved
//   the least that clears it, frame and all, of the icon; where the monitor has no such room, it
//   is kept above the icon;
// - it takes no drops (only the icon does): it says so to drag sources, and FLTK never sees a
//   drag that is offered it all the same.
// Call it again before each showing: it reads again whether a window manager runs, and where
// the work area and the icon are.
void DressDialog(Fl_Window& dialog, DialogFrame frame);

}  // namespace x11
