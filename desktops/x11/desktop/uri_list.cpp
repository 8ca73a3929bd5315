#include "uri_list.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace x11 {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Nothing when an escape is broken or would put a NUL into the path. What lies between escapes
// is copied a run at a time: a drop of thousands of files is decoded whole.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t escape = text.find('%'); escape != std::string_view::npos;
         escape = text.find('%')) {
        out.append(text.substr(0, escape));
        if (escape + 2 >= text.size()) return std::nullopt;
        const int hi = HexValue(text[escape + 1]), lo = HexValue(text[escape + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        text.remove_prefix(escape + 3);
    }
    out.append(text);
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// file:///path, file://localhost/path and file://THISHOST/path name local files; a file on
// another host does not.
std::optional<std::string> LocalFile(std::string_view uri, std::string_view thisHost) {
    constexpr std::string_view kScheme = "file:";
    if (!StartsWithNoCase(uri, kScheme)) return std::nullopt;
    std::string_view rest = uri.substr(kScheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !SameNoCase(host, "localhost") && !SameNoCase(host, thisHost))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    std::size_t end = rest.find_first_of("?#");
    return PercentDecoded(rest.substr(0, end));
}

// No URI holds a raw control byte (RFC 3986 escapes them all); a line that does is not one, and a
// NUL in it would cut the name short wherever the program reads it.
bool HoldsControlByte(std::string_view line) {
    return std::ranges::any_of(line, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The file a line of the list names, if it names one.
std::optional<std::string> FileOfLine(std::string_view line, std::string_view thisHost) {
    if (line.empty() || line.front() == '#' || HoldsControlByte(line)) return std::nullopt;
    if (line.front() == '/') return std::string(line);
    return LocalFile(line, thisHost);
}

}  // namespace

std::vector<std::string> FilesOfUriList(std::string_view list, std::string_view thisHost) {
    std::vector<std::string> files;
    while (!list.empty()) {
        std::size_t end = list.find_first_of("\r\n");
        std::string_view line = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (auto file = FileOfLine(line, thisHost)) files.push_back(std::move(*file));
    }
    return files;
}

}  // namespace x11
