// The guardian: a small process started with MOXEL that puts the user's cursors back when MOXEL
// ends without doing so itself (killed, crashed). It waits on MOXEL's process handle, and reads
// one event that MOXEL sets while an arrow of its own is in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace native {

// MOXEL's side.
class GuardianLink {
public:
    // Starts the program `guardianPath` (UTF-8) with MOXEL's process handle and the event,
    // inherited. Null when it cannot be started.
    static std::unique_ptr<GuardianLink> Start(std::string_view guardianPath);
    ~GuardianLink();
    GuardianLink(const GuardianLink&) = delete;
    GuardianLink& operator=(const GuardianLink&) = delete;

    // Never waits for the guardian: only the event changes.
    void arrowChanged();   // an arrow of ours is in place: restore if MOXEL dies
    void arrowOriginal();  // the user's arrow is back: nothing to do

    unsigned long processId() const { return processId_; }

private:
    GuardianLink(void* changed, unsigned long processId)
        : changed_(changed), processId_(processId) {}
    void* changed_;
    unsigned long processId_;
};

// The guardian's side, with the two handle values of its command line.
// Waits until the process has ended; false when the handle is none.
bool WaitForProcessEnd(std::uintptr_t process);
// Whether the event is set now.
bool EventIsSet(std::uintptr_t event);

}  // namespace native
