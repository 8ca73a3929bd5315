// xshot OUT.png [X Y W H]: the X display's screen (or a part of it) as a PNG, for pictures of
// moxel in the README. Xvfb draws no cursor, so none is in the picture.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "png_encoder.h"

namespace {

// Lets unique_ptr close the connection on each return from main; it is not called for a null
// pointer.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageDestroyer {
    void operator()(XImage* i) const { XDestroyImage(i); }
};

}  // namespace

// Reads the chosen rectangle from the root window, repacks it as RGB bytes, encodes it and writes
// the file. Exit code 2 means a wrong argument count, 1 a failure on the way.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fputs("usage: xshot OUT.png [X Y W H]\n", stderr);
        return 2;
    }
    // A null name makes Xlib take the display from the DISPLAY environment variable. Declared
    // before the image, so it is closed after the image is destroyed.
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fputs("xshot: cannot open the X display\n", stderr);
        return 1;
    }
    int screen = DefaultScreen(display.get());
    int x = 0, y = 0;
    // The whole default screen, unless the four numbers replace it below.
    int w = DisplayWidth(display.get(), screen), h = DisplayHeight(display.get(), screen);
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        w = std::atoi(argv[4]);
        h = std::atoi(argv[5]);
    }
    std::unique_ptr<XImage, ImageDestroyer> image(XGetImage(display.get(), RootWindow(display.get(), screen),
                                                            x, y, static_cast<unsigned>(w),
                                                            static_cast<unsigned>(h), AllPlanes, ZPixmap));
    if (!image) {
        std::fputs("xshot: cannot read the screen there\n", stderr);
        return 1;
    }
    std::vector<unsigned char> rows;
    rows.reserve(static_cast<std::size_t>(h) * 3 * static_cast<std::size_t>(w));
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            unsigned long pixel = XGetPixel(image.get(), col, row);
            // The shifts fit masks of 0xFF0000, 0xFF00 and 0xFF: a pixel of 0x336699 then gives
            // the bytes 0x33, 0x66, 0x99. A visual with other masks needs other shifts.
            rows.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
            rows.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
            rows.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
        }
    }
    std::vector<unsigned char> png = pngwrite::PngOfRgb(w, h, rows);
    if (png.empty()) {
        std::fprintf(stderr, "xshot: cannot encode the picture as PNG\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Also catches a file that could not be opened, since the stream stays failed and the write
    // does nothing.
    if (!out) {
        std::fprintf(stderr, "xshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
