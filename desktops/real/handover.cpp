/*
 * Settles who applies a file when another instance may already be running, speaking to it only
 * through the InstanceLink. HandOver makes the name full once, then each round tries to claim,
 * checks the name and the deadline, and sends. Taken, Refused and Silent end the loop, while
 * Ending and Gone wait for a change and start another round. Each NotApplied is returned after a
 * tell.
 */
#include "handover.h"

#include <utility>

#include "utf8_path.h"

namespace real {

namespace {

constexpr const char* kNotApplied = ", so it was not applied.";

}  // namespace

bool IsHandableName(std::string_view name) {
    // A name of exactly 98301 bytes (3 * 32767) passes; one byte more does not.
    if (name.empty() || name.size() > kLongestHandedName) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    return layer::PathOfUtf8(name).is_absolute();
}

// The running MOXEL is asked again while it may yet go (ending, or not reachable for a moment),
// and this process takes its place as soon as it is gone: the file is then applied all the same.
Handover HandOver(InstanceLink& link, std::string file, std::chrono::milliseconds wait) {
    std::string name = layer::FullPath(std::move(file));
    // One deadline for all rounds, so that repeated waits cannot add up beyond it.
    const auto deadline = InstanceLink::Clock::now() + wait;
    InstanceLink::Sent last = InstanceLink::Sent::Gone;
    for (;;) {
        // Claimed before the name and the deadline are checked: a name that could not be sent can
        // still be opened here, and a wait that used up the time gets one last claim.
        if (link.claim()) return {Handover::Outcome::RunAsInstance, std::move(name)};
        if (!IsHandableName(name)) {
            link.tell("The name of the file is too long to hand to the MOXEL that is already "
                      "running" + std::string(kNotApplied));
            return {Handover::Outcome::NotApplied, {}};
        }
        if (InstanceLink::Clock::now() >= deadline) break;
        last = link.send(name, deadline);
        switch (last) {
        case InstanceLink::Sent::Taken: return {Handover::Outcome::HandedOver, {}};
        case InstanceLink::Sent::Refused:
            link.tell("The MOXEL that is already running refused " + name + kNotApplied);
            return {Handover::Outcome::NotApplied, {}};
        case InstanceLink::Sent::Silent:
            link.tell("The MOXEL that is already running did not answer within " +
                      std::to_string(kHandoverWait.count()) + " seconds when handed " + name +
                      kNotApplied);
            return {Handover::Outcome::NotApplied, {}};
        case InstanceLink::Sent::Ending:
        // This break leaves only the switch; the loop then claims again.
        case InstanceLink::Sent::Gone: link.waitForChange(deadline); break;
        }
    }
    link.tell(std::string(last == InstanceLink::Sent::Ending
                              ? "The MOXEL that is already running was still ending after "
                              : "The MOXEL that is already running could not be reached within ") +
              std::to_string(kHandoverWait.count()) + " seconds when handed " + name + kNotApplied);
    return {Handover::Outcome::NotApplied, {}};
}

}  // namespace real
