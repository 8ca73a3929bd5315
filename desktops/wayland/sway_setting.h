// sway's seat cursor theme, `seat * xcursor_theme THEME SIZE`, through its socket. sway 1.7 shows
// a new theme only once an output is re-applied, so each change is followed by `output NAME scale
// S` at each output's current scale. sway cannot be asked for its theme: the one in use is what it
// exports to what it starts (XCURSOR_THEME, XCURSOR_SIZE), which MOXEL's environment holds; with
// none exported, "default".
#pragma once

#include <memory>

#include "session_setting.h"

namespace wayland {

// Null when SWAYSOCK is unset or no sway answers there.
std::unique_ptr<SessionSetting> SwaySetting();

}  // namespace wayland
