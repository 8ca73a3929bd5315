// GNOME's cursor theme, org.gnome.desktop.interface cursor-theme, which mutter follows at once and
// GTK (on any compositor) when the pointer next enters a window. `gsettings get` shows the schema's
// default when nothing was ever set; `dconf read` tells the two apart, so that a restore sets the
// value that was there, or resets the key that had none.
#pragma once

#include <memory>

#include "session_setting.h"

namespace wayland {

// Null when the schema is not installed (or gsettings cannot be run).
std::unique_ptr<SessionSetting> GSettingsSetting();

// GVariant text of a string, as `gsettings get` prints one ('Adwaita'); nothing for anything else.
std::optional<std::string> GVariantString(std::string text);

}  // namespace wayland
