// What the session's settings were before MOXEL changed them, kept in a small file of MOXEL's own
// while a change is in place, so that whatever ends MOXEL, its guardian, or the next MOXEL, puts
// back exactly that: $XDG_STATE_HOME/moxel/session-arrow (~/.local/state/moxel without it).
// Lines of KEY=VALUE; no value holds a line's end.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "own_directory.h"

namespace wayland {

using SessionRecord = std::map<std::string, std::string>;

inline constexpr const char* kRecordFile = "session-arrow";

// The directory the record lives in, made when missing and `create`; nothing without HOME (or an
// absolute XDG_STATE_HOME). Only a change makes it: reading and removing the record never does.
std::optional<OwnDirectory> RecordDirectory(bool create);

std::string RecordText(const SessionRecord& record);
// Nothing when a line is not KEY=VALUE with a key of letters, digits, '.' and '-'.
std::optional<SessionRecord> ParseRecord(const std::string& text);

}  // namespace wayland
