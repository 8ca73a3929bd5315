/*
 * Converts cursor art between its text form, a pointer shape held in memory and the start of a
 * .cur file. The art's characters are the common ground: each stands for a pair of bits, one in
 * the AND mask and one in the XOR mask, and the converters to binary split the pairs where those
 * from binary join them again. Both binary forms store numbers low byte first and the leftmost
 * pixel in the highest bit, but they differ in the order of the masks and of the rows.
 */
#include "cursorart.h"

#include <charconv>
#include <sstream>

#include "cursorlayout.h"

namespace cursorart {

namespace {

// So '#' is 0 0 (black), 'O' is 0 1 (white), '.' is 1 0 (the screen shows through) and '~' is 1 1
// (the screen inverted). The order of the characters is the encoding: changing it changes every
// mask written or read.
constexpr std::string_view kPixels = "#O.~";  // index: AND bit * 2 + XOR bit

// Low byte first, whatever the machine's own order: 0x0140 is stored as 40 01. The caller must
// have sized `out` already.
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
    for (int b = 0; b < rowBytes; ++b) out[b] = 0;
    for (std::size_t x = 0; x < row.size(); ++x) {
        auto index = kPixels.find(row[x]);
        // `bit` is 1 for the AND mask and 0 for the XOR mask. The row "#O.~" has the indexes 0 1 2
        // 3, so its AND byte is 0x30 and its XOR byte 0x50.
        if ((index >> bit) & 1) out[x / 8] = static_cast<std::uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
    }
}

// The whole text must be a number that fits an int: "3x", "+3" and an empty word all fail.
bool ParseNumber(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Reads rows until the hotspot line, which must come last, and stops at the first fault with a
// message in `error`. The hot spot can be checked only at the end, when the size is known.
std::optional<Art> Parse(std::string_view text, std::string& error) {
    Art art;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    bool hotspotSeen = false;
    while (std::getline(in, line)) {
        ++lineNo;
        // Lets files with CR LF line ends through, as getline removes only the LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (hotspotSeen) {
            if (!line.empty()) {
                error = "line " + std::to_string(lineNo) + ": nothing may follow the hotspot line";
                return std::nullopt;
            }
            continue;
        }
        // No row can be mistaken for this line, since 'h' is not a pixel character. The prefix
        // also lets "hotspots 1 2" in, which the comparison with the whole keyword then refuses.
        if (line.rfind("hotspot", 0) == 0) {
            std::istringstream words(line);
            std::string keyword, x, y, extra;
            words >> keyword >> x >> y;
            if (keyword != "hotspot" || !ParseNumber(x, art.hotX) || !ParseNumber(y, art.hotY) ||
                (words >> extra)) {
                error = "line " + std::to_string(lineNo) + ": expected \"hotspot X Y\"";
                return std::nullopt;
            }
            hotspotSeen = true;
            continue;
        }
        // An empty line between rows is an error too; blank lines are accepted only after the
        // hotspot line.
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
    if (art.hotX < 0 || art.hotX >= art.width() || art.hotY < 0 || art.hotY >= art.height()) {
        error = "the hot spot " + std::to_string(art.hotX) + " " + std::to_string(art.hotY) +
                " lies outside 0.." + std::to_string(art.width() - 1) + " by 0.." +
                std::to_string(art.height() - 1);
        return std::nullopt;
    }
    return art;
}

std::string Format(const Art& art) {
    std::string out;
    for (const std::string& row : art.rows) out += row + "\n";
    out += "hotspot " + std::to_string(art.hotX) + " " + std::to_string(art.hotY) + "\n";
    return out;
}

// Rows are padded to whole 16-bit words: a width of 16 takes 2 bytes, 17 takes (17 + 15) / 16 * 2
// = 4.
int RowBytes(int width) { return (width + 15) / 16 * 2; }

// Lays out the header, then the whole AND mask, then the whole XOR mask, both with the top row
// first. The vector starts as zeros, so header fields not set here are 0.
std::vector<std::uint8_t> ToShape(const Art& art) {
    const int rowBytes = RowBytes(art.width());
    const std::size_t maskBytes = static_cast<std::size_t>(rowBytes) * art.height();
    std::vector<std::uint8_t> shape(CS_HEADERSIZE + 2 * maskBytes, 0);
    PutWord(shape, CS_HOTSPOTX, static_cast<unsigned>(art.hotX));
    PutWord(shape, CS_HOTSPOTY, static_cast<unsigned>(art.hotY));
    PutWord(shape, CS_CX, static_cast<unsigned>(art.width()));
    PutWord(shape, CS_CY, static_cast<unsigned>(art.height()));
    PutWord(shape, CS_WIDTHBYTES, static_cast<unsigned>(rowBytes));
    shape[CS_PLANES] = 1;
    shape[CS_BITSPIXEL] = 1;
    for (int y = 0; y < art.height(); ++y) {
        PackRow(art.rows[y], 1, &shape[CS_ANDMASK + y * rowBytes], rowBytes);
        PackRow(art.rows[y], 0, &shape[CS_ANDMASK + maskBytes + y * rowBytes], rowBytes);
    }
    return shape;
}

std::optional<Art> FromShape(std::span<const std::uint8_t> shape) {
    // The length is tested first, because the fields read after it lie within the header.
    if (shape.size() < CS_HEADERSIZE || shape[CS_PLANES] != 1 || shape[CS_BITSPIXEL] != 1)
        return std::nullopt;
    const unsigned width = Word(shape, CS_CX), height = Word(shape, CS_CY);
    const unsigned rowBytes = Word(shape, CS_WIDTHBYTES);
    const std::size_t maskBytes = static_cast<std::size_t>(rowBytes) * height;
    // These bounds keep the loop below inside the data: a row must hold `width` bits, and both
    // masks must be there in full. A row longer than needed is accepted, and its padding is
    // skipped.
    if (width == 0 || height == 0 || rowBytes * 8 < width ||
        shape.size() < CS_HEADERSIZE + 2 * maskBytes)
        return std::nullopt;
    Art art;
    art.hotX = static_cast<int>(Word(shape, CS_HOTSPOTX));
    art.hotY = static_cast<int>(Word(shape, CS_HOTSPOTY));
    for (unsigned y = 0; y < height; ++y) {
        std::string row(width, '.');
        for (unsigned x = 0; x < width; ++x) {
            // Takes pixel x from the mask starting `mask` bytes after the AND mask. Pixel 10 is in
            // byte 1, shifted down by 7 - 2 = 5.
            auto bit = [&](std::size_t mask) {
                return (shape[CS_ANDMASK + mask + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            };
            row[x] = kPixels[static_cast<std::size_t>(bit(0) * 2 + bit(maskBytes))];
        }
        art.rows.push_back(row);
    }
    return art;
}

std::vector<std::uint8_t> ToCurFile(const Art& art) {
    // The offsets and sizes below are fixed for 32 x 32, so art of another size gives an empty
    // vector, which the caller must check for.
    if (art.width() != 32 || art.height() != 32) return {};
    std::vector<std::uint8_t> file(CUR_PREFIXSIZE, 0);
    // Directory: one cursor image, its hot spot, and where its bitmap lies.
    PutWord(file, CUR_TYPE, 2);
    PutWord(file, CUR_COUNT, 1);
    file[CUR_WIDTH] = 32;
    file[CUR_HEIGHT] = 32;
    file[CUR_COLORS] = 2;
    PutWord(file, CUR_HOTSPOTX, static_cast<unsigned>(art.hotX));
    PutWord(file, CUR_HOTSPOTY, static_cast<unsigned>(art.hotY));
    // The image is everything from the bitmap header to the end: header, colour table and both
    // masks.
    PutDword(file, CUR_IMAGESIZE, CUR_PREFIXSIZE - CUR_BITMAPINFO);
    PutDword(file, CUR_IMAGEOFFSET, CUR_BITMAPINFO);
    // BITMAPINFOHEADER: the height counts both masks.
    PutDword(file, CUR_BITMAPINFO + BIH_SIZE, BIH_HEADERSIZE);
    PutDword(file, CUR_BITMAPINFO + BIH_WIDTH, 32);
    PutDword(file, CUR_BITMAPINFO + BIH_HEIGHT, 64);
    PutWord(file, CUR_BITMAPINFO + BIH_PLANES, 1);
    PutWord(file, CUR_BITMAPINFO + BIH_BITCOUNT, 1);
    PutDword(file, CUR_BITMAPINFO + BIH_SIZEIMAGE, 2 * MASK_BYTES);
    // Two colours: black, then white.
    file[CUR_COLORTABLE + 4] = file[CUR_COLORTABLE + 5] = file[CUR_COLORTABLE + 6] = 0xFF;
    // The masks, XOR first, bottom row first.
    for (int y = 0; y < MASK_ROWS; ++y) {
        // The art has its top row first, so the row is mirrored here: y = 0 goes to the last row
        // of each mask.
        PackRow(art.rows[y], 0, &file[CUR_XORMASK + (MASK_ROWS - 1 - y) * MASK_ROWBYTES], MASK_ROWBYTES);
        PackRow(art.rows[y], 1, &file[CUR_ANDMASK + (MASK_ROWS - 1 - y) * MASK_ROWBYTES], MASK_ROWBYTES);
    }
    return file;
}

// The reverse of ToCurFile. Only the length is checked: the data must already be known to have
// this fixed layout, as neither the type nor the size fields are looked at.
std::optional<Art> FromCurFile(std::span<const std::uint8_t> prefix) {
    if (prefix.size() < CUR_PREFIXSIZE) return std::nullopt;
    Art art;
    // One byte of each 16-bit field is enough, as a hot spot inside 32 x 32 leaves the high byte
    // 0.
    art.hotX = prefix[CUR_HOTSPOTX];
    art.hotY = prefix[CUR_HOTSPOTY];
    for (int y = 0; y < MASK_ROWS; ++y) {
        const std::size_t row = static_cast<std::size_t>(MASK_ROWS - 1 - y) * MASK_ROWBYTES;
        // The picture is square, so the number of rows serves as the width as well.
        std::string pixels(MASK_ROWS, '.');
        for (std::size_t x = 0; x < pixels.size(); ++x) {
            auto bit = [&](std::size_t mask) { return (prefix[mask + row + x / 8] >> (7 - x % 8)) & 1; };
            pixels[x] = kPixels[static_cast<std::size_t>(bit(CUR_ANDMASK) * 2 + bit(CUR_XORMASK))];
        }
        art.rows.push_back(pixels);
    }
    return art;
}

// Draws the arrow in the top left corner of a transparent 32 x 32 field. Each string replaces as
// many characters as it has, so the rows stay 32 wide, and the dots inside a string are
// transparent like the field around it.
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
    for (std::size_t y = 0; y < std::size(kTip); ++y)
        art.rows[y].replace(0, std::string_view(kTip[y]).size(), kTip[y]);
    return art;
}

}  // namespace cursorart
