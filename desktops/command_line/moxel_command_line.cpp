/*
 * Turns the command line into a Command and makes the texts for help, version and usage errors.
 * Parse reports a mistake through `problem` and the UsageError action, and the text functions only
 * return strings, so printing and exit codes are left to the caller.
 */
#include "moxel_command_line.h"

#include "moxel_version.h"

namespace moxelcli {

Command Parse(std::span<const std::string> args) {
    Command command;
    bool help = false, version = false, optionsEnded = false;
    for (const std::string& arg : args) {
        // A lone "-" is too short to be an option and counts as a file, as does everything after
        // "--".
        const bool option = !optionsEnded && arg.size() > 1 && arg.front() == '-';
        if (option && arg == "--") {
            optionsEnded = true;
        } else if (option && (arg == "--help" || arg == "-h")) {
            help = true;
        } else if (option && arg == "--version") {
            version = true;
        } else if (option) {
            command.problem = "unknown option " + arg;
            break;
        } else if (command.file) {
            command.problem = "one file only, not both " + *command.file + " and " + arg;
            break;
        } else {
            command.file = arg;
        }
    }
    // A problem outranks help, and help outranks version, whatever their order. Arguments after
    // the first problem are not read.
    if (!command.problem.empty()) {
        command.action = Command::Action::UsageError;
        command.file.reset();
    } else if (help) {
        command.action = Command::Action::Help;
    } else if (version) {
        command.action = Command::Action::Version;
    }
    return command;
}

// `about` is inserted as it stands, so it must bring its own final line break.
std::string HelpText(std::string_view about) {
    return "usage: moxel [--help | --version] [--] [FILE.cur]\n" + std::string(about) +
           "FILE.cur, when given, is applied as soon as the icon shows, as if it had been dropped\n"
           "on it (a relative name is taken from the current folder).\n"
           "\n"
           "  -h, --help   this text\n"
           "  --version    MOXEL's version\n"
           "  --           ends the options: what follows is the file, even if it starts with -\n";
}

std::string VersionText() { return std::string("moxel ") + kMoxelVersion + "\n"; }

std::string UsageErrorText(std::string_view problem) {
    return "moxel: " + std::string(problem) + "\nmoxel --help lists the options.\n";
}

}  // namespace moxelcli
