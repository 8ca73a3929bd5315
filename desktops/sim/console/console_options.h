// moxel-sim's command line: the machine to simulate and where the user's actions come from.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "simdesktop.h"

namespace sim {

struct ConsoleOptions {
    layer::Machine machine = SimMachine();
    bool previousInstance = false;  // start as if another instance were running
    bool help = false;
    bool version = false;
    std::string scriptPath;         // empty: standard input
    // The copy that runs a second instance where there is no fork (see Console::runSecondInstance):
    // the actions read so far, to repeat unseen before the second instance starts.
    std::string replayPath;
};

// Nothing, with `error` saying why, for a command line the console does not take.
std::optional<ConsoleOptions> ParseConsoleOptions(std::span<const std::string> args,
                                                  std::string& error);

extern const char kConsoleUsage[];

// The option by which moxel-sim starts the copy of itself that runs a second instance.
inline constexpr const char* kReplayOption = "--second-instance-after";

}  // namespace sim
