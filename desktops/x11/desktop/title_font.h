// The icon's title in a core X font, which the server itself draws: a window that shows only the
// icon needs no font library in MOXEL, and starts sooner and smaller without one.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string_view>

namespace x11 {

struct TextExtent {
    int width = 0, ascent = 0, descent = 0;
};

class CoreTitleFont {
public:
    // The font a title is shown in; null when the server lacks it.
    static std::unique_ptr<CoreTitleFont> Load(Display* display);

    ~CoreTitleFont();
    CoreTitleFont(const CoreTitleFont&) = delete;
    CoreTitleFont& operator=(const CoreTitleFont&) = delete;

    // The font has a glyph for each of the text's bytes: plain printable ASCII, since a core font
    // reads bytes, not UTF-8.
    bool shows(std::string_view text) const;
    TextExtent measure(std::string_view text) const;
    // With the left end of its baseline at (x, baseline), in the GC's foreground.
    void draw(Drawable drawable, GC gc, int x, int baseline, std::string_view text) const;

private:
    CoreTitleFont(Display* display, XFontStruct* font) : display_(display), font_(font) {}

    Display* display_;
    XFontStruct* font_;
};

}  // namespace x11
