/*
 * Turns cursor text art into the bytes of cursor files. For each image, every pixel is mapped back
 * to an art character, the character and its position choose a colour for the store, and the
 * colours are packed into a bitmap with its AND mask or handed to the PNG writer. The directory is
 * laid out in front, each entry getting its image's offset as the image is appended. Colours
 * depend only on store, character and position, so the pixels are the same on each run.
 */
#include "cursor_files.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "cursorlayout.h"
#include "png_writer.h"

namespace fixtures {

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kNavy{0, 0, 128, 255},
    kMaroon{128, 0, 0, 255}, kDarkGreen{0, 100, 0, 255}, kYellow{255, 255, 0, 255},
    kLightGrey{192, 192, 192, 255}, kCyan{0, 255, 255, 255};
constexpr std::array<Rgba, 4> kDark{kBlack, kNavy, kMaroon, kDarkGreen};
constexpr std::array<Rgba, 4> kLight{kWhite, kYellow, kLightGrey, kCyan};
// No black here: under an AND bit of 1, black is what a transparent pixel holds, so an inverted
// one needs another colour.
constexpr std::array<Rgba, 3> kUnderInverted{kWhite, kNavy, kYellow};

// The art's pixel that an image pixel of a picture `side` wide shows.
int ArtCoordinate(int n, int side) { return side >= 32 ? n * 32 / side : n; }

// From 32 up a side is scaled back, so at 48 pixels n = 47 gives 47 * 32 / 48 = 31; below 32 the
// coordinate is used as it is. The remainder keeps the index in range for art smaller than that,
// which then repeats.
char ArtAt(const cursorart::Art& art, int x, int y, int width, int height) {
    return art.rows[static_cast<std::size_t>(ArtCoordinate(y, height) % art.height())]
                   [static_cast<std::size_t>(ArtCoordinate(x, width) % art.width())];
}

bool HasAlpha(Store store) { return store == Store::Bits32Alpha || store == Store::Png; }

int BitsOf(Store store) {
    switch (store) {
    case Store::Bits1: return 1;
    case Store::Bits4: return 4;
    case Store::Bits8: return 8;
    case Store::Bits24: return 24;
    default: return 32;
    }
}

// What a pixel of the art is drawn in, by store; (x, y) varies the colours over the picture.
Rgba ColourOf(char c, Store store, int x, int y) {
    const std::size_t k = static_cast<std::size_t>(x + 2 * y);
    if (store == Store::Bits1) return c == 'O' || c == '~' ? kWhite : kBlack;
    if (HasAlpha(store)) {
        const bool half = (x + y) % 2 == 0;
        switch (c) {
        case '#': { Rgba p = kDark[k % 4]; p.a = half ? 200 : 255; return p; }
        case 'O': { Rgba p = kLight[k % 4]; p.a = half ? 160 : 255; return p; }
        case '.': {
            // Colours under no alpha, as drawing programs leave them: they must not show.
            const unsigned noise = static_cast<unsigned>(x * 73 + y * 151) * 2654435761u;
            // The alpha is 90 or 0, both below the 128 under which Bitmap masks a pixel, so the
            // AND mask agrees that it is transparent.
            return {static_cast<std::uint8_t>(noise >> 8), static_cast<std::uint8_t>(noise >> 16),
                    static_cast<std::uint8_t>(noise >> 24), static_cast<std::uint8_t>((x + y) % 3 == 0 ? 90 : 0)};
        }
        default: throw std::invalid_argument("an alpha image has no inverted pixel");
        }
    }
    switch (c) {
    case '#': return kDark[k % 4];
    case 'O': return kLight[k % 4];
    case '~': return kUnderInverted[static_cast<std::size_t>(x + y) % 3];
    default: return kBlack;
    }
}

// The colour tables: the colours in use at scattered places among others that no pixel takes.
std::vector<Rgba> Palette(Store store) {
    if (store == Store::Bits1) return {kBlack, kWhite};
    const std::size_t entries = store == Store::Bits4 ? 16 : 20;  // 8 bits: a short table
    std::vector<Rgba> palette;
    for (std::size_t i = 0; i < entries; ++i)
        palette.push_back({static_cast<std::uint8_t>(37 * i + 11), static_cast<std::uint8_t>(200 - 9 * i),
                           static_cast<std::uint8_t>(61 + 5 * i), 0});
    const std::array<Rgba, 8> used{kBlack, kWhite, kNavy, kMaroon, kDarkGreen, kYellow, kLightGrey, kCyan};
    // Places run in the order of used: white goes to 12 in the 4-bit table and 3 in the 8-bit one.
    // No place may repeat within a table, or a colour would be overwritten and IndexIn would throw
    // for it.
    const std::array<std::size_t, 8> at4{5, 12, 1, 2, 3, 9, 7, 11}, at8{17, 3, 8, 14, 0, 19, 6, 11};
    for (std::size_t i = 0; i < used.size(); ++i)
        palette[(store == Store::Bits4 ? at4 : at8)[i]] = used[i];
    return palette;
}

// Returns the first match. A filler entry cannot be taken for a used colour: filler blues go from
// 61 in steps of 5 to at most 156, and miss 0, 128, 192 and 255. Alpha is not compared.
std::size_t IndexIn(const std::vector<Rgba>& palette, Rgba colour) {
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i].r == colour.r && palette[i].g == colour.g && palette[i].b == colour.b)
            return i;
    throw std::logic_error("a colour missing from the table");
}

