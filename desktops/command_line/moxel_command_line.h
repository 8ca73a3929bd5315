// moxel's command line, as every desktop's moxel takes it:
//   moxel [--help | --version] [--] [FILE.cur]
// and what it prints for each. Plain strings in and out: each desktop writes them where its
// user sees them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace moxelcli {

struct Command {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::optional<std::string> file;  // with Run: the file to start with, as given
    std::string problem;              // with UsageError: what is wrong, "unknown option -x"
};

// The arguments after the program's name. A usage error wins over --help and --version, and
// --help over --version; "--" ends the options, so that a file may be named "-x".
Command Parse(std::span<const std::string> args);

// The exit status of a usage error.
inline constexpr int kUsageStatus = 2;

// --help's text: the usage line, then `about` (what moxel does on this desktop, whole lines),
// then the options.
std::string HelpText(std::string_view about);
// --version's line, "moxel 1.10\n".
std::string VersionText();
// A usage error's two lines, for standard error.
std::string UsageErrorText(std::string_view problem);

}  // namespace moxelcli
