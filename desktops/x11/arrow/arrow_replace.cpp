#include "arrow_replace.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrender.h>

#include "arrow_shape.h"
#include "cursor_scale.h"
#include "generation_proof.h"
#include "instance_selection.h"
#include "root_cursor.h"
#include "session_theme.h"
#include "unnamed_arrows.h"
#include "xerror_trap.h"
#include "xhandles.h"
#include "xproperty.h"

namespace x11 {

namespace {

// What a generation sets the root's cursor to.
enum class RootCursor {
    TheNewArrow,     // its own left_ptr
    AsWithoutMoxel,  // the theme's arrow under a window manager, the server's own without one
};

using Sources = std::array<Cursor, std::size(kArrowNames)>;

// Instead of Xlib's exit when the server goes away: the connection is marked dead, later calls on
// it do nothing, and a change pending on it is reported as uncertain.
void NoteLostServer(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

std::optional<unsigned long> ReadId(Display* display, Window window, Atom property) {
    return ReadSingle(display, window, property, XA_CARDINAL);
}

void WriteId(Display* display, Window window, Atom property, unsigned long id) {
    XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
}

// The generation's mark: an unmapped window that carries its own id, so that the next generation
// can tell it from a window of another client that happens to get the same id later, and the
// window of the MOXEL it is made for, if any.
Window MakeMark(Display* display, Atom property, Atom link, Window instance) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window mark = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0,
                                      InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
    WriteId(display, mark, property, mark);
    if (instance != None) WriteId(display, mark, link, instance);
    return mark;
}

bool IsMark(Display* display, Window window, Atom property) {
    ErrorTrap trap(display);  // the window may be long gone
    std::optional<unsigned long> id = ReadId(display, window, property);
    return !trap.failed() && id == window;
}

// Errors on the kept connections, noted by serial rather than waited for. Xlib has one error
// handler for the whole process: errors of other connections go on to the one found before.
struct ErrorSink {
    Display* display;
    unsigned long* lastError;
    const unsigned long* ignored;  // a request whose failure does not count
};
std::vector<ErrorSink> g_sinks;
XErrorHandler g_nextHandler = nullptr;

int NoteError(Display* display, XErrorEvent* error) {
    for (const ErrorSink& sink : g_sinks) {
        if (sink.display != display) continue;
        if (error->serial != *sink.ignored)
            *sink.lastError = std::max(*sink.lastError, error->serial);
        return 0;
    }
    return g_nextHandler != nullptr ? g_nextHandler(display, error) : 0;
}

// Again before each use: a handler set since then (one that traps errors for a while, say) may
// have taken its place.
void ListenForErrors() {
    const XErrorHandler previous = XSetErrorHandler(&NoteError);
    if (previous != &NoteError) g_nextHandler = previous;
}

// From the theme the session has at this moment, not the one it had when the connection opened.
Cursor ThemeSource(Display* display, const char* name, const CursorTheme& session) {
    const char* theme = session.themeName();
    const int size = session.size;
    XcursorImagesHandle images(XcursorLibraryLoadImages(name, theme, size));
    if (!images) images.reset(XcursorLibraryLoadImages("left_ptr", theme, size));
    if (images && images->nimage > 0) return XcursorImagesLoadCursor(display, images.get());
    return XCreateFontCursor(display, XC_left_ptr);
}

// The image as one picture, from which each cursor is made: the server copies the image into
// each cursor, so the picture goes at once.
void MakeCursors(Display* display, const XcursorImage& image, XRenderPictFormat* argb,
                 std::span<Cursor> cursors) {
    if (argb == nullptr) {  // a server without RENDER 0.5 shows core cursors, as Xcursor makes them
        for (Cursor& cursor : cursors) cursor = XcursorImageLoadCursor(display, &image);
        return;
    }
    const Window root = DefaultRootWindow(display);
    const Pixmap pixels = XCreatePixmap(display, root, image.width, image.height, 32);
    const GC gc = XCreateGC(display, pixels, 0, nullptr);
    XImage ximage{};
    ximage.width = static_cast<int>(image.width);
    ximage.height = static_cast<int>(image.height);
    ximage.format = ZPixmap;
    ximage.data = reinterpret_cast<char*>(image.pixels);
    constexpr std::uint32_t kOne = 1;
    const bool littleEndian = *reinterpret_cast<const unsigned char*>(&kOne) == 1;
    ximage.byte_order = ximage.bitmap_bit_order = littleEndian ? LSBFirst : MSBFirst;
    ximage.bitmap_unit = ximage.bitmap_pad = ximage.depth = ximage.bits_per_pixel = 32;
    ximage.bytes_per_line = ximage.width * 4;
    ximage.red_mask = 0xff0000;
    ximage.green_mask = 0x00ff00;
    ximage.blue_mask = 0x0000ff;
    XInitImage(&ximage);
    XPutImage(display, pixels, gc, &ximage, 0, 0, 0, 0, image.width, image.height);
    const Picture picture = XRenderCreatePicture(display, pixels, argb, 0, nullptr);
    for (Cursor& cursor : cursors)
        cursor = XRenderCreateCursor(display, picture, image.xhot, image.yhot);
    XRenderFreePicture(display, picture);
    XFreeGC(display, gc);
    XFreePixmap(display, pixels);
}

Cursor MakeCursor(Display* display, const XcursorImage& image, XRenderPictFormat* argb) {
    Cursor cursor = None;
    MakeCursors(display, image, argb, std::span(&cursor, 1));
    return cursor;
}

// The picture of what is in place, as a cursor image.
XcursorImageHandle ImageOf(const ArrowInPlace& ours) {
    XcursorImageHandle image(XcursorImageCreate(static_cast<int>(ours.width),
                                                static_cast<int>(ours.height)));
    if (!image) return nullptr;
    image->xhot = ours.xhot;
    image->yhot = ours.yhot;
    std::copy(ours.argb.begin(), ours.argb.end(), image->pixels);
    return image;
}

}  // namespace

// The connection a replacer keeps, and what it knows of the server so that a change needs to ask
// nothing. What may change meanwhile (the window manager, the pointers) the server tells it.
struct ArrowReplacer::Connection {
    bool lost = false;             // outlives the display, which may report its loss as it closes
    unsigned long lastError = 0;   // the serial of the last request that failed
    unsigned long killSerial = 0;  // the second kill of the generation before, which may be gone
    DisplayHandle handle;
    Atom retained = None, devicesNote = None, settledType = None, wmCheck = None, link = None,
         reachedNote = None;
    int xiOpcode = -1;
    XRenderPictFormat* argb = nullptr;
    Window previous = None;          // the generation before, retained by another connection
    ScreenSet previousDevices = 0;   // the roots whose pointers' cursors it set
    bool previousProven = false;     // its client is surely a generation (generation_proof.h)
    unsigned long previousMask = 0;  // the mask of its client's ids, once known
    bool managedKnown = false;
    ScreenSet managed = 0;           // the screens a window manager runs on
    std::vector<Window> wmCheckWindows;
    bool pointersKnown = false;
    std::vector<int> pointers;
    Window mark = None;              // ours, from the first change on
    ScreenSet devicesNoted = 0;
    // The arrows with no name that a generation of ours reached, the previous one's taken over
    // (unnamed_arrows.h).
    std::vector<ReachedArrow> reached;
    Sources current{};             // the cursors of the last change sent
    std::vector<Cursor> retired;   // earlier ones, freed once a later change is surely in place
    unsigned long pendingFrom = 0; // the first request of the changes not yet settled
    long sent = 0, settledUpTo = 0, reported = 0;
    // The changes' words to ourselves not yet back, each with the serial of its request.
    std::deque<std::pair<long, unsigned long>> words;

