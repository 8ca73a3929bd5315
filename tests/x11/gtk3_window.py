# gtk3_window.py TITLE X Y WIDTH HEIGHT [CURSOR]: a GTK 3 window, as any GTK application shows one;
# with CURSOR, it sets that cursor on itself by name (Gdk.Cursor.new_from_name), as GTK widgets do,
# and GDK then changes it with the session's theme.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

window = Gtk.Window(title=sys.argv[1])
window.move(int(sys.argv[2]), int(sys.argv[3]))
window.set_default_size(int(sys.argv[4]), int(sys.argv[5]))
if len(sys.argv) > 6:
    window.connect("realize", lambda w: w.get_window().set_cursor(
        Gdk.Cursor.new_from_name(w.get_display(), sys.argv[6])))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
