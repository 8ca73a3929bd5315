// The least an FLTK 1.3 program linked as moxel is costs to show a window: one 32 x 32
// Fl_Window titled "floor-fltk", nothing in it. It stays until it is killed. The display is
// opened as moxel opens it, and handed to FLTK: FLTK's own opening first takes the locale from
// the environment, which makes its input method load that locale's Compose file and a font set
// of many fonts, which more than triples its time to map on Xvfb: a cost moxel does not pay.
#include <X11/Xlib.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    fl_open_display(display);
    Fl_Window window(32, 32, "floor-fltk");
    window.show();
    return Fl::run();
}
