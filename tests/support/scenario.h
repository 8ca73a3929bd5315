// The whole program run on a simulated machine: a fresh instance, the user's actions queued
// against its one window, and what the desktop then saw.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cursors.h"
#include "test_machine.h"
#include "temp_dir.h"

namespace program {

// The program's one window; a failure, and 0, when there is not exactly one.
HWND TheWindow(const layer::System& system);

// The window's system menu, one console line an item.
std::vector<std::string> MenuLines(const layer::System& system, HWND hwnd);

class Scenario {
public:
    using Action = std::function<void(layer::System&, HWND)>;

    // A machine of its own, and the program's data as a newly loaded instance has it.
    explicit Scenario(layer::Machine config = sim::SimMachine());
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // The user's next action, given the program's window.
    void then(Action action);
    int run(bool pretendPrevious = false);

    std::vector<BYTE> arrow() const;
    std::optional<cursorart::Art> arrowArt() const;
    const std::vector<sim::Event>& events() const { return machine.desktop.events(); }
    std::vector<std::string> lines(sim::EventKind kind) const { return machine.desktop.lines(kind); }
    std::vector<std::string> boxes() const { return lines(sim::EventKind::MessageBox); }
    // The lines of the events from the `mark`-th on.
    std::vector<std::string> linesSince(std::size_t mark) const;

    // A real cursor file of the art, in the scenario's folder.
    std::string cursorFile(const std::string& name, const cursorart::Art& art) const;

    fixtures::Machine machine;
    fixtures::TempDir dir;
    const std::vector<BYTE> initialArrow;
};

}  // namespace program
