// FLTK's preference files, which MOXEL leaves alone: it has no settings, and writes no file.
//
// FLTK 1.3 reads its options from fltk.prefs, in $HOME/.fltk/fltk.org and in /etc/fltk/fltk.org,
// the first time a widget asks for one (Fl::option: every message box does), and writes both files
// back at once, whatever it read: the group it looks in counts as a change. Run as root, it makes
// and truncates the one in /etc, which no package owns. Each file chooser writes filechooser.prefs
// in $HOME the same way. FLTK 1.3 has no setting that stops it (1.4 has Fl_Preferences::
// file_access), so FLTK is given, before anything asks, what it would have read from files that
// set nothing: its options as its documentation gives them, and for the chooser a database that
// lives in memory only (Fl_Preferences with no parent), which is never written.
#pragma once

namespace x11 {

// Before any FLTK widget or dialog is made; again, it does nothing.
void KeepToolkitPreferencesInMemory();

}  // namespace x11