// Writes the low byte first, over bytes already there: the vector does not grow, so the whole
// field must lie within it.
void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Rows are padded to whole 32-bit units: 33 pixels of 1 bit give (33 + 31) / 32 * 4 = 8 bytes.
std::size_t Stride(int width, int bits) {
    return static_cast<std::size_t>((width * bits + 31) / 32 * 4);
}

std::vector<std::uint8_t> Bitmap(const cursorart::Art& art, Store store, int side) {
    const int bits = BitsOf(store);
    const std::vector<Rgba> palette = bits <= 8 ? Palette(store) : std::vector<Rgba>{};
    const std::size_t xorStride = Stride(side, bits), andStride = Stride(side, 1);
    const std::size_t xorAt = BIH_HEADERSIZE + palette.size() * RGBQ_SIZE;
    const std::size_t andAt = xorAt + xorStride * static_cast<std::size_t>(side);
    // Starts as zeros because the rows below OR their bits in, and fields and padding left
    // unwritten must be 0.
    std::vector<std::uint8_t> out(andAt + andStride * static_cast<std::size_t>(side), 0);

    Put(out, BIH_SIZE, BIH_HEADERSIZE, 4);
    Put(out, BIH_WIDTH, static_cast<std::uint32_t>(side), 4);
    // The height counts both the XOR bitmap and the AND mask, hence twice the side.
    Put(out, BIH_HEIGHT, static_cast<std::uint32_t>(2 * side), 4);
    Put(out, BIH_PLANES, 1, 2);
    Put(out, BIH_BITCOUNT, static_cast<std::uint32_t>(bits), 2);
    Put(out, BIH_SIZEIMAGE, static_cast<std::uint32_t>(out.size() - xorAt), 4);
    // 0 stands for a full table of 2^bits entries; the 8-bit table has only 20, so its length must
    // be given.
    Put(out, BIH_CLRUSED, store == Store::Bits8 ? static_cast<std::uint32_t>(palette.size()) : 0, 4);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        out[BIH_HEADERSIZE + i * RGBQ_SIZE + RGBQ_BLUE] = palette[i].b;
        out[BIH_HEADERSIZE + i * RGBQ_SIZE + RGBQ_GREEN] = palette[i].g;
        out[BIH_HEADERSIZE + i * RGBQ_SIZE + RGBQ_RED] = palette[i].r;
    }
    for (int y = 0; y < side; ++y) {
        // Rows bottom first.
        std::uint8_t* xorRow = &out[xorAt + static_cast<std::size_t>(side - 1 - y) * xorStride];
        std::uint8_t* andRow = &out[andAt + static_cast<std::size_t>(side - 1 - y) * andStride];
        for (int x = 0; x < side; ++x) {
            const char c = ArtAt(art, x, y, side, side);
            const Rgba colour = ColourOf(c, store, x, y);
            const std::size_t ux = static_cast<std::size_t>(x);
            // Alpha stores derive the mask from the colour's alpha, the others from the character,
            // as both transparent and inverted pixels need an AND bit of 1.
            const bool masked = HasAlpha(store) ? colour.a < 128 : c == '.' || c == '~';
            // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            if (masked) andRow[ux / 8] = static_cast<std::uint8_t>(andRow[ux / 8] | (0x80 >> (ux % 8)));
            if (bits <= 8) {
                const std::size_t index = IndexIn(palette, colour);
                if (bits == 1) xorRow[ux / 8] = static_cast<std::uint8_t>(xorRow[ux / 8] | (index << (7 - ux % 8)));
                if (bits == 4) xorRow[ux / 2] = static_cast<std::uint8_t>(xorRow[ux / 2] | (index << (ux % 2 ? 0 : 4)));
                if (bits == 8) xorRow[ux] = static_cast<std::uint8_t>(index);
            } else {
                std::uint8_t* p = &xorRow[ux * static_cast<std::size_t>(bits) / 8];
                p[RGBQ_BLUE] = colour.b;
                p[RGBQ_GREEN] = colour.g;
                p[RGBQ_RED] = colour.r;
                // Bits32Masked writes 0 throughout, leaving transparency to the AND mask alone.
                if (bits == 32) p[RGBQ_ALPHA] = store == Store::Bits32Alpha ? colour.a : 0;
            }
        }
    }
    return out;
}

}  // namespace

