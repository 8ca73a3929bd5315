// What the tests share: a simulated machine, and files made for a test and removed after it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"
#include "platform.h"
#include "simdesktop.h"
#include "system.h"

namespace fixtures {

// A simulated desktop with the platform started on it, current for as long as it lives. The
// tests of the layer and of the program look into its model.
struct Machine {
    explicit Machine(layer::Machine machine = sim::SimMachine());
    sim::SimDesktop desktop;
    std::unique_ptr<layer::Platform> platform;
    layer::System& system;
};

// A machine on which `service` always fails.
layer::Machine Failing(layer::Service service);

// A folder of its own for a test's files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::string fifo(const std::string& name) const;
    std::string dir(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// 326 bytes whose 256 mask bytes all differ: the XOR mask holds 0..127, the AND mask 128..255.
std::vector<std::uint8_t> DistinctMaskFile(std::uint16_t hotX = 3, std::uint16_t hotY = 7);

}  // namespace fixtures
