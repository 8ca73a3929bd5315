/*
 * Takes one XDND drop at a time through a small state machine built on a single X connection. The
 * constructor does the work that waits on server replies and leaves error_ set if any of it fails.
 * begin() clears the per-drop state and writes the opening messages. handle() then turns the
 * target's answers into accepted_, finished_ or failed_, and dropIfDue() moves from accepted_ to
 * dropSent_. Those two optionals are the state: the due time, the request counts and the meaning
 * of a finish message are all read from them.
 */
#include "drag_source.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <X11/Xatom.h>

#include "xerror_trap.h"
#include "xdnd_source.h"
#include "xproperty.h"

namespace bench {

namespace {

constexpr long kOurVersion = 5;

std::string Hex(unsigned long id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

}  // namespace

DragSource::DragSource(const std::string& display, Window target)
    : dpy_(xtest::OpenDisplay(display)), target_(target) {
    if (!dpy_) {
        error_ = "cannot open display " + display;
        return;
    }
    Display* dpy = dpy_.get();
    // The assignments below pick atoms by index, so a name added or moved here must be moved there
    // too.
    const char* names[] = {"XdndAware",      "XdndEnter",     "XdndPosition", "XdndStatus",
                           "XdndDrop",       "XdndFinished",  "XdndLeave",    "XdndSelection",
                           "XdndActionCopy", "text/uri-list", "TARGETS",      "BENCH_TIMESTAMP"};
    Atom atoms[std::size(names)];
    XInternAtoms(dpy, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
    aware_ = atoms[0], enter_ = atoms[1], position_ = atoms[2], status_ = atoms[3];
    drop_ = atoms[4], finishedAtom_ = atoms[5], leave_ = atoms[6], selection_ = atoms[7];
    copy_ = atoms[8], uriList_ = atoms[9], targets_ = atoms[10], stamp_ = atoms[11];

    // Xlib's default handler ends the process on an error such as BadWindow, and the target id may
    // name no window.
    x11::ErrorTrap trap(dpy);
    const std::optional<unsigned long> aware = x11::ReadSingle(dpy, target, aware_, XA_ATOM);
    XWindowAttributes attributes{};
    Window child = None;
    int x = 0, y = 0;
    const bool found =
        XGetWindowAttributes(dpy, target, &attributes) &&
        XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
    // Tested before the awareness check, so that a missing window is not reported as one that
    // lacks XdndAware.
    if (trap.failed() || !found) {
        error_ = "no window " + Hex(target);
        return;
    }
    if (!aware || *aware == 0) {
        error_ = "window " + Hex(target) + " is not XdndAware";
        return;
    }
    // The lower version is spoken: a target announcing 3 gets 3, one announcing 6 gets 5.
    version_ = std::min<long>(kOurVersion, static_cast<long>(*aware));
    // x fills the high 16 bits and y the low: (100, 50) packs to 0x640032. The mask keeps the sign
    // bits of a negative y out of x's half.
    where_ = (static_cast<long>(x) << 16) | (y & 0xFFFF);

    // An unmapped window of ours owns XdndSelection from a server time stamp on.
    window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    // Must precede the property change, or its PropertyNotify would not be delivered. Appending
    // zero bytes changes no data but still produces the event, which carries the server's time.
    XSelectInput(dpy, window_, PropertyChangeMask);
    XChangeProperty(dpy, window_, stamp_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    XEvent event;
    while (time_ == CurrentTime && xtest::NextEvent(dpy, event, deadline))
        if (event.type == PropertyNotify && event.xproperty.window == window_)
            time_ = event.xproperty.time;
    XSetSelectionOwner(dpy, selection_, window_, time_);
    // XSetSelectionOwner reports no refusal, so the owner is asked back.
    if (XGetSelectionOwner(dpy, selection_) != window_) error_ = "cannot own XdndSelection";
}

// Only queues the message; callers flush, so several can leave together. Slot 0 carries our
// window, to which the target addresses its replies. With an empty event mask the server delivers
// to the client that created the target window.
void DragSource::send(Atom type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target_;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(dpy_.get(), target_, False, NoEventMask, &event);
}

Clock::time_point DragSource::begin(std::string uriList, std::chrono::milliseconds hover) {
    list_ = std::move(uriList);
    hover_ = hover;
    accepted_.reset();
    dropSent_.reset();
    finished_ = failed_ = false;
    dataRequests_ = dataRequestsBeforeDrop_ = 0;
    // The version sits in the top byte, 5 giving 0x05000000. The low bit stays clear: the types
    // fit in the message itself, so the target need not look for a type list.
    send(enter_, version_ << 24, static_cast<long>(uriList_));
    send(position_, 0, where_, static_cast<long>(time_), static_cast<long>(copy_));
    const Clock::time_point start = Clock::now();
    XFlush(dpy_.get());
    return start;
}

// With a hover of 250 ms, acceptance at 1000 ms makes the drop due at 1250 ms. With no hover it is
// due at the acceptance itself, so the handle() call that reads the status also sends the drop.
std::optional<Clock::time_point> DragSource::dropDue() const {
    if (!accepted_ || dropSent_ || failed_) return std::nullopt;
    return *accepted_ + hover_;
}

void DragSource::dropIfDue(Clock::time_point now) {
    const auto due = dropDue();
    if (!due || now < *due) return;
    send(drop_, 0, static_cast<long>(time_));
    // Setting this empties dropDue(), which keeps the drop to one per begin().
    dropSent_ = Clock::now();
    XFlush(dpy_.get());
}

void DragSource::fail(std::string why) {
    failed_ = true;
    error_ = std::move(why);
}

// Only requests that ServeDragData reports as served are counted. One during the hover and one
// after the drop give totals of 2 and 1.
void DragSource::serve(const XSelectionRequestEvent& request) {
    const Atom types[] = {uriList_};
    if (!xtest::ServeDragData(dpy_.get(), request, window_, selection_, targets_, types, list_))
        return;
    ++dataRequests_;
    if (!dropSent_) ++dataRequestsBeforeDrop_;
}

void DragSource::handle(Clock::time_point now) {
    Display* dpy = dpy_.get();
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == SelectionRequest) {
            serve(event.xselectionrequest);
            continue;
        }
        if (event.type != ClientMessage || event.xclient.window != window_) continue;
        const XClientMessageEvent& message = event.xclient;
        // Only the first status decides; later ones neither move accepted_ nor restart the hover.
        // Bit 0 of the second slot is the target's consent.
        if (message.message_type == status_ && !accepted_ && !dropSent_) {
            if ((message.data.l[1] & 1) == 0) {
                send(leave_, 0);
                XFlush(dpy);
                fail("window " + Hex(target_) + " refused the drop");
                return;
            }
            accepted_ = now;
        } else if (message.message_type == finishedAtom_ && dropSent_) {
            // From version 5 on the target says whether it took the data.
            if (version_ >= 5 && (message.data.l[1] & 1) == 0)
                fail("window " + Hex(target_) + " finished without taking the drop");
            // Set after a failure too, so a finish that took nothing leaves both finished_ and
            // failed_ true, while a refusal leaves only failed_.
            finished_ = true;
        }
    }
    dropIfDue(now);
}

}  // namespace bench
