# gtk3_drag.py TITLE X Y FILE: a GTK 3 window that drags FILE (as a URI) when pressed, as a GTK file
# manager does.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

window = Gtk.Window(title=sys.argv[1])
window.move(int(sys.argv[2]), int(sys.argv[3]))
window.set_default_size(200, 200)
source = Gtk.EventBox()
window.add(source)
source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
source.drag_source_add_uri_targets()
source.connect("drag-data-get",
               lambda widget, context, data, info, time: data.set_uris(["file://" + sys.argv[4]]))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
