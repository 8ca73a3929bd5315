#include "arrow_watch.h"

#include <algorithm>
#include <utility>

#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xfixes.h>

#include "root_cursor.h"
#include "xerror_trap.h"

namespace x11 {

namespace {

// Enough for any desktop; past it the oldest knowledge goes, and costs a few requests at most.
constexpr std::size_t kUnreachedKept = 1024;
constexpr std::size_t kThemesKept = 4;
constexpr std::size_t kLoadedKept = 64;

void NoteLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

bool ShowsImage(const XFixesCursorImage& shown, unsigned width, unsigned height, unsigned xhot,
                unsigned yhot, const std::uint32_t* argb) {
    if (shown.width != width || shown.height != height || shown.xhot != xhot || shown.yhot != yhot)
        return false;
    // Xlib hands each 32-bit pixel over in an unsigned long.
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
        if (static_cast<std::uint32_t>(shown.pixels[i]) != argb[i]) return false;
    return true;
}

bool ShowsOurs(const XFixesCursorImage& shown, const ArrowInPlace& ours) {
    return ShowsImage(shown, ours.width, ours.height, ours.xhot, ours.yhot, ours.argb.data());
}

// The serial of the cursor in view now; 0 when it cannot be read.
unsigned long SerialShown(Display* display) {
    XFreeHandle<XFixesCursorImage> shown(XFixesGetCursorImage(display));
    return shown ? shown->cursor_serial : 0;
}

}  // namespace

// A theme's arrows at one size, every frame of each of their names.
struct ArrowWatch::Loaded {
    std::string theme;
    int size;
    std::vector<XcursorImagesHandle> images;
};

std::unique_ptr<ArrowWatch> ArrowWatch::Start(const std::string& displayName,
                                              const std::optional<ServerProcess>& server) {
    DisplayHandle display = OpenDisplay(displayName);
    if (!display || !Reaches(ConnectionNumber(display.get()), server)) return nullptr;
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
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(dpy));
    settingsSelection_ = XInternAtom(dpy, selection.c_str(), False);
    settingsProperty_ = XInternAtom(dpy, "_XSETTINGS_SETTINGS", False);
    resources_ = XInternAtom(dpy, "RESOURCE_MANAGER", False);
    // Each screen tells of what comes into view on it.
    for (int screen = 0; screen < ScreenCount(dpy); ++screen)
        XFixesSelectCursorInput(dpy, RootWindow(dpy, screen), XFixesDisplayCursorNotifyMask);
    // A theme is announced in the resources, on the root, and in the settings, whose manager may
    // come and go.
    XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
    XFixesSelectSelectionInput(dpy, DefaultRootWindow(dpy), settingsSelection_,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    followSettings();
    XFlush(dpy);
}

ArrowWatch::~ArrowWatch() = default;

int ArrowWatch::fd() const { return ConnectionNumber(display_.get()); }

void ArrowWatch::follow(const std::optional<ArrowInPlace>& inPlace) {
    following_ = inPlace;
    unreached_.clear();
}

// The settings' manager now, told of from now on; and the theme the session has now.
void ArrowWatch::followSettings() {
    Display* dpy = display_.get();
    {
        ErrorTrap trap(dpy);  // the manager may be gone already
        settingsOwner_ = XGetSelectionOwner(dpy, settingsSelection_);
        if (settingsOwner_ != None) XSelectInput(dpy, settingsOwner_, PropertyChangeMask);
    }
    const CursorTheme now = SessionCursorTheme(dpy);
    if (!size_ || *size_ != now.size) size_ = resize_ = now.size;
    if (std::ranges::find(themes_, now) != themes_.end()) return;
    if (themes_.size() >= kThemesKept) themes_.erase(themes_.begin() + 1);  // the first stays
    themes_.push_back(now);
}

// Replies read meanwhile may have queued events too: the queue is emptied, not the socket, and
// emptied again after the questions that an announcement asks.
bool ArrowWatch::handle() {
    Display* dpy = display_.get();
    do {
        handleQueued();
    } while (!lost_ && XQLength(dpy) > 0);
    return !lost_;
}

void ArrowWatch::handleQueued() {
    Display* dpy = display_.get();
    bool announced = false;
    while (!lost_ && XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == PropertyNotify) {
            const bool settings = event.xproperty.window == settingsOwner_ &&
                                  event.xproperty.atom == settingsProperty_;
            announced |= settings || event.xproperty.atom == resources_;
            continue;
        }
        if (event.type == eventBase_ + XFixesSelectionNotify) {
            announced = true;
            continue;
        }
        if (event.type != eventBase_ + XFixesCursorNotify || !following_) continue;
        const auto& notify = reinterpret_cast<const XFixesCursorNotifyEvent&>(event);
        if (notify.subtype != XFixesDisplayCursorNotify) continue;
        if (notify.cursor_name == None) {
            unnamedInView(notify.cursor_serial);
            continue;
        }
        for (std::size_t i = 0; i < std::size(names_); ++i) {
            if (notify.cursor_name != names_[i]) continue;
            arrowInView(notify.cursor_serial, i);
            break;
        }
    }
    if (announced && !lost_) {
        followSettings();
        lookAtArrowInView();
    }
}

