// The cursor theme and the double-click time in a desktop's XSETTINGS: the settings manager's _XSETTINGS_SETTINGS property,
// as the XSETTINGS protocol lays it out (a byte order, a serial, then each setting: its type, its
// name, the serial of its last change and its value). GTK takes its cursor theme from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace x11 {

struct CursorSettings {
    std::optional<std::string> theme;  // Gtk/CursorThemeName
    std::optional<int> size;           // Gtk/CursorThemeSize
};

// What the property's bytes say of the cursor theme; nothing of what is missing, of another type
// than the protocol gives it, or lies past the end. Settings after a malformed one are not read.
CursorSettings ReadCursorSettings(std::span<const std::uint8_t> data);

// Net/DoubleClickTime, in milliseconds, where the property holds it above 0.
std::optional<int> ReadDoubleClickTime(std::span<const std::uint8_t> data);

}  // namespace x11
