#include "uri_list.h"

#include <algorithm>
#include <optional>

namespace x11 {

// A drop of thousands of files is read whole, every name decoded for the program to choose from:
// each line is gone through once, and what lies between escapes is copied a run at a time.

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Nothing when an escape is broken or would put a NUL into the path.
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

// Schemes and host names are ASCII, compared as such whatever the locale.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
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
    const auto end = std::find_if(rest.begin(), rest.end(), [](char c) { return c == '?' || c == '#'; });
    return PercentDecoded(rest.substr(0, static_cast<std::size_t>(end - rest.begin())));
}

bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The file a line of the list names, if it names one. No URI holds a raw control byte (RFC 3986
// escapes them all): a line that does is not one, and a NUL in it would cut the name short
// wherever the program reads it.
std::optional<std::string> FileOfLine(std::string_view line, bool holdsControlByte,
                                      std::string_view thisHost) {
    if (line.empty() || line.front() == '#' || holdsControlByte) return std::nullopt;
    if (line.front() == '/') return std::string(line);
    return LocalFile(line, thisHost);
}

}  // namespace

std::vector<std::string> FilesOfUriList(std::string_view list, std::string_view thisHost) {
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1);
    while (!list.empty()) {
        // A line ends at its first CR or LF, which are control bytes themselves: one pass finds
        // both its end and whether another control byte stands in it.
        std::size_t end = 0;
        bool control = false;
        for (; end < list.size(); ++end) {
            if (!IsControlByte(list[end])) continue;
            if (list[end] == '\r' || list[end] == '\n') break;
            control = true;
        }
        if (auto file = FileOfLine(list.substr(0, end), control, thisHost))
            files.push_back(std::move(*file));
        list.remove_prefix(end == list.size() ? end : end + 1);
    }
    return files;
}

}  // namespace x11
