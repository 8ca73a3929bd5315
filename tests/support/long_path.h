// Files at paths as long as a platform names, made in nested folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

// A file of `bytes` whose whole path is `length` bytes, in folders made under `root`; empty
// where the platform cannot make a path so long.
std::string FileAtPathOf(const std::filesystem::path& root, std::size_t length,
                         const std::vector<std::uint8_t>& bytes);

}  // namespace fixtures