    ~Connection() {
        handle.reset();
        std::erase_if(g_sinks, [this](const ErrorSink& sink) { return sink.lastError == &lastError; });
        // The last kept connection gone, the handler before is the process's again, unless
        // another has taken our place meanwhile.
        if (!g_sinks.empty()) return;
        const XErrorHandler holder = XSetErrorHandler(g_nextHandler);
        if (holder != &NoteError) XSetErrorHandler(holder);
    }

    Display* dpy() const { return handle.get(); }
    Window root() const { return DefaultRootWindow(dpy()); }
    bool pending() const { return !lost && reported < sent; }

    // Each screen's own: a window manager may run on one screen and not on another.
    void learnWindowManager() {
        managed = 0;
        wmCheckWindows.clear();
        for (int screen = 0; screen < ScreenCount(dpy()); ++screen) {
            ErrorTrap trap(dpy());  // the window named may be gone
            const auto window = ReadSingle(dpy(), RootWindow(dpy(), screen), wmCheck, XA_WINDOW);
            if (!window) continue;
            // Told when it goes, as a window manager's check window goes when it ends.
            XSelectInput(dpy(), *window, StructureNotifyMask);
            const auto itself = ReadSingle(dpy(), *window, wmCheck, XA_WINDOW);
            if (!trap.failed() && itself == window) {
                managed |= ScreenBit(screen);
                wmCheckWindows.push_back(*window);
            }
        }
        managedKnown = true;
    }

