#include "instance_link.h"

#include <algorithm>
#include <chrono>

#include "native/dialogs.h"
#include "native/instance_handover.h"
#include "native/process.h"
#include "win16.h"

namespace win32 {

namespace {

// A MOXEL that holds the session's mutex may not have its window yet: looked for again after this.
constexpr std::chrono::milliseconds kLookAgain{50};

std::chrono::milliseconds Left(real::InstanceLink::Clock::time_point deadline) {
    return std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                        real::InstanceLink::Clock::now());
}

}  // namespace

long HandoverCode(real::HandoverAnswer answer) { return static_cast<long>(answer) + 1; }

bool InstanceLink::claim() { return !native::AnotherInstanceRuns(instanceName_); }

InstanceLink::Sent InstanceLink::send(const std::string& name, Clock::time_point deadline) {
    const native::HandoverReply reply = native::SendHandedName(name, Left(deadline));
    process_ = reply.process;
    switch (reply.kind) {
    case native::HandoverReply::Kind::NoWindow: return Sent::Gone;
    case native::HandoverReply::Kind::NoAnswer: return Sent::Silent;
    case native::HandoverReply::Kind::Answered: break;
    }
    if (reply.answer == HandoverCode(real::HandoverAnswer::Taken)) return Sent::Taken;
    if (reply.answer == HandoverCode(real::HandoverAnswer::Ending)) return Sent::Ending;
    return Sent::Refused;
}

// Its process waited on while it ends; a window not there yet looked for again a moment later.
void InstanceLink::waitForChange(Clock::time_point deadline) {
    const std::chrono::milliseconds left = Left(deadline);
    if (left.count() <= 0) return;
    if (process_ != 0)
        native::WaitForProcessEnd(process_, left);
    else
        native::WaitForProcessEnd(0, std::min(left, kLookAgain));
}

void InstanceLink::tell(const std::string& text) {
    native::ShowMessageBox(nullptr, text, "WARNING", MB_ICONEXCLAMATION);
}

}  // namespace win32
