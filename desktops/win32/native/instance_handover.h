// A file handed over between two MOXELs of one Windows session: WM_COPYDATA to the running one's
// icon window, its data tagged as ours, the name in UTF-16 after the moment by which it must be
// taken (GetTickCount64). The running MOXEL answers with its LRESULT; a name it reads later than
// that moment it does not take, so that a sender that has given up can say it was not applied.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace native {

struct HandoverReply {
    enum class Kind { Answered, NoWindow, NoAnswer };
    Kind kind = Kind::NoWindow;
    long answer = 0;                // with Answered: the receiver's LRESULT
    unsigned long process = 0;      // the running MOXEL's process, when its window was found
};

// Sent to the window of the icon's class, if one is there, by this process; `takeWithin` is how
// long the receiver may take it, and the wait for its answer is a little longer.
HandoverReply SendHandedName(std::string_view utf8Name, std::chrono::milliseconds takeWithin);

// Until the process ends, or `within` has passed; at once when it has ended already. With no
// process (0), `within` is simply waited.
void WaitForProcessEnd(unsigned long process, std::chrono::milliseconds within);

// The name in a WM_COPYDATA's COPYDATASTRUCT (its lParam), when the data is a handover of ours,
// whole, not longer than a name can be, and not come too late; nothing otherwise.
std::optional<std::string> HandedName(const void* copyData);

}  // namespace native
