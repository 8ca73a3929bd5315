/*
 * Gives a test a folder on disk of its own and, separately, a temporary change of the process's
 * current folder. Both work by scope: the constructor makes the change and the destructor undoes
 * it. The file, fifo and dir helpers build on the path the constructor stored and return full
 * paths that can go straight to a program.
 */
#include "temp_dir.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "utf8_path.h"

namespace fixtures {

#ifdef _WIN32
// A new folder of a random name: Windows has no mkdtemp.
TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto p = std::filesystem::temp_directory_path() / ("moxel-test-" + std::to_string(random()));
        std::error_code ec;
        // This gives false when the folder already exists, so a name in use leads to another draw
        // instead of a shared folder.
        if (std::filesystem::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}
#else
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moxel-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the pattern becomes the real path and is stored only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}
#endif

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    auto p = path_ / layer::PathOfUtf8(name);
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before the path is returned.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return layer::Utf8OfPath(p);
}

std::string TempDir::fifo(const std::string& name) const {
    auto p = path_ / name;
#ifdef _WIN32
    throw std::runtime_error("Windows has no FIFO for " + p.string());
#else
    if (::mkfifo(p.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return p.string();
#endif
}

std::string TempDir::dir(const std::string& name) const {
    auto p = path_ / name;
    std::filesystem::create_directory(p);
    return p.string();
}

InFolder::InFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

InFolder::~InFolder() {
    std::error_code ignored;  // a folder gone meanwhile leaves us where we are
    std::filesystem::current_path(before_, ignored);
}

}  // namespace fixtures
