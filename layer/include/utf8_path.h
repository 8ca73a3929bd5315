// Paths are UTF-8 strings inside MOXEL. Made into std::filesystem's paths and back here, as the
// host needs (on Windows a plain string would be read in the ANSI code page), and made full here,
// the one place that does.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace layer {

std::filesystem::path PathOfUtf8(std::string_view utf8);
std::string Utf8OfPath(const std::filesystem::path& path);

// Where a path's file name begins: after its last separator, which on Windows is "\" or "/"
// (on POSIX "\" is a character of names like any other).
std::size_t FileNameOffset(std::string_view path);

// The full path of `path` as a file manager or the Open dialog hands one over: taken from the
// current directory as it is now, with no "." or ".." left in it. A path no full path can be made
// of comes back as it was given.
std::string FullPath(std::string path);

}  // namespace layer