    void learnPointers() {
        pointers = MasterPointers(dpy());
        pointersKnown = true;
    }

    // The generation the root names now, read under our grab of the server so that it is still
    // the one, and its client the same, when it is ended.
    void learnPrevious() {
        previous = None;
        previousDevices = 0;
        previousProven = false;
        previousMask = 0;
        const std::optional<unsigned long> named = ReadId(dpy(), root(), retained);
        if (!named || *named == mark || !IsMark(dpy(), *named, retained)) return;
        previous = *named;
        ErrorTrap gone(dpy());  // the mark may be gone
        previousDevices = ReadId(dpy(), previous, devicesNote).value_or(0);
        previousProven = IsProvenGeneration(dpy(), previous, retained);
        if (previousProven) takeOverReached();
    }

    // What the generation before reached is ours to change and to put back from now on. Only
    // sources of its own client are taken: anyone can write its mark.
    void takeOverReached() {
        const auto ids = ClientIdsOf(dpy(), previous);
        const std::optional<Property> noted =
            ReadProperty(dpy(), previous, reachedNote, XA_CARDINAL, 1 << 20);
        if (!ids || !noted || noted->format != 32) return;
        previousMask = ids->second;
        for (ReachedArrow& arrow : DecodeReached(noted->items)) {
            const bool theirs = (arrow.source & ~ids->second) == ids->first;
            const bool known = std::ranges::any_of(
                reached, [&](const ReachedArrow& ours) { return ours.source == arrow.source; });
            if (theirs && !known && reached.size() < kMostReached) reached.push_back(std::move(arrow));
        }
    }

    void noteReached() {
        const std::vector<unsigned long> items = EncodeReached(reached);
        if (items.empty()) {
            XDeleteProperty(dpy(), mark, reachedNote);
            return;
        }
        XChangeProperty(dpy(), mark, reachedNote, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()),
                        static_cast<int>(items.size()));
    }

    // What has arrived, read without waiting.
    void readEvents() {
        if (lost) return;
        ListenForErrors();
        while (!lost && XEventsQueued(dpy(), QueuedAfterReading) > 0) {
            XEvent event;
            XNextEvent(dpy(), &event);
            // Any client can send the mark our word: what tells that the server has done a change
            // is the serial each event carries, that of the last request of ours it had done.
            while (!words.empty() && event.xany.serial >= words.front().second) {
                settledUpTo = std::max(settledUpTo, words.front().first);
                words.pop_front();
            }
            switch (event.type) {
            case PropertyNotify:
                if (event.xproperty.atom == wmCheck) managedKnown = false;  // on a root
                break;
            case DestroyNotify:
                if (std::ranges::find(wmCheckWindows, event.xdestroywindow.window) !=
                    wmCheckWindows.end())
                    managedKnown = false;
                break;
            case GenericEvent:
                if (event.xcookie.extension == xiOpcode && event.xcookie.evtype == XI_HierarchyChanged)
                    pointersKnown = false;
                break;
            default: break;
            }
        }
    }

