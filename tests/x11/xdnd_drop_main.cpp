// xdnd-drop DISPLAY WINDOW FILE...: drops files on a window as a file manager does.
// WINDOW is decimal or 0x-hex. Each FILE is made absolute and sent as a file URI; an argument
// holding "://" is sent as it stands. Exit 0 on a finished drop, 1 when it failed, 2 on bad usage.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "xdnd_source.h"

namespace {

bool ParseWindow(std::string_view text, unsigned long& window) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), window, base);
    return ec == std::errc() && end == text.data() + text.size() && window != 0;
}

int Usage() {
    std::fputs("usage: xdnd-drop DISPLAY WINDOW FILE...\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    unsigned long window = 0;
    if (!ParseWindow(argv[2], window)) return Usage();
    std::vector<std::string> uris;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.find("://") != std::string::npos) {
            uris.push_back(arg);
            continue;
        }
        std::error_code ec;
        std::filesystem::path path = std::filesystem::absolute(arg, ec);
        if (ec || arg.empty()) return Usage();
        uris.push_back(xtest::FileUri(path.lexically_normal().string()));
    }
    std::string error;
    if (!xtest::DropUris(argv[1], window, uris, error)) {
        std::fprintf(stderr, "xdnd-drop: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
