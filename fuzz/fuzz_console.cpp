// Any bytes as what moxel-sim reads: its lines split into words, numbers read from words, and
// (split at NUL bytes) its command line. Words split again the same once quoted; a number reads
// back as itself; options that are taken make a machine the platform starts on.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console_options.h"
#include "console_words.h"
#include "fuzz_check.h"
#include "machine.h"

namespace {

void Line(std::string_view line) {
    std::string error;
    auto words = sim::SplitWords(line, error);
    if (!words) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    std::string quoted;
    for (const std::string& word : *words) {
        FUZZ_CHECK(word.find('"') == std::string::npos);
        quoted += "\"" + word + "\" ";
    }
    auto again = sim::SplitWords(quoted, error);
    FUZZ_CHECK(again && *again == *words);
    for (const std::string& word : *words) {
        if (auto number = sim::ParseNumber(word)) {
            FUZZ_CHECK(sim::ParseNumber(std::to_string(*number)) == number);
            std::ostringstream hex;
            hex << "0x" << std::hex << *number;
            FUZZ_CHECK(sim::ParseNumber(hex.str()) == number);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        Line(input.substr(start, end - start));
        start = end + 1;
    }

    std::vector<std::string> args;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        args.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::string error;
    auto options = sim::ParseConsoleOptions(args, error);
    if (options)
        FUZZ_CHECK(layer::MachineProblem(options->machine).empty());
    else
        FUZZ_CHECK(!error.empty());
    return 0;
}
