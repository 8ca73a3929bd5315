// What MOXEL asks of Windows about itself: its one instance a session, its environment, its
// folder and a file it appends to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace native {

// True when a process of this session already holds the mutex Local\`name`; otherwise this
// process now holds it, until it ends.
bool AnotherInstanceRuns(std::string_view name);

// The variable's value as UTF-8; nothing when it is not set.
std::optional<std::string> Environment(std::string_view name);

// The folder the running program was started from, without a separator at its end.
std::string ProgramFolder();

// Appends `bytes` to the file, made if need be; false when it cannot be opened or written.
bool AppendToFile(std::string_view path, std::string_view bytes);

}  // namespace native
