/*
 * Works out the session's cursor theme and size by asking several sources in order and keeping the
 * first usable answer. SessionCursorTheme reads the XSETTINGS and merges the server's resources
 * into one database, then looks up theme and size separately, so the two may come from different
 * sources. The theme may stay empty, but the size ends in a figure computed from the screen and is
 * always set. No result is kept between calls.
 */
#include "session_theme.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include "xerror_trap.h"
#include "xproperty.h"
#include "xsettings.h"

namespace x11 {

namespace {

// Enough for any desktop's settings and resources.
constexpr long kMostItems = 1 << 16;

struct DatabaseCloser {
    void operator()(XrmDatabase database) const { XrmDestroyDatabase(database); }
};
using DatabaseHandle = std::unique_ptr<std::remove_pointer_t<XrmDatabase>, DatabaseCloser>;

// Takes the leading whole number and ignores what follows: "96.5" gives 96. Text without a number,
// and values below 1 or above 1024, give nothing.
std::optional<int> Positive(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value <= 0 || value > 1024) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<std::string> Text(Display* display, Window window, Atom property) {
    const std::optional<Property> read = ReadProperty(display, window, property, XA_STRING, kMostItems);
    if (!read || read->format != 8) return std::nullopt;
    return read->text();
}

CursorSettings XSettingsNow(Display* display) {
    const std::string bytes = XSettingsBytes(display);
    return ReadCursorSettings(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The server's resources now, as Xlib merges them for a program that opens the display: the
// screen's own over the display's.
class Resources {
public:
    explicit Resources(Display* display) {
        XrmInitialize();
        const Window root = RootWindow(display, DefaultScreen(display));
        for (const char* name : {"RESOURCE_MANAGER", "SCREEN_RESOURCES"}) {
            const std::optional<std::string> text =
                Text(display, root, XInternAtom(display, name, False));
            if (!text) continue;
            XrmDatabase read = XrmGetStringDatabase(text->c_str());
            if (read == nullptr) continue;
            XrmDatabase merged = database_.release();
            // The merge uses up `read` and lets its entries win, so SCREEN_RESOURCES, second in
            // the list, overrides RESOURCE_MANAGER. `database_` lets go of its pointer beforehand
            // because the merge may change it: in the first round `merged` is null and becomes
            // `read` itself.
            XrmMergeDatabases(read, &merged);  // `read` goes into `merged`
            database_.reset(merged);
        }
    }

    // As XGetDefault asks: program.option, of the classes Program.Name.
    std::optional<std::string> get(const char* program, const char* option) const {
        if (!database_) return std::nullopt;
        const std::string name = std::string(program) + "." + option;
        char* type = nullptr;
        XrmValue value{};
        if (!XrmGetResource(database_.get(), name.c_str(), "Program.Name", &type, &value) ||
            value.addr == nullptr)
            return std::nullopt;
        // The value's memory belongs to the database, so the caller gets a copy that can outlive
        // it.
        return std::string(value.addr, std::strlen(value.addr));
    }

private:
    DatabaseHandle database_;
};

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

// The settings of the manager that owns the screen's selection now.
std::string XSettingsBytes(Display* display) {
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
    if (owner == None) return {};
    ErrorTrap trap(display);  // the manager may be gone since
    const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const std::optional<Property> read = ReadProperty(display, owner, settings, settings, kMostItems);
    if (trap.failed() || !read || read->format != 8) return {};
    return read->text();
}

CursorTheme SessionCursorTheme(Display* display) {
    const CursorSettings settings = XSettingsNow(display);
    const Resources resources(display);
    CursorTheme theme;
    if (settings.theme && !settings.theme->empty()) theme.name = *settings.theme;
    else if (auto named = resources.get("Xcursor", "theme")) theme.name = *named;
    else if (auto set = Environment("XCURSOR_THEME")) theme.name = *set;

    std::optional<int> size;
    if (settings.size && *settings.size > 0 && *settings.size <= 1024) size = settings.size;
    // A value that Positive rejects leaves `size` empty, so the search goes on: an Xcursor.size of
    // 0 falls through to XCURSOR_SIZE.
    if (!size)
        if (auto value = resources.get("Xcursor", "size")) size = Positive(*value);
    if (!size)
        if (auto value = Environment("XCURSOR_SIZE")) size = Positive(*value);
    // A point is a 72nd of an inch, so 96 dpi gives 96 * 16 / 72 = 21 pixels. Below 5 dpi the
    // division yields 0, which the lower bound raises to 1.
    if (!size)
        if (auto dpi = resources.get("Xft", "dpi"))
            if (auto points = Positive(*dpi)) size = std::max(1, *points * 16 / 72);
    if (!size) {
        const Screen* screen = ScreenOfDisplay(display, DefaultScreen(display));
        // On a 1920 by 1080 screen this is 1080 / 48 = 22; a side shorter than 48 pixels still
        // gives 1.
        size = std::max(1, std::min(WidthOfScreen(screen), HeightOfScreen(screen)) / 48);
    }
    theme.size = *size;
    return theme;
}

}  // namespace x11
