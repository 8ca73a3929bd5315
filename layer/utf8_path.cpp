/*
 * Lets the layer handle paths as UTF-8 strings, leaving conversion and separators to the host.
 */
#include "utf8_path.h"

#include <system_error>

#include "host.h"

namespace layer {

std::filesystem::path PathOfUtf8(std::string_view utf8) { return host::PathOfUtf8(utf8); }

std::string Utf8OfPath(const std::filesystem::path& path) { return host::Utf8OfPath(path); }

std::size_t FileNameOffset(std::string_view path) {
    const std::size_t separator = path.find_last_of(host::PathSeparators());
    // With '/' as a separator, "dir/a.txt" gives 4; a path that ends in one gives its own length.
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::string FullPath(std::string path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(PathOfUtf8(path), error);
    // "." and ".." are resolved in the text alone, so the file need not exist. On an error the
    // path comes back unchanged.
    return error ? path : Utf8OfPath(full.lexically_normal());
}

}  // namespace layer
