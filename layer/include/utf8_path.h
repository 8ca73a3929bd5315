// Paths are UTF-8 strings inside MOXEL; std::filesystem reads a plain string on Windows in the
// ANSI code page instead, so names with letters beyond ASCII are converted here, both ways.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace layer {

inline std::filesystem::path PathOfUtf8(std::string_view utf8) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

inline std::string Utf8OfPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.string();
#endif
}

// Where a path's file name begins: after its last separator, which on Windows is "\" or "/"
// (on POSIX "\" is a character of names like any other).
inline std::size_t FileNameOffset(std::string_view path) {
#ifdef _WIN32
    const std::size_t separator = path.find_last_of("\\/");
#else
    const std::size_t separator = path.find_last_of('/');
#endif
    return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace layer