    // The changes by name, the root's cursor and the hand-over from the generation before, sent
    // without waiting; a message to ourselves after them comes back once the server has done them
    // all (its serial says so, not its words, which anyone could send).
    // The first change, and a restore, take the place of the generation the root names: from
    // reading it until the root names us, nothing else is done on the server, so that no one
    // can put another client under its id, or another arrow in place, meanwhile. A restore puts
    // nothing over the arrow of the MOXEL that runs as the instance, unless that is `self`: false
    // then, with nothing sent.
    // Each arrow with no name that was reached takes `reachedImage`, or on a restore what it
    // showed before; before the changes by name, so that none of them can be taken for one.
    bool putInPlace(const Sources& sources, const XcursorImage* reachedImage, RootCursor rootCursor,
                    Window self, bool restoring) {
        Display* display = dpy();
        if (!managedKnown) learnWindowManager();
        if (!pointersKnown) learnPointers();
        const bool first = mark == None, claim = first || restoring;
        if (claim) {
            XGrabServer(display);
            learnPrevious();
            if (restoring && previous != None &&
                IsRunningInstancesGeneration(display, previous, self)) {
                XUngrabServer(display);
                XFlush(display);
                return false;
            }
        }
        if (!pending()) pendingFrom = NextRequest(display);
        // One source a name: changed cursors share their source's name, so a source shared by
        // two names would leave one of them unfindable by the next change.
        for (std::size_t i = 0; i < sources.size(); ++i)
            XFixesSetCursorName(display, sources[i], kArrowNames[i]);
        if (first) {
            mark = MakeMark(display, retained, link, self);
            // Retained from here on: the changes that follow make clients' cursors refer to the
            // sources.
            XSetCloseDownMode(display, RetainPermanent);
        }
        for (ReachedArrow& arrow : reached) {
            const Cursor source =
                MakeCursor(display, restoring ? *arrow.original : *reachedImage, argb);
            XFixesChangeCursor(display, source, arrow.source);
            // The previous generation's goes with it; ours once this change is surely in place.
            const bool previousOwn = previous != None && previousMask != 0 &&
                                     (arrow.source & ~previousMask) == (previous & ~previousMask);
            if (!previousOwn) retired.push_back(arrow.source);
            arrow.source = source;
        }
        // Put back, they are no one's to follow; what they show now is this generation's.
        if (restoring) reached.clear();
        noteReached();
        for (std::size_t i = 0; i < sources.size(); ++i)
            XFixesChangeCursorByName(display, sources[i], kArrowNames[i]);
        // The roots' cursors are the ones most windows show that no change by name may reach;
        // they refer to this generation's source from now on, as the replaced cursors do.
        const ScreenSet devices = managed | devicesNoted | previousDevices;
        const ScreenSet undefined =
            rootCursor == RootCursor::TheNewArrow ? 0 : AllScreens(display) & ~managed;
        SetRootCursors(display, sources.front(), pointers, devices, undefined);
        if ((devices & ~devicesNoted) != 0) {
            WriteId(display, mark, devicesNote, devices);
            devicesNoted = devices;
        }
        if (claim) {
            // A mark another client could have written is never enough to end its client.
            if (previousProven) {
                // A generation whose connection is still open (its program killed a moment ago)
                // is only disconnected by a kill, and kept as a retained client: the second kill
                // frees it. Of one retained already, the first frees it and the second fails.
                XKillClient(display, previous);
                killSerial = NextRequest(display);
                XKillClient(display, previous);
            }
            WriteId(display, root(), retained, mark);
            XUngrabServer(display);
        }
        if (current.front() != None) retired.insert(retired.end(), current.begin(), current.end());
        current = sources;

        XEvent done{};
        done.xclient.type = ClientMessage;
        done.xclient.window = mark;
        done.xclient.message_type = settledType;
        done.xclient.format = 32;
        done.xclient.data.l[0] = ++sent;
        words.emplace_back(sent, NextRequest(display));
        XSendEvent(display, mark, False, NoEventMask, &done);  // to the mark's own client: us
        XFlush(display);
        return true;
    }

    // The changes sent are all done: Made unless one of their requests failed.
    // A connection lost before the server said so leaves them uncertain; lost after, they were
    // done, and its cursors stay retained.
    ArrowChange conclude() {
        const bool done = settledUpTo >= sent || !lost;
        reported = settledUpTo = sent;
        words.clear();
        if (!done || lastError >= pendingFrom) return ArrowChange::Uncertain;
        if (lost) return ArrowChange::Made;
        // Nothing refers to the cursors before any more: every name is the new ones'.
        for (Cursor cursor : retired) XFreeCursor(dpy(), cursor);
        retired.clear();
        XFlush(dpy());
        return ArrowChange::Made;
    }
};

bool CanChangeArrow(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XFixesQueryExtension(display, &eventBase, &errorBase) &&
           XFixesQueryVersion(display, &major, &minor) && major >= 2;
}

ArrowReplacer::ArrowReplacer(std::string displayName, std::optional<ServerProcess> server)
    : displayName_(std::move(displayName)), server_(server) {}

ArrowReplacer::~ArrowReplacer() = default;

bool ArrowReplacer::prepare() { return connection() != nullptr; }

int ArrowReplacer::fd() const {
    return connection_ && !connection_->lost ? ConnectionNumber(connection_->dpy()) : -1;
}

