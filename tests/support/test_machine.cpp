/*
 * Starts the platform on a simulated desktop, and builds the configurations it can start from. The
 * builders take sim::SimMachine() as their base and change a field or two of it. A configuration
 * does nothing until it is given to fixtures::Machine, whose constructor starts it and throws when
 * it does not start.
 */
#include "test_machine.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "simarrow.h"

namespace fixtures {

namespace {
std::unique_ptr<layer::Platform> Started(layer::Machine machine, sim::SimDesktop& desktop) {
    std::string problem;
    auto platform = layer::Platform::Start(std::move(machine), desktop, problem);
    if (!platform) throw std::runtime_error("the simulated machine does not start: " + problem);
    return platform;
}
}  // namespace

// Members are initialised in the header's order: `desktop` must exist before Started binds a
// platform to it, and layer::Sys() is asked after that start.
Machine::Machine(layer::Machine machine)
    : platform(Started(std::move(machine), desktop)), system(layer::Sys()) {}

layer::Machine Failing(layer::Service service) {
    layer::Machine config = sim::SimMachine();
    config.failing = {service};
    return config;
}

layer::Machine OnWindows(int major, int minor) {
    layer::Machine config = sim::SimMachine();
    config.version = layer::VersionWord(major, minor);
    return config;
}

layer::Machine OnWindowsFailing(int major, int minor, layer::Service service) {
    layer::Machine config = OnWindows(major, minor);
    config.failing = {service};
    return config;
}

layer::Machine WithHeap(DWORD bytes) {
    layer::Machine config = sim::SimMachine();
    config.localHeapBytes = bytes;
    return config;
}

layer::Machine WithArrow(int width, int height, BYTE planes, BYTE bitsPixel) {
    layer::Machine config = sim::SimMachine();
    config.arrowShape = sim::DrawArrow(width, height, planes, bitsPixel);
    return config;
}

}  // namespace fixtures
