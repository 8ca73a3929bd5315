/*
 * Draws a built-in arrow picture into a grid of any requested size and turns it into cursor shape
 * bytes. DrawArrow builds the grid as rows of text, has cursorart::ToShape encode them, then
 * overwrites two header bytes with the caller's colour format.
 */
#include "simarrow.h"

#include <algorithm>

#include "cursorart.h"

namespace sim {

namespace {
const char* const kArrow[] = {
    "#...............................", "##..............................",
    "#O#.............................", "#OO#............................",
    "#OOO#...........................", "#OOOO#..........................",
    "#OOOOO#.........................", "#OOOOOO#........................",
    "#OOOOOOO#.......................", "#OOOOOOOO#......................",
    "#OOOOOOOOO#.....................", "#OOOOOOOOOO#....................",
    "#OOOOOO#####....................", "#OOO#OO#........................",
    "#OO##OO#........................", "#O#..#OO#.......................",
    "##...#OO#.......................", "#.....#OO#......................",
    "......#OO#......................", ".......#OO#.....................",
    ".......#OO#.....................", "........##......................",
};
}  // namespace

std::vector<BYTE> DrawArrow(int width, int height, BYTE planes, BYTE bitsPixel) {
    cursorart::Art art;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<std::size_t>(width), '.');
        // The picture has 22 rows of 32 columns. A 64 by 64 request gets dots in columns 32 to 63
        // and in rows 22 to 63; a smaller one is cropped.
        if (y < static_cast<int>(std::size(kArrow)))
            for (int x = 0; x < std::min(width, 32); ++x) row[x] = kArrow[y][x];
        art.rows.push_back(row);
    }
    std::vector<BYTE> shape = cursorart::ToShape(art);
    // Only the header's planes and bits per pixel change; the mask bytes stay as ToShape made
    // them.
    shape[10] = planes;
    shape[11] = bitsPixel;
    return shape;
}

}  // namespace sim