// A connection lost (the server gone, or the client killed) is replaced by a new one, whose first
// change frees what the lost one left retained.
ArrowReplacer::Connection* ArrowReplacer::connection() {
    if (connection_ && !connection_->lost) return connection_.get();
    connection_.reset();
    auto made = std::make_unique<Connection>();
    made->handle = OpenDisplay(displayName_);
    if (!made->handle) return nullptr;
    Display* display = made->dpy();
    if (!Reaches(ConnectionNumber(display), server_)) return nullptr;
    XSetIOErrorExitHandler(display, NoteLostServer, &made->lost);
    {
        ErrorTrap trap(display);
        if (!CanChangeArrow(display)) return nullptr;
        const char* names[] = {kRetainedProperty, kRootDevicesProperty, "_MOXEL_SETTLED",
                               "_NET_SUPPORTING_WM_CHECK", kInstanceProperty, kReachedProperty};
        Atom atoms[std::size(names)] = {};
        XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)),
                     False, atoms);
        made->retained = atoms[0];
        made->devicesNote = atoms[1];
        made->settledType = atoms[2];
        made->wmCheck = atoms[3];
        made->link = atoms[4];
        made->reachedNote = atoms[5];
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (XRenderQueryExtension(display, &eventBase, &errorBase) &&
            XRenderQueryVersion(display, &major, &minor) && (major > 0 || minor >= 5))
            made->argb = XRenderFindStandardFormat(display, PictStandardARGB32);
        const Window root = DefaultRootWindow(display);
        // Told when a window manager changes, on any screen, and when pointers come and go.
        for (int screen = 0; screen < ScreenCount(display); ++screen)
            XSelectInput(display, RootWindow(display, screen), PropertyChangeMask);
        made->learnWindowManager();
        made->learnPointers();
        int event = 0, error = 0;
        if (!made->pointers.empty() &&
            XQueryExtension(display, "XInputExtension", &made->xiOpcode, &event, &error)) {
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_HierarchyChanged);
            XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
            XISelectEvents(display, root, &mask, 1);
        }
        if (trap.failed() || made->lost) return nullptr;
    }
    g_sinks.push_back({display, &made->lastError, &made->killSerial});
    ListenForErrors();
    connection_ = std::move(made);
    return connection_.get();
}

// The connection with what the server has told read, replaced once if that finds it lost.
ArrowReplacer::Connection* ArrowReplacer::liveConnection() {
    Connection* kept = connection();
    if (kept != nullptr) kept->readEvents();
    if (kept != nullptr && kept->lost) kept = connection();
    return kept;
}

ArrowChange ArrowReplacer::send(std::span<const std::uint8_t> shape) {
    shape_.assign(shape.begin(), shape.end());
    return sendShape();
}

bool ArrowReplacer::setCursorSize(int size) {
    const bool resized = cursor::ArrowSide(size) != cursor::ArrowSide(cursorSize_);
    cursorSize_ = size;
    return resized;
}

ArrowChange ArrowReplacer::sendShape() {
    XcursorImageHandle image = ShapeToImage(cursor::ScaleArrowShape(shape_, cursorSize_));
    if (!image) return ArrowChange::NotMade;
    return sendImage(*image);
}

ArrowChange ArrowReplacer::sendImage(const XcursorImage& image) {
    Connection* kept = liveConnection();
    if (kept == nullptr) return ArrowChange::NotMade;
    Sources sources{};
    MakeCursors(kept->dpy(), image, kept->argb, sources);
    kept->putInPlace(sources, &image, RootCursor::TheNewArrow, instance_, false);
    ArrowInPlace ours{kept->mark, sources, image.width, image.height, image.xhot, image.yhot, {}};
    ours.argb.assign(image.pixels, image.pixels + std::size_t{image.width} * image.height);
    inPlace_ = std::move(ours);
    return ArrowChange::Pending;
}

ArrowChange ArrowReplacer::renew() {
    if (!inPlace_) return ArrowChange::NotMade;
    return sendShape();
}

// All under a grab of the server: between the finding and the change, nothing else is done.
ReachOutcome ArrowReplacer::reach(unsigned long serial) {
    Connection* kept = liveConnection();
    if (kept == nullptr || kept->mark == None || !inPlace_ || kept->pending())
        return ReachOutcome::NotNow;
    if (kept->reached.size() >= kMostReached) return ReachOutcome::Unreachable;
    XcursorImageHandle ours = ImageOf(*inPlace_);
    const auto ids = ClientIdsOf(kept->dpy(), kept->mark);
    if (!ours || !ids) return ReachOutcome::Unreachable;
    Display* display = kept->dpy();
    XGrabServer(display);
    XcursorImageHandle before = UnnamedCursorShown(display, serial);
    Cursor found = None;
    const FindOutcome outcome =
        before ? FindCursorShown(display, serial, ids->first, found) : FindOutcome::NotFound;
    if (outcome == FindOutcome::Found) {
        const Cursor source = MakeCursor(display, *ours, kept->argb);
        XFixesChangeCursor(display, source, found);
        kept->reached.push_back({source, std::move(before)});
        kept->noteReached();
    }
    XUngrabServer(display);
    XSync(display, False);
    switch (outcome) {
    case FindOutcome::Found: return ReachOutcome::Reached;
    case FindOutcome::Busy: return ReachOutcome::Busy;
    case FindOutcome::NotFound: break;
    }
    return ReachOutcome::Unreachable;
}

