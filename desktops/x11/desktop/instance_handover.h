// A file handed over between two MOXELs of one display, through their own windows:
// - the new MOXEL puts the name (UTF-8) in kHandoverProperty on an unmapped window of its own and
//   sends the instance selection's owner a ClientMessage kHandoverMessage naming that window;
// - the running MOXEL takes the property (reads and deletes it, at most kLongestHandedName
//   bytes), queues the name as a drop, and answers with a kHandoverMessage to the sender's window
//   naming its own and the answer (HandoverAnswer + 1);
// - the sender waits for the answer until its deadline, and notices the owner's window going
//   (DestroyNotify) and the selection changing hands (XFixes). Giving up, it takes its property
//   back: if it is still there the running MOXEL never read it, and surely applies nothing.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>

#include "handover.h"
#include "instance.h"

namespace x11 {

// The ClientMessage's type both ways, and the property on the sender's window.
inline constexpr const char* kHandoverMessage = "_MOXEL_HANDOVER";
inline constexpr const char* kHandoverProperty = "_MOXEL_HANDOVER_NAME";

// The sending side, on FLTK's display (open, XFIXES there), for a MOXEL that found the instance
// selection owned at its start.
class HandoverLink : public real::InstanceLink {
public:
    HandoverLink(Display* display, Instance& instance);
    ~HandoverLink();
    HandoverLink(const HandoverLink&) = delete;
    HandoverLink& operator=(const HandoverLink&) = delete;

    bool claim() override;
    Sent send(const std::string& name, Clock::time_point deadline) override;
    void waitForChange(Clock::time_point deadline) override;
    void tell(const std::string& text) override;

private:
    enum class Seen { Nothing, Answer, OwnerGone };
    // The next event of ours until `deadline`; with Answer, `answer` holds it.
    Seen next(Clock::time_point deadline, long& answer);
    // True when the property was still there, and so was never read.
    bool takeBack();

    Display* display_;
    Instance& instance_;
    Atom selection_, message_, property_;
    int fixesEvents_ = 0;
    Window window_ = None;
    Window owner_ = None;  // the window last sent to
};

// The receiving side, for the instance's window: `event` is a kHandoverMessage sent to it. The
// name is taken from the sender's window and given to `take`, whose answer goes back; nothing is
// answered when the sender took its name back first, or is gone.
void ReceiveHandover(Display* display, const XClientMessageEvent& event,
                     const std::function<real::HandoverAnswer(std::string)>& take);

}  // namespace x11
