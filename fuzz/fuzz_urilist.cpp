// Any bytes as the text/uri-list of a drop: the first line is taken as this host's name, the rest
// as the list. Every file found is a local path, one at most a line, and holds no NUL, which would
// cut the name the program sees short: a line holding a raw control byte is left out, and no
// escape puts a NUL in.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view host = input.substr(0, std::min(newline, input.size()));
    const std::string_view list = newline == std::string_view::npos ? "" : input.substr(newline + 1);

    const auto files = x11::FilesOfUriList(list, host);
    const auto lines = static_cast<std::size_t>(std::count_if(list.begin(), list.end(),
                                                              [](char c) { return c == '\r' || c == '\n'; })) + 1;
    FUZZ_CHECK(files.size() <= lines);
    for (const auto& file : files) {
        FUZZ_CHECK(!file.empty() && file.front() == '/');
        FUZZ_CHECK(file.find('\0') == std::string::npos);
    }
    // A list of plain paths, one a line, comes back as it was. A path holding a control byte (an
    // escape may give one) stands in no plain line: such a line is left out.
    auto plainLine = [](const std::string& file) {
        return std::none_of(file.begin(), file.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
    };
    std::string plain;
    for (const auto& file : files)
        if (plainLine(file)) plain += file + "\r\n";
    const auto again = x11::FilesOfUriList(plain, host);
    std::size_t kept = 0;
    for (const auto& file : files)
        if (plainLine(file)) {
            FUZZ_CHECK(kept < again.size() && again[kept] == file);
            ++kept;
        }
    FUZZ_CHECK(kept == again.size());
    return 0;
}