// Whatever has come is read, pending or not, so that the descriptor is quiet again (or the loss
// of the connection seen) once this returns.
std::optional<ArrowChange> ArrowReplacer::settled() {
    if (!connection_) return std::nullopt;
    connection_->readEvents();
    if (connection_->reported >= connection_->sent) return std::nullopt;
    if (!connection_->lost && connection_->settledUpTo < connection_->sent) return std::nullopt;
    const ArrowChange change = connection_->conclude();
    if (change != ArrowChange::Made) inPlace_.reset();
    return change;
}

bool ArrowReplacer::pending() const { return connection_ && connection_->pending(); }

// Waits for the server to have done all that was sent.
ArrowChange ArrowReplacer::settle() {
    XSync(connection_->dpy(), False);
    const ArrowChange change = connection_->conclude();
    if (change != ArrowChange::Made) inPlace_.reset();
    return change;
}

// Made, the shape is in place; not made, what was there before still is; uncertain, none surely
// is.
ArrowChange ArrowReplacer::apply(std::span<const std::uint8_t> shape) {
    const ArrowChange change = send(shape);
    return change == ArrowChange::Pending ? settle() : change;
}

ArrowChange ArrowReplacer::restoreOriginal() {
    Connection* kept = liveConnection();
    if (kept == nullptr) return ArrowChange::NotMade;
    Sources sources{};
    const CursorTheme session = SessionCursorTheme(kept->dpy());
    // The cursor font's arrow, where the theme has none, is the theme's too.
    XcursorSetTheme(kept->dpy(), session.themeName());
    XcursorSetDefaultSize(kept->dpy(), session.size);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        sources[i] = ThemeSource(kept->dpy(), kArrowNames[i], session);
        if (sources[i] != None) continue;
        for (std::size_t j = 0; j < i; ++j) XFreeCursor(kept->dpy(), sources[j]);
        return ArrowChange::NotMade;
    }
    inPlace_.reset();  // none of ours in place once this returns, whatever it did
    if (!kept->putInPlace(sources, nullptr, RootCursor::AsWithoutMoxel, instance_, true)) {
        for (Cursor source : sources) XFreeCursor(kept->dpy(), source);
        XFlush(kept->dpy());
        return ArrowChange::LeftAlone;
    }
    return settle();
}

void ArrowReplacer::setInstance(unsigned long window) {
    instance_ = window;
    // The generation in place names the new window from now on.
    if (!connection_ || connection_->lost || connection_->mark == None) return;
    if (window != None) WriteId(connection_->dpy(), connection_->mark, connection_->link, window);
    else XDeleteProperty(connection_->dpy(), connection_->mark, connection_->link);
    XFlush(connection_->dpy());
}

Window RetainedGeneration(Display* display) {
    const Atom property = XInternAtom(display, kRetainedProperty, True);
    if (property == None) return None;
    return ReadId(display, DefaultRootWindow(display), property).value_or(None);
}

ScreenSet RootsWithDeviceCursors(Display* display, Window mark) {
    const Atom property = XInternAtom(display, kRootDevicesProperty, False);
    ErrorTrap trap(display);  // the mark may be gone
    const std::optional<unsigned long> noted = ReadId(display, mark, property);
    return ManagedScreens(display) | (trap.failed() ? 0 : noted.value_or(0));
}

void NoteRootDeviceCursors(Display* display, Window mark, ScreenSet roots) {
    WriteId(display, mark, XInternAtom(display, kRootDevicesProperty, False), roots);
}

bool GenerationInPlace(Display* display, Window mark) {
    const Atom property = XInternAtom(display, kRetainedProperty, True);
    return mark != None && property != None && RetainedGeneration(display) == mark &&
           IsMark(display, mark, property);
}

}  // namespace x11
