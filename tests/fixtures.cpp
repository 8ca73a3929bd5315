/*
 * Builds the surroundings a test runs in: a platform started on a simulated desktop, a temporary
 * folder, and a cursor file with recognisable bytes. Setup that fails throws, so a test does not
 * go on without its platform, folder or fifo. The folder's files last as long as their TempDir,
 * whose destructor deletes the whole tree.
 */
#include "fixtures.h"

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fixtures {

namespace {
std::unique_ptr<layer::Platform> Started(layer::Machine machine, sim::SimDesktop& desktop) {
    std::string problem;
    auto platform = layer::Platform::Start(std::move(machine), desktop, problem);
    if (!platform) throw std::runtime_error("the simulated machine does not start: " + problem);
    return platform;
}
}  // namespace

// Members are initialised in the order they are declared: the desktop must exist before the
// platform starts on it, and layer::Sys() is asked only after that.
Machine::Machine(layer::Machine machine)
    : platform(Started(std::move(machine), desktop)), system(layer::Sys()) {}

layer::Machine Failing(layer::Service service) {
    layer::Machine config = sim::SimMachine();
    config.failing = {service};
    return config;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moxel-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code form reports failures here instead of throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    auto p = path_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

std::string TempDir::fifo(const std::string& name) const {
    auto p = path_ / name;
    if (::mkfifo(p.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return p.string();
}

std::string TempDir::dir(const std::string& name) const {
    auto p = path_ / name;
    std::filesystem::create_directory(p);
    return p.string();
}

std::vector<std::uint8_t> DistinctMaskFile(std::uint16_t hotX, std::uint16_t hotY) {
    // The 256 mask bytes start at 70 and fill the file to its end; other bytes stay 0xEE except
    // the hot spot, stored low byte first.
    std::vector<std::uint8_t> file(326, 0xEE);
    file[10] = static_cast<std::uint8_t>(hotX & 0xFF);
    file[11] = static_cast<std::uint8_t>(hotX >> 8);
    file[12] = static_cast<std::uint8_t>(hotY & 0xFF);
    file[13] = static_cast<std::uint8_t>(hotY >> 8);
    for (int k = 0; k < 256; ++k) file[70 + k] = static_cast<std::uint8_t>(k);
    return file;
}

}  // namespace fixtures
