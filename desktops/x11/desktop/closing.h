// What is open on the screen closed as the user would close it, so that the program can go back
// to its message loop: when it is asked to end.
#pragma once

namespace x11 {

// The open menu closes as Escape closes it, once the event loop runs again; every dialog (every
// modal window, FLTK's own alerts inside the file chooser among them) closes now, as its close
// button closes it: a message box as dismissed, the file chooser as cancelled.
void CloseMenuAndDialogs();

}  // namespace x11
