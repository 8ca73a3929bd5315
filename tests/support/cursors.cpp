/*
 * Builds two kinds of test cursor: a file patched byte by byte after conversion from blank art,
 * and arts computed from a number.
 */
#include "cursors.h"

#include <string>

namespace fixtures {

std::vector<std::uint8_t> DistinctMaskFile(std::uint16_t hotX, std::uint16_t hotY) {
    std::vector<std::uint8_t> file =
        cursorart::ToCurFile({std::vector<std::string>(32, std::string(32, '.')), 0, 0});
    file[10] = static_cast<std::uint8_t>(hotX & 0xFF);
    file[11] = static_cast<std::uint8_t>(hotX >> 8);
    file[12] = static_cast<std::uint8_t>(hotY & 0xFF);
    file[13] = static_cast<std::uint8_t>(hotY >> 8);
    // The masks start at 70 = 6 + 16 + 40 + 8, after directory header, entry, bitmap header and
    // two-colour table, and end at 325.
    for (int k = 0; k < 256; ++k) file[70 + k] = static_cast<std::uint8_t>(k);
    return file;
}

cursorart::Art Pattern(int k) {
    static const char kPixels[] = "#O.~";
    cursorart::Art art;
    for (int y = 0; y < 32; ++y) {
        std::string row;
        for (int x = 0; x < 32; ++x) row += kPixels[(x / k + y * k + k) % 4];
        art.rows.push_back(row);
    }
    art.hotX = 3 * k;
    art.hotY = 5 * k;
    return art;
}

}  // namespace fixtures
