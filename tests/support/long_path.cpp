/*
 * Pads a path with nested folders and a file name to exactly the length asked, then writes the
 * file; a path that cannot be made gives an empty string.
 */
#include "long_path.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fixtures {

std::string FileAtPathOf(const std::filesystem::path& root, std::size_t length,
                         const std::vector<std::uint8_t>& bytes) {
    std::string path = root.generic_string();
    if (path.size() + 64 > length) return {};
    std::error_code ec;
    // Folders of up to 200 letters, leaving enough for the file's own name.
    while (length - path.size() > 256) {
        path += "/" + std::string(std::min<std::size_t>(200, length - path.size() - 60), 'd');
        if (!std::filesystem::create_directory(path, ec) || ec) return {};
    }
    // With 98 bytes left, the slash, 93 letters and the extension fill them exactly; 256 left
    // makes a 255-byte name.
    path += "/" + std::string(length - path.size() - 5, 'n') + ".cur";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return std::filesystem::file_size(path, ec) == bytes.size() && !ec ? path : std::string();
}

}  // namespace fixtures
