// A simulated machine for a test, and the machines that differ from the plain one in one thing.
#pragma once

#include <memory>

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

// Windows `major`.`minor`, and the same with `service` failing.
layer::Machine OnWindows(int major, int minor);
layer::Machine OnWindowsFailing(int major, int minor, layer::Service service);

// A local heap of `bytes`.
layer::Machine WithHeap(DWORD bytes);

// Our arrow drawn on a `width` x `height` canvas, its header saying `planes` and `bitsPixel`.
layer::Machine WithArrow(int width, int height, BYTE planes = 1, BYTE bitsPixel = 1);

}  // namespace fixtures
