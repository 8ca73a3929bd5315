// icon-check PNG: whether the installed icon decodes, by the cursor code's PNG reader, to exactly
// the program's icon resource: every pixel the resource's colour, opaque.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_image.h"
#include "resource_table.h"

// Exits with 0 when the pictures agree, 1 when they differ or cannot be compared, and 2 for wrong
// usage.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: icon-check PNG\n", stderr);
        return 2;
    }
    // A file that cannot be opened yields no bytes, and the decoder is then given an empty vector.
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    const auto image = cursor::DecodePng(bytes, error);
    if (!image) {
        std::printf("%s does not decode: %s\n", argv[1], error.c_str());
        return 1;
    }
    const layer::IconResource* icon = layer::IconOf(layer::FindIconResource("ICON_1"));
    if (icon == nullptr) {
        std::puts("the program has no icon ICON_1");
        return 1;
    }
    // The loops below index both pictures by the icon's size, so the sizes have to agree first.
    if (image->width != icon->width || image->height != icon->height) {
        std::printf("the PNG is %d x %d, the icon %d x %d\n", image->width, image->height,
                    icon->width, icon->height);
        return 1;
    }
    int wrong = 0;
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x) {
            const BYTE index = icon->pixels[static_cast<std::size_t>(y * icon->width + x)];
            // The low four bits pick one of 16 colours, and the top byte is set to full alpha, so
            // a transparent pixel in the PNG counts as wrong.
            const std::uint32_t want = 0xFF000000u | layer::kStandardColours[index & 0x0F];
            const cursor::Pixel& got = image->at(x, y);
            if (got.argb != want || got.inverted) {
                // Prints the first five differences but goes on counting.
                if (wrong++ < 5)
                    std::printf("pixel %d %d is %08X, the icon's %08X\n", x, y,
                                static_cast<unsigned>(got.argb), static_cast<unsigned>(want));
            }
        }
    if (wrong != 0) std::printf("%d pixels differ\n", wrong);
    return wrong == 0 ? 0 : 1;
}
