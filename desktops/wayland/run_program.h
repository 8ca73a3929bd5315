// A program of the session's (gsettings, dconf) run with an argument vector, never through a
// shell, bounded in time: one that hangs is killed and told as such.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace wayland {

struct ProgramResult {
    bool ran = false;       // it was started and ended by itself in time
    int status = -1;        // its exit status, when it ran
    std::string output;     // its standard output
    std::string problem;    // when it did not run, or ended with another status than 0: why, in words

    bool succeeded() const { return ran && status == 0; }
};

inline constexpr std::chrono::milliseconds kProgramTimeLimit{10000};

// argv[0] is looked up on PATH. Standard input is /dev/null; standard error is kept for `problem`.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         std::chrono::milliseconds limit = kProgramTimeLimit);

}  // namespace wayland
