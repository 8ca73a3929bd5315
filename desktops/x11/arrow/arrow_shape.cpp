/*
 * Brings an arrow from one of three sources, the session's theme, the server's cursor font or a
 * built-in drawing, to the program's shape bytes, and turns such bytes back into a cursor image.
 * Theme and font arrows both become an Xcursor image first and pass through one reduction, while
 * the built-in one is encoded directly. Failures travel as null handles or empty vectors, which
 * the theme lookup uses to move on to its next source.
 */
#include "arrow_shape.h"

#include <algorithm>
#include <string>

#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include "arrow_image.h"
#include "cursorlayout.h"
#include "cursorart.h"
#include "session_theme.h"
#include "xerror_trap.h"

namespace x11 {

namespace {

// Fully opaque or fully clear, so these values are the same with premultiplied alpha as without.
constexpr XcursorPixel kBlack = 0xFF000000;
constexpr XcursorPixel kWhite = 0xFFFFFFFF;
constexpr XcursorPixel kClear = 0x00000000;

// XFreeFont needs the connection too, so the deleter carries it; the font must be released before
// the display closes.
struct FontCloser {
    Display* display;
    void operator()(XFontStruct* font) const { XFreeFont(display, font); }
};

struct XImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// The metrics of one glyph, or null when the font uses two-byte indices or lacks this one. A null
// per_char means that all glyphs share the metrics in max_bounds. The result points into the font
// and lives no longer than it.
const XCharStruct* Glyph(const XFontStruct& font, unsigned index) {
    if (font.min_byte1 != 0 || font.max_byte1 != 0) return nullptr;
    if (index < font.min_char_or_byte2 || index > font.max_char_or_byte2) return nullptr;
    if (font.per_char == nullptr) return &font.max_bounds;
    return &font.per_char[index - font.min_char_or_byte2];
}

// The glyph and its mask drawn one above the other into a one-bit pixmap and read back. The
// glyph's origin is the hot spot, as XCreateGlyphCursor takes it.
XcursorImageHandle FontArrowImage(Display* display) {
    ErrorTrap trap(display);
    std::unique_ptr<XFontStruct, FontCloser> font(XLoadQueryFont(display, "cursor"),
                                                  FontCloser{display});
    if (!font) return nullptr;
    const XCharStruct* source = Glyph(*font, XC_left_ptr);
    const XCharStruct* mask = Glyph(*font, XC_left_ptr + 1);
    if (source == nullptr || mask == nullptr) return nullptr;
    // The box holds both glyphs, measured from their common origin. With left bearings 0 and -1
    // and right bearings 8 and 9, left is -1 and the width 10, which puts the origin in column 1.
    const int left = std::min(source->lbearing, mask->lbearing);
    const int right = std::max(source->rbearing, mask->rbearing);
    const int ascent = std::max(source->ascent, mask->ascent);
    const int descent = std::max(source->descent, mask->descent);
    const int width = right - left, height = ascent + descent;
    // The origin becomes the hot spot, so it has to fall on a pixel of the box.
    if (width <= 0 || height <= 0 || -left < 0 || -left >= width || ascent < 0 || ascent >= height)
        return nullptr;

    const Pixmap pixmap =
        XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(width),
                      static_cast<unsigned>(2 * height), 1);
    XGCValues values{};
    values.font = font->fid;
    // A new pixmap's contents are undefined, so both halves are cleared to 0 before the glyphs are
    // drawn with 1.
    values.foreground = 0;
    const GC gc = XCreateGC(display, pixmap, GCFont | GCForeground, &values);
    XFillRectangle(display, pixmap, gc, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(2 * height));
    XSetForeground(display, gc, 1);
    const char glyphs[] = {static_cast<char>(XC_left_ptr), static_cast<char>(XC_left_ptr + 1)};
    // XDrawString takes the origin and baseline: -left brings the leftmost column to 0, and the
    // second baseline, lower by height, puts the mask in the bottom half.
    XDrawString(display, pixmap, gc, -left, ascent, &glyphs[0], 1);
    XDrawString(display, pixmap, gc, -left, height + ascent, &glyphs[1], 1);
    std::unique_ptr<XImage, XImageDestroyer> bits(
        XGetImage(display, pixmap, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(2 * height), 1, XYPixmap));
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    // XGetImage waits for its reply, so errors from the drawing requests before it have reached
    // the trap by now.
    if (!bits || trap.failed()) return nullptr;

