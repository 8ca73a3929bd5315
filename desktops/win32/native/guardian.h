// The guardian: a small process started with MOXEL that puts the user's cursors back when MOXEL
// ends without doing so itself (killed, crashed). It waits on MOXEL's process handle, and reads
// one event that MOXEL sets while an arrow of its own is in place. It is started through a
// go-between that ends at once, so that it is no child of MOXEL's and a tree kill of MOXEL spares
// it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace native {

// MOXEL's side.
class GuardianLink {
public:
    // Starts the program `guardianPath` (UTF-8) as the go-between, which starts the guardian
    // with MOXEL's process handle and the event, inherited, and ends; returns once it has. Null
    // when the guardian could not be started.
    static std::unique_ptr<GuardianLink> Start(std::string_view guardianPath);
    ~GuardianLink();
    GuardianLink(const GuardianLink&) = delete;
    GuardianLink& operator=(const GuardianLink&) = delete;

    // Never waits for the guardian: only the event changes.
    void arrowChanged();   // an arrow of ours is in place: restore if MOXEL dies
    void arrowOriginal();  // the user's arrow is back: nothing to do

private:
    explicit GuardianLink(void* changed) : changed_(changed) {}
    void* changed_;
};

// The go-between's option, before the two handle values.
inline constexpr char kGoBetweenOption[] = "--start";

// The go-between's side: starts this program again with the two handles, inherited, as the
// guardian; false when it cannot.
bool StartGuardianAlone(std::uintptr_t process, std::uintptr_t changed);

// The guardian's side, with the two handle values of its command line.
// Waits until the process has ended; false when the handle is none.
bool WaitForProcessEnd(std::uintptr_t process);
// Whether the event is set now.
bool EventIsSet(std::uintptr_t event);

}  // namespace native
