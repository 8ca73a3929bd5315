/*
 * Makes a uniquely named folder with a home and a runtime folder in it, and deletes the tree on
 * destruction. An empty path_ marks failure: ok() reads it, and the destructor then removes
 * nothing.
 */
#include "session_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace waylandtest {

namespace fs = std::filesystem;

SessionFolder::SessionFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the random letters into pattern itself, which is a real path only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    home_ = path_ + "/home";
    runtime_ = path_ + "/run";
    fs::create_directories(home_);
    fs::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
}

SessionFolder::~SessionFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> SessionFolder::environment() const {
    return {"HOME=" + home_, "XDG_RUNTIME_DIR=" + runtime_, "XDG_CONFIG_HOME=" + home_ + "/.config",
            "XDG_STATE_HOME=" + home_ + "/.local/state", "XDG_DATA_HOME=" + home_ + "/.local/share",
            "XDG_CACHE_HOME=" + home_ + "/.cache"};
}

}  // namespace waylandtest
