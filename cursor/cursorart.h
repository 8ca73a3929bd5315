// The cursor text art: one row of characters a pixel row, top row first, then "hotspot X Y".
//   #  black (AND 0, XOR 0)     O  white (AND 0, XOR 1)
//   .  transparent (AND 1, XOR 0)   ~  inverted (AND 1, XOR 1)
// Bit 7 of a mask byte is the leftmost pixel of its eight.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cursorart {

struct Art {
    std::vector<std::string> rows;  // all of one length
    int hotX = 0;
    int hotY = 0;

    int width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
    int height() const { return static_cast<int>(rows.size()); }
    bool operator==(const Art&) const = default;
};

// Rows of equal length of the four characters, then the hot spot inside them. On failure
// `error` says what is wrong, naming the line.
std::optional<Art> Parse(std::string_view text, std::string& error);
std::string Format(const Art& art);

// Masks with rows padded to whole 16-bit words, as the platform keeps them.
int RowBytes(int width);

// The arrow's shape data: CURSORSHAPE header, AND mask, XOR mask, rows top first.
std::vector<std::uint8_t> ToShape(const Art& art);
// Nothing when the shape is not one bit a pixel in one plane or is shorter than its header says.
std::optional<Art> FromShape(std::span<const std::uint8_t> shape);

// The 326 bytes of a standard 32 x 32 monochrome cursor file; nothing for art of another size.
std::vector<std::uint8_t> ToCurFile(const Art& art);
// The art that such a file's prefix makes of the arrow, read as the program converts it: the low
// bytes of the hot spot fields, the masks at their fixed places, the rest of the header unread.
// Nothing for fewer than 326 bytes.
std::optional<Art> FromCurFile(std::span<const std::uint8_t> prefix);

// A black-rimmed white arrow on 32 x 32, its hot spot at the tip: the arrow a machine starts with
// when it has none of its own to give.
Art ClassicArrow();

}  // namespace cursorart
