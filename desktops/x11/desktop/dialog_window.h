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
//   and neither a Fixed nor a Resizable one can be minimized; only a Resizable one maximized.
// Call it again before each showing: it reads again whether a window manager runs.
void DressDialog(Fl_Window& dialog, DialogFrame frame);

}  // namespace x11