    XcursorImageHandle image(XcursorImageCreate(width, height));
    if (!image) return nullptr;
    image->xhot = static_cast<XcursorDim>(-left);
    image->yhot = static_cast<XcursorDim>(ascent);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            XcursorPixel& pixel = image->pixels[y * width + x];
            // The mask half decides whether a pixel shows at all; the glyph half then picks its
            // colour.
            if (XGetPixel(bits.get(), x, y + height) == 0)
                pixel = kClear;
            else
                pixel = XGetPixel(bits.get(), x, y) != 0 ? kBlack : kWhite;
        }
    }
    return image;
}

}  // namespace

// Xcursor's pixels are premultiplied ARGB already, as the shared reduction takes them.
std::vector<std::uint8_t> ImageToShape(const XcursorImage& image) {
    cursor::Image picture;
    // An image with no pixels or an oversized side leaves the picture empty, and the reduction
    // still runs on it.
    if (image.pixels != nullptr && image.width > 0 && image.height > 0 &&
        image.width <= XCURSOR_IMAGE_MAX_SIZE && image.height <= XCURSOR_IMAGE_MAX_SIZE) {
        picture.width = static_cast<int>(image.width);
        picture.height = static_cast<int>(image.height);
        const std::size_t count = std::size_t{image.width} * image.height;
        picture.pixels.reserve(count);
        for (std::size_t i = 0; i < count; ++i) picture.pixels.push_back({image.pixels[i], false});
    }
    // Clamped while still unsigned, since a huge value could turn negative as an int.
    picture.hotX = static_cast<int>(std::min<XcursorDim>(image.xhot, 0x7FFF));
    picture.hotY = static_cast<int>(std::min<XcursorDim>(image.yhot, 0x7FFF));
    return cursorart::ToShape(cursor::ReduceToArrow(picture));
}

std::vector<std::uint8_t> FontArrowShape(Display* display) {
    if (display == nullptr) return {};
    XcursorImageHandle image = FontArrowImage(display);
    if (!image) return {};
    return ImageToShape(*image);
}

std::vector<std::uint8_t> ClassicArrowShape() { return cursorart::ToShape(cursorart::ClassicArrow()); }

std::vector<std::uint8_t> ThemeArrowShape(Display* display) {
    if (display != nullptr) {
        const CursorTheme theme = SessionCursorTheme(display);
        XcursorImageHandle image(XcursorLibraryLoadImage("left_ptr", theme.themeName(), theme.size));
        if (image) return ImageToShape(*image);
        std::vector<std::uint8_t> glyph = FontArrowShape(display);
        if (!glyph.empty()) return glyph;
    }
    return ClassicArrowShape();
}

// Read straight from the masks: it runs at every drop, between the file's checks and the change.
XcursorImageHandle ShapeToImage(std::span<const std::uint8_t> shape) {
    // Low byte first: 0x04 then 0x01 gives 260. It checks no bounds, so it is called only once the
    // size is known to cover the header.
    const auto word = [&](std::size_t at) {
        return static_cast<unsigned>(shape[at] | (shape[at + 1] << 8));
    };
    if (shape.size() < CS_HEADERSIZE || shape[CS_PLANES] != 1 || shape[CS_BITSPIXEL] != 1)
        return nullptr;
    const unsigned width = word(CS_CX), height = word(CS_CY), rowBytes = word(CS_WIDTHBYTES);
    const std::size_t maskBytes = std::size_t{rowBytes} * height;
    // A row may be padded but not short: 33 pixels need at least 5 bytes. At 32 x 32 with 4-byte
    // rows each mask takes 128 bytes, and both must be present.
    if (width == 0 || height == 0 || rowBytes * 8 < width ||
        shape.size() < CS_HEADERSIZE + 2 * maskBytes)
        return nullptr;
    XcursorImageHandle image(XcursorImageCreate(static_cast<int>(width), static_cast<int>(height)));
    if (!image) return nullptr;
    // Width and height are nonzero here, so subtracting 1 cannot wrap.
    image->xhot = std::min<XcursorDim>(word(CS_HOTSPOTX), width - 1);
    image->yhot = std::min<XcursorDim>(word(CS_HOTSPOTY), height - 1);
    const std::uint8_t* andMask = shape.data() + CS_ANDMASK;
    const std::uint8_t* xorMask = andMask + maskBytes;
    XcursorPixel* pixel = image->pixels;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the row's second byte.
            const std::size_t at = std::size_t{y} * rowBytes + x / 8;
            const unsigned bit = 7 - x % 8;
            const bool transparent = (andMask[at] >> bit) & 1, lit = (xorMask[at] >> bit) & 1;
            // Inverted (both bits set) cannot be shown: it is black, as the screen's dark.
            *pixel++ = transparent ? (lit ? kBlack : kClear) : (lit ? kWhite : kBlack);
        }
    }
    return image;
}

}  // namespace x11
