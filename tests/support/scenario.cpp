/*
 * Runs the program on a simulated machine and reads the result back from that machine.
 * Constructing a scenario starts the machine and resets the program's data, then() queues actions
 * on its desktop, and run() starts an instance through the platform. Actions have to be queued
 * before run(), and the queries give the state as it is when they are called.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include "program_data.h"

namespace program {

HWND TheWindow(const layer::System& system) {
    std::vector<HWND> all = system.windows();
    if (all.size() != 1) {
        ADD_FAILURE() << "expected the program's one window, found " << all.size();
        return 0;
    }
    return all.front();
}

std::vector<std::string> MenuLines(const layer::System& system, HWND hwnd) {
    std::vector<std::string> out;
    if (const layer::Menu* menu = system.systemMenuOf(hwnd))
        for (const layer::MenuItem& item : menu->items) out.push_back(sim::MenuLine(item));
    return out;
}

namespace {
std::vector<BYTE> ArrowOf(const fixtures::Machine& machine) {
    auto shape = machine.system.arrowShape();
    return {shape.begin(), shape.end()};
}
}  // namespace

// Members initialise in declaration order, so the machine is already started when initialArrow
// copies its arrow.
Scenario::Scenario(layer::Machine config)
    : machine(std::move(config)), initialArrow(ArrowOf(machine)) {
    LoadFreshInstance();
}

// The window is looked up when the action fires, not here, because the program need not have one
// yet.
void Scenario::then(Action action) {
    machine.desktop.addUserAction(
        [action = std::move(action)](layer::User&) { action(layer::Sys(), TheWindow(layer::Sys())); });
}

int Scenario::run(bool pretendPrevious) { return machine.platform->runInstance(pretendPrevious); }

std::vector<BYTE> Scenario::arrow() const { return ArrowOf(machine); }

std::optional<cursorart::Art> Scenario::arrowArt() const {
    return cursorart::FromShape(machine.system.arrowShape());
}

std::vector<std::string> Scenario::linesSince(std::size_t mark) const {
    std::vector<std::string> out;
    for (std::size_t i = mark; i < events().size(); ++i) out.push_back(events()[i].line);
    return out;
}

std::string Scenario::cursorFile(const std::string& name, const cursorart::Art& art) const {
    return dir.file(name, cursorart::ToCurFile(art));
}

}  // namespace program
