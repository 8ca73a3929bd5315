/*
 * Turns the command line into a ConsoleOptions in one pass from left to right. Plain flags are
 * handled in the loop itself, while options with a value go through a table that pairs a name with
 * a parser and the wording of its errors. The parsers all write into the same layer::Machine,
 * which starts as SimMachine() made it, so a later --heap, --winver or --arrow replaces an earlier
 * one. The first argument that does not fit ends the pass with a message and no options.
 */
#include "console_options.h"

#include <map>

#include "console_words.h"
#include "simarrow.h"

namespace sim {

const char kConsoleUsage[] =
    "usage: moxel-sim [OPTIONS] [SCRIPT]\n"
    "Runs MOXEL on a simulated Windows 3.x desktop. Actions come one a line from SCRIPT, or\n"
    "else from standard input; what the user would see is printed one event a line.\n"
    "\n"
    "options:\n"
    "  --winver 3.0|3.10|3.11   the Windows version reported (default 3.10)\n"
    "  --heap BYTES             the program's local heap (default 65536)\n"
    "  --arrow WxH              the system arrow's size (default 32x32)\n"
    "  --fail SERVICE           make a service fail: registerclass, createwindow,\n"
    "                           setwindowpos, loadcursor, globallock, localalloc,\n"
    "                           globalalloc (repeatable)\n"
    "  --previous-instance      start as if another instance were running\n"
    "  --help                   this text\n"
    "  --version                moxel-sim's version\n"
    "\n"
    "actions:\n"
    "  menu                     list the icon's system menu\n"
    "  pick NAME|ID             choose a menu item by its text without the & (File,\n"
    "                           TopWindow, About..., Close, Restore, ...) or by its number\n"
    "  open                     double-click the icon\n"
    "  drop PATH...             drop files on the icon (a path with spaces in double quotes)\n"
    "  arrow                    draw the arrow in the cursor text art\n"
    "  arrow hex                the arrow's shape data in hex\n"
    "  run                      start a second instance of the program\n"
    "  quit                     choose Close and end\n"
    "When the Open dialog is shown, the next line answers it:\n"
    "  choose PATH | cancel | fail CODE\n"
    "Blank lines and lines starting with # are skipped.\n";

namespace {

bool ParseVersion(const std::string& text, layer::Machine& machine) {
    using layer::VersionWord;
    // The whole text has to match, so "3.1" is refused: Windows 3.10 has the minor number 10, not
    // 1.
    static const std::map<std::string, DWORD> kVersions = {
        {"3.0", VersionWord(3, 0)}, {"3.10", VersionWord(3, 10)}, {"3.11", VersionWord(3, 11)}};
    auto it = kVersions.find(text);
    if (it == kVersions.end()) return false;
    machine.version = it->second;
    return true;
}

bool ParseHeap(const std::string& text, layer::Machine& machine) {
    // The number is unsigned, so only the upper bound needs a test, and 0 is accepted.
    auto bytes = ParseNumber(text);
    if (!bytes || *bytes > layer::kLargestLocalHeap) return false;
    machine.localHeapBytes = static_cast<DWORD>(*bytes);
    return true;
}

bool ParseArrowSize(const std::string& text, layer::Machine& machine) {
    // The split is at the first x: "48x32" gives 48 and 32. A width in hex therefore cannot be
    // given, since "0x20x32" splits after the 0 and fails the range test; a height in hex can, as
    // in "32x0x20".
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto width = ParseNumber(std::string_view(text).substr(0, x));
    auto height = ParseNumber(std::string_view(text).substr(x + 1));
    // The tests for a missing number come first because the comparisons after them read the
    // values. The range also keeps the casts to int below exact.
    if (!width || !height || *width < 1 || *width > 256 || *height < 1 || *height > 256)
        return false;
    machine.arrowShape = DrawArrow(static_cast<int>(*width), static_cast<int>(*height), 1, 1);
    return true;
}

bool ParseService(const std::string& text, layer::Machine& machine) {
    using layer::Service;
    static const std::map<std::string, Service> kServices = {
        {"registerclass", Service::RegisterClass}, {"createwindow", Service::CreateWindow},
        {"setwindowpos", Service::SetWindowPos},   {"loadcursor", Service::LoadCursor},
        {"globallock", Service::GlobalLock},       {"localalloc", Service::LocalAlloc},
        {"globalalloc", Service::GlobalAlloc}};
    auto it = kServices.find(text);
    if (it == kServices.end()) return false;
    // Adds to what earlier --fail options named, where the other parsers assign.
    machine.failing.insert(it->second);
    return true;
}

// A parser returns false for text it refuses and then leaves the machine as it was.
struct ValueOption {
    const char* name;
    bool (*parse)(const std::string&, layer::Machine&);
    // Worded to read well after both "needs a value: " and "takes ".
    const char* expected;
};

// A new option with a value needs a parser and a row here. The limits in these texts and in
// kConsoleUsage are written by hand, so they must be changed along with the parsers.
const ValueOption kValueOptions[] = {
    {"--winver", ParseVersion, "3.0, 3.10 or 3.11"},
    {"--heap", ParseHeap, "a number of bytes from 0 to 65536"},
    {"--arrow", ParseArrowSize, "WIDTHxHEIGHT, each from 1 to 256"},
    {"--fail", ParseService,
     "registerclass, createwindow, setwindowpos, loadcursor, globallock, localalloc or "
     "globalalloc"},
};

}  // namespace

// Help and version do not end the pass, so a wrong argument after --help is still an error.
// `error` is written only when nothing is returned.
std::optional<ConsoleOptions> ParseConsoleOptions(std::span<const std::string> args,
                                                  std::string& error) {
    ConsoleOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--previous-instance") {
            options.previousInstance = true;
            continue;
        }
        if (arg == kReplayOption) {
            if (i + 1 == args.size()) {
                error = std::string(kReplayOption) + " needs the file of the actions to repeat";
                return std::nullopt;
            }
            // The next word is taken whatever it looks like, and if the option comes twice the
            // last file stands. There is no form with "=" for this option.
            options.replayPath = args[++i];
            continue;
        }
        const ValueOption* option = nullptr;
        std::string value;
        for (const ValueOption& candidate : kValueOptions) {
            std::string name = candidate.name;
            // The next argument is the value even when it looks like an option: "--heap --help"
            // hands "--help" to ParseHeap, which refuses it.
            if (arg == name && i + 1 < args.size()) {
                option = &candidate;
                value = args[++i];
            } else if (arg.starts_with(name + "=")) {
                // The "=" is part of the comparison, so a longer name with the same beginning does
                // not match. For "--heap=4096" the name has 6 characters and the value starts at
                // 7.
                option = &candidate;
                value = arg.substr(name.size() + 1);
            } else if (arg == name) {
                // Reached only when the name is the last argument, as the first branch takes the
                // other cases.
                error = name + " needs a value: " + candidate.expected;
                return std::nullopt;
            }
            if (option != nullptr) break;
        }
        if (option != nullptr) {
            if (!option->parse(value, options.machine)) {
                error = std::string(option->name) + " takes " + option->expected + ", not \"" +
                        value + "\"";
                return std::nullopt;
            }
            continue;
        }
        // A lone "-" is not an option here and goes on to be the script's path.
        if (arg.starts_with("-") && arg != "-") {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (!options.scriptPath.empty()) {
            error = "one script only, not both " + options.scriptPath + " and " + arg;
            return std::nullopt;
        }
        options.scriptPath = arg;
    }
    return options;
}

}  // namespace sim
