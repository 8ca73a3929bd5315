#include "second_instance.h"

#include <process.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "console_options.h"

namespace sim {

namespace {

// One argument as the C library of the started program splits its command line back: quoted,
// a quote escaped, and backslashes doubled only where a quote follows them.
std::string CommandLineWord(const std::string& arg) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

std::filesystem::path ActionsFile() {
    static std::atomic<unsigned> count{0};
    return std::filesystem::temp_directory_path() /
           ("moxel-sim-" + std::to_string(::_getpid()) + "-" + std::to_string(++count) + ".actions");
}

int RunSecondInstanceInACopy(const std::vector<std::string>& args,
                             const std::vector<std::string>& actions) {
    const char* self = _pgmptr;  // this program's own full path
    if (self == nullptr) return -1;

    const std::filesystem::path file = ActionsFile();
    {
        std::ofstream out(file, std::ios::binary);
        for (const std::string& action : actions) out << action << '\n';
        if (!out.flush()) return -1;
    }
    std::vector<std::string> words = {CommandLineWord(self)};
    for (const std::string& arg : args) words.push_back(CommandLineWord(arg));
    words.push_back(CommandLineWord(kReplayOption));
    words.push_back(CommandLineWord(file.string()));
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);

    std::cout.flush();
    std::fflush(nullptr);  // what is shown so far comes before what the copy shows
    const intptr_t code = ::_spawnv(_P_WAIT, self, argv.data());
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return code < 0 ? -1 : static_cast<int>(code & 0xFF);
}

}  // namespace

Console::ApartRunner SecondInstanceRunner(std::vector<std::string> args) {
    return [args = std::move(args)](const std::vector<std::string>& actions) {
        return RunSecondInstanceInACopy(args, actions);
    };
}

}  // namespace sim
