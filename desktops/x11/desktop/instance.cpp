#include "instance.h"

#include <utility>

#include <FL/Fl.H>
#include <X11/Xatom.h>

#include "instance_handover.h"
#include "instance_selection.h"
#include "xerror_trap.h"

namespace x11 {

Instance::Instance(Display* display)
    : display_(display), selection_(InstanceSelection(display)),
      handover_(XInternAtom(display, kHandoverMessage, False)) {
    claim();
}

bool Instance::claim() {
    if (claimed_) return true;
    claimed_ = take(false);
    if (claimed_) Fl::add_system_handler(OnEvent, this);
    return claimed_;
}

Instance::~Instance() {
    if (claimed_) Fl::remove_system_handler(OnEvent);
}

void Instance::follow(std::function<void()> lost, std::function<void(Window)> moved) {
    onLost_ = std::move(lost);
    onMoved_ = std::move(moved);
}

void Instance::takeHandovers(std::function<real::HandoverAnswer(std::string)> take) {
    onHandover_ = std::move(take);
}

// Unmapped, and saying it is a MOXEL's; told when another client destroys it.
void Instance::makeWindow() {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    const unsigned long id = window_;
    XChangeProperty(display_, window_, XInternAtom(display_, kInstanceProperty, False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
    XSelectInput(display_, window_, StructureNotifyMask);
}

// Looking and taking in one step, under a grab of the server, so that two MOXELs started together
// do not both take it and no one takes it in between. At the start, taken only when no one owns
// it; later, also from a client that is no MOXEL. True when it is ours.
bool Instance::take(bool fromStrangers) {
    XGrabServer(display_);
    const Window holder = XGetSelectionOwner(display_, selection_);
    const bool ours = holder != None && holder == window_;
    const bool available =
        holder == None || (fromStrangers && !ours && !IsMoxelWindow(display_, holder));
    if (available) {
        if (window_ == None) makeWindow();
        XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    }
    XUngrabServer(display_);
    XSync(display_, False);
    return ours || available;
}

int Instance::OnEvent(void* event, void* instance) {
    return static_cast<Instance*>(instance)->handle(*static_cast<const XEvent*>(event)) ? 1 : 0;
}

// True for what is taken here, which FLTK then does not see.
bool Instance::handle(const XEvent& event) {
    if (lost_) return false;
    bool retake = false;
    switch (event.type) {
    case SelectionClear:
        retake = event.xselectionclear.window == window_ && event.xselectionclear.selection == selection_;
        break;
    case DestroyNotify:
        // The owner destroyed, the selection has no owner, and no one tells us.
        if (event.xdestroywindow.window == window_) {
            window_ = None;
            retake = true;
        }
        break;
    case SelectionRequest:
        if (event.xselectionrequest.owner != window_ || event.xselectionrequest.selection != selection_)
            return false;
        refuse(event.xselectionrequest);
        return true;
    case ClientMessage:
        if (event.xclient.window != window_ || event.xclient.message_type != handover_) return false;
        ReceiveHandover(display_, event.xclient, [this](std::string name) {
            return onHandover_ ? onHandover_(std::move(name)) : real::HandoverAnswer::Ending;
        });
        return true;
    default: return false;
    }
    if (!retake) return false;
    const Window before = window_;
    if (!take(true)) {
        lost_ = true;
        if (onLost_) onLost_();
    } else if (window_ != before && onMoved_) {
        onMoved_(window_);
    }
    return true;
}

// The selection holds nothing to convert: the requestor is answered at once, with nothing.
void Instance::refuse(const XSelectionRequestEvent& request) {
    XEvent answer{};
    answer.xselection.type = SelectionNotify;
    answer.xselection.requestor = request.requestor;
    answer.xselection.selection = request.selection;
    answer.xselection.target = request.target;
    answer.xselection.property = None;
    answer.xselection.time = request.time;
    ErrorTrap trap(display_);  // a requestor that is gone, or was never there
    XSendEvent(display_, request.requestor, False, NoEventMask, &answer);
}

}  // namespace x11