std::string StoreName(Store store) {
    switch (store) {
    case Store::Bits1: return "Bits1";
    case Store::Bits4: return "Bits4";
    case Store::Bits8: return "Bits8";
    case Store::Bits24: return "Bits24";
    case Store::Bits32Masked: return "Bits32Masked";
    case Store::Bits32Alpha: return "Bits32Alpha";
    case Store::Png: return "Png";
    }
    return "?";
}

std::vector<std::uint8_t> PngOf(const cursorart::Art& art, int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba p = ColourOf(ArtAt(art, x, y, width, height), Store::Png, x, y);
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    return PngOfRgba(width, height, rgba);
}

// Rounds up, since the reduction rounds down: hot spot 5 at side 48 gives (240 + 31) / 32 = 8, and
// 8 * 32 / 48 is 5 while pixel 7 still gives 4. Below 32 the spot is held inside the image.
int HotSpotAt(int artHot, int side) {
    // The first image pixel that the reduction takes back to the art's.
    return side >= 32 ? (artHot * side + 31) / 32 : std::min(artHot, side - 1);
}

std::vector<std::uint8_t> ImageBytes(const cursorart::Art& art, CursorImage image) {
    if (image.store == Store::Png) return PngOf(art, image.side, image.side);
    return Bitmap(art, image.store, image.side);
}

std::size_t EntryAt(int index) {
    return CUR_ENTRIES + static_cast<std::size_t>(index) * CUR_ENTRYSIZE;
}

std::size_t ImageAt(const std::vector<std::uint8_t>& file, int index) {
    // CUR_IMAGEOFFSET already points into the first entry, so CUR_ENTRIES is taken off to leave
    // just index whole entries.
    const std::size_t at = EntryAt(index) - CUR_ENTRIES + CUR_IMAGEOFFSET;
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::size_t>(file[at + 3]) << 24;
}

void PutWord(std::vector<std::uint8_t>& file, std::size_t at, unsigned value) { Put(file, at, value, 2); }
void PutDword(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) { Put(file, at, value, 4); }

std::vector<std::uint8_t> CursorFileOf(const std::vector<RawImage>& images) {
    std::vector<std::uint8_t> file(EntryAt(static_cast<int>(images.size())), 0);
    PutWord(file, CUR_TYPE, 2);
    PutWord(file, CUR_COUNT, static_cast<unsigned>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const RawImage& image = images[i];
        const std::size_t at = i * CUR_ENTRYSIZE;
        file[CUR_WIDTH + at] = static_cast<std::uint8_t>(image.width & 0xFF);
        file[CUR_HEIGHT + at] = static_cast<std::uint8_t>(image.height & 0xFF);
        file[CUR_COLORS + at] = static_cast<std::uint8_t>(image.colours & 0xFF);
        PutWord(file, CUR_HOTSPOTX + at, static_cast<unsigned>(image.hotX));
        PutWord(file, CUR_HOTSPOTY + at, static_cast<unsigned>(image.hotY));
        PutDword(file, CUR_IMAGESIZE + at, static_cast<std::uint32_t>(image.bytes.size()));
        // Must come before the insert, while the size is still where this image will start; the
        // room for all entries was made at the top.
        PutDword(file, CUR_IMAGEOFFSET + at, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), image.bytes.begin(), image.bytes.end());
    }
    return file;
}

std::vector<std::uint8_t> CursorFile(const cursorart::Art& art, const std::vector<CursorImage>& images) {
    std::vector<RawImage> raw;
    for (const CursorImage& image : images) {
        const int bits = BitsOf(image.store);
        // A table size of 256 for Bits8 becomes 0 in the entry's single byte; Png and the stores
        // without a table give 0 too.
        raw.push_back({ImageBytes(art, image), image.side, image.side,
                       image.store != Store::Png && bits <= 8 ? 1 << bits : 0,
                       HotSpotAt(art.hotX, image.side), HotSpotAt(art.hotY, image.side)});
    }
    return CursorFileOf(raw);
}

cursorart::Art WithoutInverted(cursorart::Art art) {
    for (std::string& row : art.rows)
        for (char& c : row)
            if (c == '~') c = '#';
    return art;
}

cursorart::Art TopLeftOf(const cursorart::Art& art, int side) {
    cursorart::Art shown = art;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (x >= side || y >= side) shown.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
    // The same limit as HotSpotAt sets for a side below 32, so a file's hot spot and this art's
    // agree.
    shown.hotX = std::min(art.hotX, side - 1);
    shown.hotY = std::min(art.hotY, side - 1);
    return shown;
}

}  // namespace fixtures
