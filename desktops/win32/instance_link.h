// The Windows side of a handover (real::HandOver): WM_COPYDATA to the running MOXEL's icon window
// (native/instance_handover.h), the session's MOXEL known by its mutex.
#pragma once

#include <string>

#include "handover.h"

namespace win32 {

// The code a handover's answer goes back as, in WM_COPYDATA's result: 0 is what a window that
// knows nothing of it returns.
long HandoverCode(real::HandoverAnswer answer);

class InstanceLink : public real::InstanceLink {
public:
    // `instanceName` names the session's mutex (native::AnotherInstanceRuns).
    explicit InstanceLink(std::string instanceName) : instanceName_(std::move(instanceName)) {}

    bool claim() override;
    Sent send(const std::string& name, Clock::time_point deadline) override;
    void waitForChange(Clock::time_point deadline) override;
    void tell(const std::string& text) override;

private:
    std::string instanceName_;
    unsigned long process_ = 0;  // the running MOXEL's, as last found
};

}  // namespace win32
