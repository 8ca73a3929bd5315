// The cursor theme and size a session has at this moment. They change while programs run: a
// desktop's settings daemon announces another theme in its XSETTINGS (GTK follows it at once),
// `xrdb` puts another Xcursor.theme into the server's resources (programs started later take it).
// What a program's libXcursor read when it opened its display is not enough: each is read afresh
// from the server when asked.
#pragma once

#include <string>

#include <X11/Xlib.h>

namespace x11 {

struct CursorTheme {
    std::string name;  // empty: none is named, and libXcursor's default theme is used
    int size = 0;      // the nominal size in pixels, above 0

    // A theme name for XcursorLibraryLoadImages: null for none named.
    const char* themeName() const { return name.empty() ? nullptr : name.c_str(); }
    bool operator==(const CursorTheme&) const = default;
};

// Each one from the first place that has it: the XSETTINGS of the display's screen
// (Gtk/CursorThemeName, and Gtk/CursorThemeSize above 0), then the server's resources
// (Xcursor.theme, Xcursor.size, as RESOURCE_MANAGER and the screen's SCREEN_RESOURCES hold them
// now), then the environment (XCURSOR_THEME, XCURSOR_SIZE). The size then falls back, as
// libXcursor's does, on the resources' Xft.dpi (16 points) and then on a 48th of the screen's
// smaller side. What the session changes while a program runs comes first that way; what cannot
// change (the environment) comes last.
CursorTheme SessionCursorTheme(Display* display);

// The XSETTINGS of the display's screen as its settings manager holds them now (the
// _XSETTINGS_SETTINGS property of the selection's owner); empty without one.
std::string XSettingsBytes(Display* display);

}  // namespace x11
