/*
 * Turns the system's cursor into the program's own arrow forms, and an arrow shape back into a
 * Windows cursor. On the way in, the cursor's bits are wrapped as a cursor file's DIB, decoded to
 * an image and given their hot spot; from that image comes either a monochrome shape or rows of
 * art. On the way out, the shape's header is checked before its two masks are cut from it. Failure
 * shows as an empty result, for which the starting arrow falls back to a built-in one.
 */
#include "system_arrow.h"

#include <algorithm>
#include <string>

#include "arrow_image.h"
#include "cursorart.h"
#include "cursorlayout.h"
#include "dib.h"
#include "machine.h"

namespace win32 {

namespace {

// Lowest byte first, as a DIB stores its numbers: 0x01020304 is written 04 03 02 01. The caller
// sees to it that four bytes are there from `at`.
void PutLong(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

unsigned Word(std::span<const std::uint8_t> shape, std::size_t at) {
    return static_cast<unsigned>(shape[at] | (shape[at + 1] << 8));
}

// The bits as the image of a cursor file: its header (the height counting both masks), a colour
// table of black and white for a monochrome cursor, the XOR bitmap, the AND mask.
std::vector<std::uint8_t> CursorFileDib(const native::CursorBits& bits) {
    const bool colour = !bits.colour.empty();
    // Two entries for one bit a pixel; the first stays black because the vector starts as zeros,
    // so only the second is filled in below.
    const std::size_t palette = colour ? 0 : 2 * RGBQ_SIZE;
    std::vector<std::uint8_t> dib(BIH_HEADERSIZE + palette);
    PutLong(dib, BIH_SIZE, BIH_HEADERSIZE);
    PutLong(dib, BIH_WIDTH, static_cast<std::uint32_t>(bits.width));
    PutLong(dib, BIH_HEIGHT, static_cast<std::uint32_t>(2 * bits.height));
    dib[BIH_PLANES] = 1;
    dib[BIH_BITCOUNT] = colour ? 32 : 1;
    if (!colour) {
        const std::size_t white = BIH_HEADERSIZE + RGBQ_SIZE;
        dib[white + RGBQ_BLUE] = dib[white + RGBQ_GREEN] = dib[white + RGBQ_RED] = 0xFF;
    }
    // For a monochrome cursor this adds nothing, so `mask` must then bring both bitmaps itself,
    // the XOR one first.
    dib.insert(dib.end(), bits.colour.begin(), bits.colour.end());
    dib.insert(dib.end(), bits.mask.begin(), bits.mask.end());
    return dib;
}

std::optional<cursor::Image> ImageOfCursor(const native::CursorBits& bits) {
    std::string error;
    std::optional<cursor::Image> image = cursor::DecodeDib(CursorFileDib(bits), error);
    if (!image) return std::nullopt;
    // The DIB carries no hot spot, so it is set from the bits here. The inner max keeps the upper
    // bound from falling below 0, which std::clamp does not allow.
    image->hotX = std::clamp(bits.hotX, 0, std::max(0, image->width - 1));
    image->hotY = std::clamp(bits.hotY, 0, std::max(0, image->height - 1));
    return image;
}

}  // namespace

std::vector<std::uint8_t> ShapeOfCursor(const native::CursorBits& bits) {
    const std::optional<cursor::Image> image = ImageOfCursor(bits);
    return image ? cursorart::ToShape(cursor::ReduceToArrow(*image)) : std::vector<std::uint8_t>{};
}

std::optional<cursorart::Art> ArtOfCursor(const native::CursorBits& bits) {
    const std::optional<cursor::Image> image = ImageOfCursor(bits);
    if (!image || image->width <= 0 || image->height <= 0) return std::nullopt;
    cursorart::Art art{{}, image->hotX, image->hotY};
    for (int y = 0; y < image->height; ++y) {
        std::string row;
        for (int x = 0; x < image->width; ++x) row += cursor::ArtOf(image->at(x, y));
        art.rows.push_back(std::move(row));
    }
    return art;
}

std::vector<std::uint8_t> InitialArrow() {
    if (std::optional<native::CursorBits> bits = native::ReadSystemArrow()) {
        // An unreadable system arrow and one that gives no shape both end at the classic arrow.
        std::vector<std::uint8_t> shape = ShapeOfCursor(*bits);
        if (!shape.empty()) return shape;
    }
    return cursorart::ToShape(cursorart::ClassicArrow());
}

native::Cursor CursorOfShape(std::span<const std::uint8_t> shape) {
    // The length is checked first, since Word and the header reads below do no bounds checks of
    // their own.
    const std::size_t length = layer::ArrowShapeLength(shape);
    if (length == 0 || shape.size() < length || shape[CS_PLANES] != 1 || shape[CS_BITSPIXEL] != 1)
        return {};
    const int width = static_cast<int>(Word(shape, CS_CX));
    const int height = static_cast<int>(Word(shape, CS_CY));
    const std::size_t rowBytes = Word(shape, CS_WIDTHBYTES);
    // CreateCursor takes rows of whole 16-bit words and nothing after them.
    if (rowBytes != static_cast<std::size_t>(cursorart::RowBytes(width))) return {};
    // At 32 x 32 a row has 4 bytes and each mask 128; the XOR mask begins right where the AND mask
    // ends.
    const std::size_t maskBytes = rowBytes * static_cast<std::size_t>(height);
    // A hot spot outside is moved to the nearest edge: 40 in a width of 32 becomes 31.
    const int hotX = std::clamp(static_cast<int>(Word(shape, CS_HOTSPOTX)), 0, width - 1);
    const int hotY = std::clamp(static_cast<int>(Word(shape, CS_HOTSPOTY)), 0, height - 1);
    return native::Cursor::FromMasks(hotX, hotY, width, height,
                                     shape.subspan(CS_ANDMASK, maskBytes),
                                     shape.subspan(CS_ANDMASK + maskBytes, maskBytes));
}

}  // namespace win32
