// One setting of the session that names its cursor theme: a small backend each (gsettings, sway),
// chosen by what the session has. Each writes what it found into the record before the first
// change, and puts that back from the record alone, so that the guardian can too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session_record.h"

namespace wayland {

class SessionSetting {
public:
    virtual ~SessionSetting() = default;
    // How the setting is named to the user.
    virtual std::string name() const = 0;
    // The theme the session uses now, and its cursor size (0 when it does not say).
    virtual std::string themeInUse() const = 0;
    virtual int cursorSize() const = 0;
    // What is there now, into `record` under keys of its own.
    virtual bool recordOriginal(SessionRecord& record, std::string& problem) = 0;
    virtual bool switchTo(const std::string& theme, int size, std::string& problem) = 0;
    // What `record` says was there, put back; true too when the record holds nothing of its own.
    virtual bool restore(const SessionRecord& record, std::string& problem) = 0;
    // Back to the session's default theme: for a setting left naming a theme of ours that is gone.
    virtual bool resetToDefault(std::string& problem) = 0;
};

// The settings the session in this environment has: sway's when SWAYSOCK reaches a sway, GNOME's
// gsettings key when its schema is installed.
std::vector<std::unique_ptr<SessionSetting>> SessionSettings();

// Names of MOXEL's own two themes, alternated: a client reloads only when the name changes.
inline constexpr const char* kThemeNames[] = {"moxel-arrow-a", "moxel-arrow-b"};
bool OurThemeName(const std::string& name);

}  // namespace wayland
