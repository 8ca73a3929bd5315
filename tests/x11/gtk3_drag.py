# gtk3_drag.py TITLE X Y FILE: a GTK 3 window that drags FILE (as a URI) when pressed, as a GTK file
# manager does. It says on its output what the drag does, a line each: "begun"; "accepted" or
# "refused" as the window under it takes the drag or not; at the end "copied" or "none".
import sys

import gi

# Each namespace's version before any import: with GTK 4's bindings installed too, an import of
# Gdk alone would load Gdk 4, and Gtk 3 would then fail to load beside it.
gi.require_version("GLib", "2.0")
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def say(word):
    print(word, flush=True)


failed = False


def begun(widget, context):
    global failed
    failed = False
    say("begun")
    context.connect("action-changed", lambda context, action: say(
        "accepted" if action & Gdk.DragAction.COPY else "refused"))


def failure(widget, context, result):
    global failed
    failed = True
    return False


window = Gtk.Window(title=sys.argv[1])
window.move(int(sys.argv[2]), int(sys.argv[3]))
window.set_default_size(200, 200)
source = Gtk.EventBox()
window.add(source)
source.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
source.drag_source_add_uri_targets()
source.connect("drag-data-get",
               lambda widget, context, data, info, time: data.set_uris(["file://" + sys.argv[4]]))
source.connect("drag-begin", begun)
source.connect("drag-failed", failure)
source.connect("drag-end", lambda widget, context: say("none" if failed else "copied"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
