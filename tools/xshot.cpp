// xshot OUT.png [X Y W H]: the X display's screen (or a part of it) as a PNG, for pictures of
// moxel in the README. Xvfb draws no cursor, so none is in the picture.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageDestroyer {
    void operator()(XImage* i) const { XDestroyImage(i); }
};

void PutBig32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

std::vector<unsigned char> Png(int width, int height, const std::vector<unsigned char>& rgbRows) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    PutChunk(png, "IHDR", header);
    uLongf packedSize = compressBound(static_cast<uLong>(rgbRows.size()));
    std::vector<unsigned char> packed(packedSize);
    compress2(packed.data(), &packedSize, rgbRows.data(), static_cast<uLong>(rgbRows.size()), 9);
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fputs("usage: xshot OUT.png [X Y W H]\n", stderr);
        return 2;
    }
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fputs("xshot: cannot open the X display\n", stderr);
        return 1;
    }
    int screen = DefaultScreen(display.get());
    int x = 0, y = 0;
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
    rows.reserve(static_cast<std::size_t>(h) * (1 + 3 * static_cast<std::size_t>(w)));
    for (int row = 0; row < h; ++row) {
        rows.push_back(0);  // no filter
        for (int col = 0; col < w; ++col) {
            unsigned long pixel = XGetPixel(image.get(), col, row);
            rows.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
            rows.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
            rows.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
        }
    }
    std::vector<unsigned char> png = Png(w, h, rows);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        std::fprintf(stderr, "xshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
