/*
 * Converts two-colour cursor pictures between text art, a shape block of header and masks, and a
 * 326-byte cursor file. Art stands in the middle: Parse, FromShape and ClassicArrow make one, and
 * Format, ToShape and ToCurFile write one out. kPixels ties each character to its AND and XOR
 * bits, and both directions go through it. Parse checks that rows are equally wide and hold only
 * those characters; the writers rely on that and do not check again.
 */
#include "cursorart.h"

#include <charconv>
#include <sstream>

namespace cursorart {

namespace {

// For example '.' is at index 2, so AND 1 and XOR 0, which leaves the screen as it is; '~' at 3
// has both bits set and inverts it.
constexpr std::string_view kPixels = "#O.~";  // index: AND bit * 2 + XOR bit

// Low byte first: 326, or 0x0146, is stored as 0x46 0x01. Bits above the sixteenth are dropped,
// and `out` must already reach past at + 1, since nothing here grows it.
void PutWord(std::vector<std::uint8_t>& out, std::size_t at, unsigned value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void PutDword(std::vector<std::uint8_t>& out, std::size_t at, unsigned long value) {
    PutWord(out, at, static_cast<unsigned>(value & 0xFFFF));
    PutWord(out, at + 2, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

unsigned Word(std::span<const std::uint8_t> in, std::size_t at) {
    return static_cast<unsigned>(in[at] | (in[at + 1] << 8));
}

// One mask row of the art: bit 7 of each byte is the leftmost pixel of its eight.
void PackRow(const std::string& row, int bit, std::uint8_t* out, int rowBytes) {
    // Clearing first leaves the padding bits to the right of a narrow row at 0.
    for (int b = 0; b < rowBytes; ++b) out[b] = 0;
    for (std::size_t x = 0; x < row.size(); ++x) {
        auto index = kPixels.find(row[x]);
        // `bit` picks the mask, 1 for AND and 0 for XOR. The pixel at x = 10 goes to byte 1 as
        // 0x80 >> 2 = 0x20. The row may be no longer than rowBytes * 8.
        if ((index >> bit) & 1) out[x / 8] = static_cast<std::uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
    }
}

bool ParseNumber(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number, so "12a" and an empty word are refused. "-1" passes
    // here; the range check in Parse stops it.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<Art> Parse(std::string_view text, std::string& error) {
    Art art;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    bool hotspotSeen = false;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline takes off only the newline, so art with CR LF line ends would otherwise fail as
        // having a wrong character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines after the hotspot line are let through; before it, an empty line is refused
        // as a row.
        if (hotspotSeen) {
            if (!line.empty()) {
                error = "line " + std::to_string(lineNo) + ": nothing may follow the hotspot line";
                return std::nullopt;
            }
            continue;
        }
        // Only the beginning is compared, so that a near miss such as "hotspots 1 2" gets the
        // message about the hotspot line and not the one about rows. No row can begin this way,
        // since 'h' is no pixel.
        if (line.rfind("hotspot", 0) == 0) {
            std::istringstream words(line);
            std::string keyword, x, y, extra;
            words >> keyword >> x >> y;
            // A missing number leaves its word empty, which ParseNumber refuses; reading a fourth
            // word must fail.
            if (keyword != "hotspot" || !ParseNumber(x, art.hotX) || !ParseNumber(y, art.hotY) ||
                (words >> extra)) {
                error = "line " + std::to_string(lineNo) + ": expected \"hotspot X Y\"";
                return std::nullopt;
            }
            hotspotSeen = true;
            continue;
        }
        if (line.empty() || line.find_first_not_of(kPixels) != std::string::npos) {
            error = "line " + std::to_string(lineNo) + ": a row holds only the characters # O . ~";
            return std::nullopt;
        }
        if (!art.rows.empty() && line.size() != art.rows.front().size()) {
            error = "line " + std::to_string(lineNo) + ": the row is " +
                    std::to_string(line.size()) + " wide, the first was " +
                    std::to_string(art.rows.front().size());
            return std::nullopt;
        }
        art.rows.push_back(line);
    }
    if (art.rows.empty()) {
        error = "no rows";
        return std::nullopt;
    }
    if (!hotspotSeen) {
        error = "the last line must be \"hotspot X Y\"";
        return std::nullopt;
    }
    // Can be checked only now, when all rows are known. Both ends are needed, as the numbers may
    // be negative.
    if (art.hotX < 0 || art.hotX >= art.width() || art.hotY < 0 || art.hotY >= art.height()) {
        error = "the hot spot " + std::to_string(art.hotX) + " " + std::to_string(art.hotY) +
                " lies outside 0.." + std::to_string(art.width() - 1) + " by 0.." +
                std::to_string(art.height() - 1);
        return std::nullopt;
    }
    return art;
}

// Parse reads this text back to the same rows and hot spot, provided that the art would pass its
// checks.
std::string Format(const Art& art) {
    std::string out;
    for (const std::string& row : art.rows) out += row + "\n";
    out += "hotspot " + std::to_string(art.hotX) + " " + std::to_string(art.hotY) + "\n";
    return out;
}

// Rows are padded to whole 16-bit words: width 16 gives 31 / 16 * 2 = 2 bytes, width 17 gives 4
// and width 32 gives 47 / 16 * 2 = 4.
int RowBytes(int width) { return (width + 15) / 16 * 2; }

std::vector<std::uint8_t> ToShape(const Art& art) {
    const int rowBytes = RowBytes(art.width());
    const std::size_t maskBytes = static_cast<std::size_t>(rowBytes) * art.height();
    // A 12-byte header, the whole AND mask, then the whole XOR mask. For 32 x 32 a mask is 4 * 32
    // = 128 bytes and the shape 12 + 256 = 268.
    std::vector<std::uint8_t> shape(12 + 2 * maskBytes, 0);
    PutWord(shape, 0, static_cast<unsigned>(art.hotX));
    PutWord(shape, 2, static_cast<unsigned>(art.hotY));
    PutWord(shape, 4, static_cast<unsigned>(art.width()));
    PutWord(shape, 6, static_cast<unsigned>(art.height()));
    PutWord(shape, 8, static_cast<unsigned>(rowBytes));
    // FromShape refuses a shape in which either of these two bytes is not 1.
    shape[10] = 1;
    shape[11] = 1;
    for (int y = 0; y < art.height(); ++y) {
        PackRow(art.rows[y], 1, &shape[12 + y * rowBytes], rowBytes);
        PackRow(art.rows[y], 0, &shape[12 + maskBytes + y * rowBytes], rowBytes);
    }
    return shape;
}

std::optional<Art> FromShape(std::span<const std::uint8_t> shape) {
    // The size is tested first, because the reads of the header that follow need all 12 bytes.
    if (shape.size() < 12 || shape[10] != 1 || shape[11] != 1) return std::nullopt;
    const unsigned width = Word(shape, 4), height = Word(shape, 6), rowBytes = Word(shape, 8);
    const std::size_t maskBytes = static_cast<std::size_t>(rowBytes) * height;
    // The row length is taken from the header and may be more than RowBytes would give; it only
    // has to hold `width` bits. With the size check this keeps every index below inside the shape.
    if (width == 0 || height == 0 || rowBytes * 8 < width || shape.size() < 12 + 2 * maskBytes)
        return std::nullopt;
    Art art;
    art.hotX = static_cast<int>(Word(shape, 0));
    art.hotY = static_cast<int>(Word(shape, 2));
    for (unsigned y = 0; y < height; ++y) {
        std::string row(width, '.');
        for (unsigned x = 0; x < width; ++x) {
            auto bit = [&](std::size_t mask) {
                return (shape[12 + mask + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            };
            // bit(0) reads the AND mask and bit(maskBytes) the same place in the XOR mask: 0 and 1
            // make index 1, 'O'. The shift undoes PackRow's, with the leftmost pixel in bit 7.
            row[x] = kPixels[static_cast<std::size_t>(bit(0) * 2 + bit(maskBytes))];
        }
        art.rows.push_back(row);
    }
    return art;
}

std::vector<std::uint8_t> ToCurFile(const Art& art) {
    // The offsets below hold for this size alone; for any other the result is empty, which a
    // caller has to tell from a file.
    if (art.width() != 32 || art.height() != 32) return {};
    // 6 + 16 bytes of directory, 40 of header, 8 of colours and two masks of 128 make 326. The
    // bytes not set below rely on being 0, the black colour at 62 among them.
    std::vector<std::uint8_t> file(326, 0);
    // Directory: one cursor image, its hot spot, and where its bitmap lies.
    PutWord(file, 2, 2);
    PutWord(file, 4, 1);
    file[6] = 32;
    file[7] = 32;
    file[8] = 2;
    PutWord(file, 10, static_cast<unsigned>(art.hotX));
    PutWord(file, 12, static_cast<unsigned>(art.hotY));
    // The bitmap's length, 304, and below it its offset, 22; together they reach the end of the
    // file at 326.
    PutDword(file, 14, 40 + 8 + 128 + 128);
    PutDword(file, 18, 22);
    // BITMAPINFOHEADER: the height counts both masks.
    PutDword(file, 22, 40);
    PutDword(file, 26, 32);
    // Twice the 32 rows of the picture, and for the same reason the image size below is 2 * 128 =
    // 256.
    PutDword(file, 30, 64);
    PutWord(file, 34, 1);
    PutWord(file, 36, 1);
    PutDword(file, 42, 256);
    // Two colours: black, then white.
    file[66] = file[67] = file[68] = 0xFF;
    // The masks, XOR first, bottom row first.
    for (int y = 0; y < 32; ++y) {
        // Row 0 lands at 70 + 31 * 4 = 194, the last four bytes of the XOR mask, and row 31 at 70.
        // The AND mask follows from 198 in the same order.
        PackRow(art.rows[y], 0, &file[70 + (31 - y) * 4], 4);
        PackRow(art.rows[y], 1, &file[198 + (31 - y) * 4], 4);
    }
    return file;
}

Art ClassicArrow() {
    static const char* const kTip[] = {
        "#",           "##",           "#O#",        "#OO#",        "#OOO#",
        "#OOOO#",      "#OOOOO#",      "#OOOOOO#",   "#OOOOOOO#",   "#OOOOOOOO#",
        "#OOOOOOOOO#", "#OOOOOOOOOO#", "#OOOOOO#####", "#OOO#OO#",  "#OO##OO#",
        "#O#..#OO#",   "##...#OO#",    "#.....#OO#", "......#OO#",  ".......#OO#",
        ".......#OO#", "........##",
    };
    Art art;
    art.rows.assign(32, std::string(32, '.'));
    // Each string replaces as many characters as it has, so every row stays 32 wide; the rows
    // below the drawing stay transparent.
    for (std::size_t y = 0; y < std::size(kTip); ++y)
        art.rows[y].replace(0, std::string_view(kTip[y]).size(), kTip[y]);
    return art;
}

}  // namespace cursorart
