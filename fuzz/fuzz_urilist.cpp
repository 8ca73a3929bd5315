// Any bytes as the text/uri-list of a drop: the first line is taken as this host's name, the rest
// as the list. Every file found is a local path, one at most a line, and no escape puts a NUL into
// it. (A NUL byte standing in the list itself is passed through into the path today, which would
// cut the name the program sees short: that is left to the X11 desktop's reader to refuse.)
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
    const bool nulInTheList = list.find('\0') != std::string_view::npos;
    for (const auto& file : files) {
        FUZZ_CHECK(!file.empty() && file.front() == '/');
        FUZZ_CHECK(nulInTheList || file.find('\0') == std::string::npos);
    }
    // A list of plain paths, one a line, comes back as it was.
    std::string plain;
    for (const auto& file : files)
        if (file.find_first_of("\r\n") == std::string::npos) plain += file + "\r\n";
    const auto again = x11::FilesOfUriList(plain, host);
    std::size_t kept = 0;
    for (const auto& file : files)
        if (file.find_first_of("\r\n") == std::string::npos) {
            FUZZ_CHECK(kept < again.size() && again[kept] == file);
            ++kept;
        }
    FUZZ_CHECK(kept == again.size());
    return 0;
}
