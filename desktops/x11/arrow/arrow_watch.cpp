#include "arrow_watch.h"

#include <X11/extensions/Xfixes.h>

#include "root_cursor.h"
#include "xerror_trap.h"

namespace x11 {

namespace {

// Enough for any desktop; past it the oldest knowledge goes, and costs a few requests at most.
constexpr std::size_t kUnreachedKept = 1024;

void NoteLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

bool ShowsOurs(const XFixesCursorImage& shown, const ArrowInPlace& ours) {
    if (shown.width != ours.width || shown.height != ours.height || shown.xhot != ours.xhot ||
        shown.yhot != ours.yhot)
        return false;
    // Xlib hands each 32-bit pixel over in an unsigned long.
    for (std::size_t i = 0; i < ours.argb.size(); ++i)
        if (static_cast<std::uint32_t>(shown.pixels[i]) != ours.argb[i]) return false;
    return true;
}

// The serial of the cursor in view now; 0 when it cannot be read.
unsigned long SerialShown(Display* display) {
    XFreeHandle<XFixesCursorImage> shown(XFixesGetCursorImage(display));
    return shown ? shown->cursor_serial : 0;
}

}  // namespace

std::unique_ptr<ArrowWatch> ArrowWatch::Start(const std::string& displayName) {
    DisplayHandle display = OpenDisplay(displayName);
    if (!display) return nullptr;
    std::unique_ptr<ArrowWatch> watch(new ArrowWatch(std::move(display)));
    return watch->eventBase_ != 0 && !watch->lost_ ? std::move(watch) : nullptr;
}

// Its loss is noted before anything is asked: killed meanwhile, it must not end MOXEL as Xlib's
// default would.
ArrowWatch::ArrowWatch(DisplayHandle display) : display_(std::move(display)) {
    Display* dpy = display_.get();
    XSetIOErrorExitHandler(dpy, NoteLost, &lost_);
    int eventBase = 0, errorBase = 0;
    if (!CanChangeArrow(dpy) || !XFixesQueryExtension(dpy, &eventBase, &errorBase)) return;
    eventBase_ = eventBase;
    // In one round trip.
    XInternAtoms(dpy, const_cast<char**>(kArrowNames), static_cast<int>(std::size(kArrowNames)),
                 False, names_);
    // Each screen tells of what comes into view on it.
    for (int screen = 0; screen < ScreenCount(dpy); ++screen)
        XFixesSelectCursorInput(dpy, RootWindow(dpy, screen), XFixesDisplayCursorNotifyMask);
    XFlush(dpy);
}

ArrowWatch::~ArrowWatch() = default;

int ArrowWatch::fd() const { return ConnectionNumber(display_.get()); }

void ArrowWatch::follow(const std::optional<ArrowInPlace>& inPlace) {
    following_ = inPlace;
    unreached_.clear();
}

bool ArrowWatch::handle() {
    Display* dpy = display_.get();
    // Replies read meanwhile may have queued events too: the queue is emptied, not the socket.
    while (!lost_ && XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type != eventBase_ + XFixesCursorNotify || !following_) continue;
        const auto& notify = reinterpret_cast<const XFixesCursorNotifyEvent&>(event);
        if (notify.subtype != XFixesDisplayCursorNotify) continue;
        for (std::size_t i = 0; i < std::size(names_); ++i) {
            if (notify.cursor_name != names_[i]) continue;
            arrowInView(notify.cursor_serial, i);
            break;
        }
    }
    return !lost_;
}

void ArrowWatch::arrowNowInView() {
    if (lost_ || !following_) return;
    Display* dpy = display_.get();
    XFreeHandle<XFixesCursorImage> shown(XFixesGetCursorImage(dpy));
    if (!shown) return;
    for (std::size_t i = 0; i < std::size(names_); ++i)
        if (shown->atom == names_[i]) return arrowInView(shown->cursor_serial, i);
}

// Each step is taken only when the one before did not bring our arrow into view, so that our
// own change, told back to us in turn, ends it: nothing here can go round.
void ArrowWatch::arrowInView(unsigned long serial, std::size_t name) {
    if (unreached_.contains(serial)) return;
    Display* dpy = display_.get();
    ErrorTrap trap(dpy);
    {
        XFreeHandle<XFixesCursorImage> shown(XFixesGetCursorImage(dpy));
        // Out of view since, it will be told again when it comes back; what shows now is told
        // after this.
        if (!shown || shown->cursor_serial != serial || ShowsOurs(*shown, *following_)) return;
    }
    // Our cursors are used only while their generation is the one in place: once another has
    // freed them, their ids may be someone else's.
    if (!GenerationInPlace(dpy, following_->mark)) {
        following_.reset();
        return;
    }
    XFixesChangeCursorByName(dpy, following_->cursors[name], kArrowNames[name]);
    if (SerialShown(dpy) != serial) return;
    // Unchanged: a cursor set for a pointer device, which names do not reach; the root's is the
    // one most windows show, where a window manager may have set it anew.
    const ScreenSet devices = RootsWithDeviceCursors(dpy, following_->mark);
    DefineRootCursor(dpy, following_->cursors[0], devices);
    if (devices != 0) NoteRootDeviceCursors(dpy, following_->mark, devices);
    if (SerialShown(dpy) != serial) return;
    if (unreached_.size() >= kUnreachedKept) unreached_.clear();
    unreached_.insert(serial);
}

}  // namespace x11