void ArrowWatch::arrowNowInView() {
    lookAtArrowInView();
    if (!lost_) handle();
}

void ArrowWatch::lookAtArrowInView() {
    if (lost_ || !following_) return;
    Display* dpy = display_.get();
    XFreeHandle<XFixesCursorImage> shown(XFixesGetCursorImage(dpy));
    if (!shown) return;
    if (shown->atom == None) return unnamedInView(shown->cursor_serial);
    for (std::size_t i = 0; i < std::size(names_); ++i)
        if (shown->atom == names_[i]) return arrowInView(shown->cursor_serial, i);
}

bool ArrowWatch::takeRenewal() { return std::exchange(renewal_, false); }

std::optional<int> ArrowWatch::takeResize() { return std::exchange(resize_, std::nullopt); }

std::optional<unsigned long> ArrowWatch::takeReach() { return std::exchange(reach_, std::nullopt); }

void ArrowWatch::unreachable(unsigned long serial) { remembered(unreached_, serial); }

// Whether the set held the serial already; it does from now on.
bool ArrowWatch::remembered(std::unordered_set<unsigned long>& set, unsigned long serial) {
    if (set.contains(serial)) return true;
    if (set.size() >= kUnreachedKept) set.clear();
    set.insert(serial);
    return false;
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
    // Unchanged: a cursor set for a pointer device, which names do not reach; the roots' are the
    // ones most windows show, where a window manager may have set them anew.
    const ScreenSet devices = RootsWithDeviceCursors(dpy, following_->mark);
    DefineRootCursor(dpy, following_->cursors[0], devices);
    if (devices != 0) NoteRootDeviceCursors(dpy, following_->mark, devices);
    if (SerialShown(dpy) != serial) return;
    // Our own sources show it: another client has changed what they stand for. Made anew, they
    // reach it, unless it is a device's cursor after all: told again then, it is left alone.
    if (!remembered(renewed_, serial)) {
        renewal_ = true;
        return;
    }
    remembered(unreached_, serial);
}

void ArrowWatch::unnamedInView(unsigned long serial) {
    if (unreached_.contains(serial)) return;
    Display* dpy = display_.get();
    XFreeHandle<XFixesCursorImage> shown(XFixesGetCursorImage(dpy));
    if (!shown || shown->cursor_serial != serial || shown->atom != None ||
        ShowsOurs(*shown, *following_))
        return;
    if (!isThemeArrow(*shown)) {
        remembered(unreached_, serial);  // not an arrow: none of ours to change
        return;
    }
    reach_ = serial;
}

// At the session's size, and at the image's own (a client may have loaded the arrow at another).
bool ArrowWatch::isThemeArrow(const XFixesCursorImage& shown) {
    for (const CursorTheme& theme : themes_) {
        for (const int size : {theme.size, static_cast<int>(shown.height)}) {
            auto loaded = std::ranges::find_if(loaded_, [&](const Loaded& l) {
                return l.theme == theme.name && l.size == size;
            });
            if (loaded == loaded_.end()) {
                if (loaded_.size() >= kLoadedKept) loaded_.clear();
                Loaded fresh{theme.name, size, {}};
                for (const char* name : kArrowNames)
                    if (XcursorImages* images =
                            XcursorLibraryLoadImages(name, theme.themeName(), size))
                        fresh.images.emplace_back(images);
                loaded_.push_back(std::move(fresh));
                loaded = loaded_.end() - 1;
            }
            for (const XcursorImagesHandle& images : loaded->images)
                for (int i = 0; i < images->nimage; ++i) {
                    const XcursorImage& frame = *images->images[i];
                    if (ShowsImage(shown, frame.width, frame.height, frame.xhot, frame.yhot,
                                   frame.pixels))
                        return true;
                }
        }
    }
    return false;
}

}  // namespace x11
