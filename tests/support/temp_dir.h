// A folder of its own for a test's files, removed with everything in it after the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Each makes the thing named inside the folder and gives its path; names and paths are UTF-8,
    // as MOXEL's are.
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string fifo(const std::string& name) const;
    std::string dir(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// The process's current folder is `folder` while this lives, then what it was.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path before_;
};

}  // namespace fixtures
