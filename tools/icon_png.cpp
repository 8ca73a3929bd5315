// icon-png NAME OUT.png: the program's icon resource NAME as the PNG that desktops show for it
// (the desktop entry's icon), drawn from the resource linked in, so that the icon is kept once.
// Run by the build; not installed.
#include <cstdio>
#include <fstream>

#include "png_encoder.h"
#include "resource_table.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: icon-png NAME OUT.png\n", stderr);
        return 2;
    }
    const layer::IconResource* icon = layer::IconOf(layer::FindIconResource(argv[1]));
    if (icon == nullptr) {
        std::fprintf(stderr, "icon-png: the program has no icon %s\n", argv[1]);
        return 1;
    }
    const auto png = pngwrite::PngOfRgb(icon->width, icon->height, layer::IconRgb(*icon));
    if (png.empty()) {
        std::fprintf(stderr, "icon-png: cannot encode the picture as PNG\n");
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        std::fprintf(stderr, "icon-png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
