// The arrow of a Wayland session, beyond what XFIXES reaches on its Xwayland: MOXEL's arrow
// written as a cursor theme of its own and the session switched to it through each setting it
// has (session_setting.h); at the end, or through the guardian or the next MOXEL, exactly the
// settings that were there put back and the theme removed. Each change writes the other of two
// theme names, since clients load a theme anew only when its name changes.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "session_record.h"
#include "session_setting.h"
#include "xcursor_file.h"

namespace wayland {

// A Wayland session: WAYLAND_DISPLAY is set.
bool InWaylandSession();

class SessionArrow {
public:
    // The session's settings as this environment reaches them (none: knowsSetting() is false).
    explicit SessionArrow(std::vector<std::unique_ptr<SessionSetting>> settings);
    SessionArrow(const SessionArrow&) = delete;
    SessionArrow& operator=(const SessionArrow&) = delete;

    bool knowsSetting() const { return !settings_.empty(); }
    // The size the session's cursors are drawn at: the first setting's that says, else 24.
    int cursorSize() const;
    // The sizes MOXEL's theme has the arrow at: the session's cursor size, and each size the
    // theme in use has it at, so that any size a client asks for finds its own.
    std::vector<int> arrowSizes() const;

    // The arrow, named `cursorNames` in the theme, becomes the session's. What stood in the way
    // (a setting refused, a file not written) goes into `problem`; the change goes on with the
    // settings that take it.
    bool put(std::span<const char* const> cursorNames, std::span<const CursorFrame> frames,
             std::string& problem);
    // What was there before the first change put back, the theme gone. True when nothing is left.
    bool restore(std::span<const char* const> cursorNames, std::string& problem);

private:
    std::vector<std::unique_ptr<SessionSetting>> settings_;
    std::optional<SessionRecord> record_;  // while a change of ours is in place
    std::vector<bool> recorded_;           // each setting's original is in the record
};

// What a record left by a MOXEL that could not restore says put back, through the settings the
// environment reaches, and both themes of ours removed; nothing to do without a record. False,
// with `problem`, when some of it stays.
bool RestoreRecorded(std::span<const char* const> cursorNames, std::string& problem);

}  // namespace wayland
