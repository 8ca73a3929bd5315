// What MOXEL asks of Windows about itself: its one instance a session, its environment, its
// folder, a file it appends to, and the console's requests to end.
#pragma once

#include <functional>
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

// A console's Ctrl-C, Ctrl-Break, closing, logoff or shutdown asks the program to end: the main
// thread is woken (WakeMainThread) and ConsoleEndAsked is true from then on. Where the console
// ends the process once the handler returns (closing, logoff, shutdown), the handler waits a
// moment for ArrowBackInPlace and otherwise calls `restoreNow` itself. Only a program that has a
// console hears these.
void WatchConsoleEnds(std::function<void()> restoreNow);
bool ConsoleEndAsked();
// Whether the user's arrow is in place (so that the console may end the process at once).
void ArrowBackInPlace(bool back);

}  // namespace native
