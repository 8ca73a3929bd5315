// icon-ico NAME OUT.ico: the program's icon resource NAME as the .ico file moxel.exe is built
// with, as a Windows 3.x icon was kept: one 32 x 32 image of the sixteen standard colours, every
// pixel opaque. The cross build cannot run this tool, so the file it makes is kept in res/ and a
// test holds it to what this tool makes of the resource. Run by the build; not installed.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "resource_table.h"

namespace {

void Put16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The icon directory, its one entry, and the image: a BITMAPINFOHEADER of twice the height (the
// colour rows, then the mask's), the palette, four bits a pixel bottom row first, a clear mask.
std::vector<unsigned char> IcoOf(const layer::IconResource& icon) {
    const unsigned width = static_cast<unsigned>(icon.width);
    const unsigned height = static_cast<unsigned>(icon.height);
    const unsigned colourRow = (width / 2 + 3) / 4 * 4, maskRow = (width / 8 + 3) / 4 * 4;
    constexpr unsigned kHeader = 40, kPalette = 16 * 4, kDirectory = 6 + 16;
    const unsigned imageBytes = kHeader + kPalette + (colourRow + maskRow) * height;

    std::vector<unsigned char> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon
    Put16(out, 1);  // of one image
    out.push_back(static_cast<unsigned char>(width));
    out.push_back(static_cast<unsigned char>(height));
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits a pixel
    Put32(out, imageBytes);
    Put32(out, kDirectory);

    Put32(out, kHeader);
    Put32(out, width);
    Put32(out, 2 * height);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // BI_RGB
    Put32(out, (colourRow + maskRow) * height);
    for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, colours used and important: all
    for (const std::uint32_t rgb : layer::kStandardColours) Put32(out, rgb);  // B, G, R, 0

    for (unsigned y = height; y-- > 0;) {
        std::vector<unsigned char> row(colourRow, 0);
        for (unsigned x = 0; x < width; ++x) {
            const unsigned index = icon.pixels[y * width + x] & 0x0F;
            row[x / 2] |= static_cast<unsigned char>(x % 2 ? index : index << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), std::size_t{maskRow} * height, 0);  // every pixel opaque
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: icon-ico NAME OUT.ico\n", stderr);
        return 2;
    }
    const layer::IconResource* icon = layer::IconOf(layer::FindIconResource(argv[1]));
    if (icon == nullptr || icon->width != 32 || icon->height != 32 ||
        icon->pixels.size() != 32 * 32) {
        std::fprintf(stderr, "icon-ico: the program has no 32 x 32 icon %s\n", argv[1]);
        return 1;
    }
    const std::vector<unsigned char> ico = IcoOf(*icon);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    if (!out) {
        std::fprintf(stderr, "icon-ico: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
