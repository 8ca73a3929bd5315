// The least an FLTK 1.3 program linked as moxel is costs to show a window: one 32 x 32
// Fl_Window titled "floor-fltk", nothing in it. It stays until it is killed.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

int main(int argc, char** argv) {
    Fl_Window window(32, 32, "floor-fltk");
    window.show(argc, argv);
    return Fl::run();
}
