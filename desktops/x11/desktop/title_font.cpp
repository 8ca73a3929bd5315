#include "title_font.h"

#include <algorithm>

namespace x11 {

namespace {

// A bitmap font every X server has. Not a proportional one like Windows 3.x's: where the server
// has one only as an outline, it renders it at once, which was seen to take 2.5 to 3.2 ms on Xvfb,
// a third of the start.
constexpr const char* kTitleFonts[] = {"fixed"};

bool IsPlainAscii(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

std::unique_ptr<CoreTitleFont> CoreTitleFont::Load(Display* display) {
    for (const char* name : kTitleFonts)
        if (XFontStruct* font = XLoadQueryFont(display, name))
            return std::unique_ptr<CoreTitleFont>(new CoreTitleFont(display, font));
    return nullptr;
}

CoreTitleFont::~CoreTitleFont() { XFreeFont(display_, font_); }

bool CoreTitleFont::shows(std::string_view text) const {
    return std::all_of(text.begin(), text.end(), [this](char c) {
        const auto code = static_cast<unsigned char>(c);
        return IsPlainAscii(c) && code >= font_->min_char_or_byte2 &&
               code <= font_->max_char_or_byte2;
    });
}

TextExtent CoreTitleFont::measure(std::string_view text) const {
    return {XTextWidth(font_, text.data(), static_cast<int>(text.size())), font_->ascent,
            font_->descent};
}

void CoreTitleFont::draw(Drawable drawable, GC gc, int x, int baseline,
                         std::string_view text) const {
    XSetFont(display_, gc, font_->fid);
    XDrawString(display_, drawable, gc, x, baseline, text.data(), static_cast<int>(text.size()));
}

}  // namespace x11
