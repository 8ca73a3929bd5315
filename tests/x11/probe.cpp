/*
 * Reads the cursor an X server is showing and turns it into values that tests can compare, wait
 * for or print. The server reports the cursor under the pointer, so Probe::read and Viewer::readAt
 * first move the pointer, then check which window it is in, and only then fetch the image through
 * CursorShown. The waiting forms of both share one polling loop, ReadUntil. Probe can also collect
 * change notifications: watchChanges asks for them, placing the pointer clears them, handle stores
 * them, and shown gives a serial to look up among them.
 */
#include "probe.h"

#include <array>
#include <cstdio>
#include <ostream>
#include <utility>
#include <thread>

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include "xerror_trap.h"
#include "xhandles.h"

namespace xtest {

namespace {

// The constructor's error text spells this bound out as 5 s, so the two have to change together.
constexpr auto kMapBound = std::chrono::seconds(5);

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Only the alpha byte counts: 0x00FFFFFF is as transparent as 0.
bool Transparent(std::uint32_t pixel) { return (pixel >> 24) == 0; }

// FNV-1a in 32 bits. Bytes are taken from each pixel by shifting, lowest first, so the checksum is
// the same on hosts of either byte order. No pixels at all give the starting value, 811c9dc5 in
// hex.
std::uint32_t Fnv1a(const std::vector<std::uint32_t>& pixels) {
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t pixel : pixels)
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (pixel >> shift) & 0xFFu;
            hash *= 16777619u;
        }
    return hash;
}

// What the server shows now, as this client reads it, and its serial; nothing when that fails.
std::optional<CursorImage> CursorShown(Display* dpy, unsigned long* serial = nullptr) {
    // The handle releases Xlib's image on return, so pixels and name are copied out. On failure
    // the caller's serial is left untouched.
    x11::XFreeHandle<XFixesCursorImage> got(XFixesGetCursorImage(dpy));
    if (!got) return std::nullopt;
    if (serial != nullptr) *serial = got->cursor_serial;
    CursorImage image;
    image.width = got->width;
    image.height = got->height;
    image.xhot = got->xhot;
    image.yhot = got->yhot;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    image.argb.reserve(count);
    // Xlib hands each 32-bit pixel over in an unsigned long.
    for (std::size_t i = 0; i < count; ++i)
        image.argb.push_back(static_cast<std::uint32_t>(got->pixels[i]));
    if (got->name != nullptr) image.name = got->name;
    return image;
}

// Reads at least once, even with a timeout of zero. The last image comes back whether or not it
// was wanted, so callers must check it again; a failed read counts as not wanted and is retried.
std::optional<CursorImage> ReadUntil(const std::function<std::optional<CursorImage>()>& read,
                                     const std::function<bool(const CursorImage&)>& wanted,
                                     std::chrono::milliseconds timeout,
                                     const std::function<bool()>& worthWaiting = {}) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::optional<CursorImage> image = read();
        // The wanted image is looked for before worthWaiting is asked, so a change that was read
        // still counts when the client that made it has already ended.
        if ((image && wanted(*image)) || std::chrono::steady_clock::now() >= deadline) return image;
        if (worthWaiting && !worthWaiting()) return image;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

std::optional<cursorart::Art> ToArt(const CursorImage& image) {
    // The size check protects the indexing below, since a CursorImage can be filled in by hand
    // with too few pixels.
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<std::size_t>(image.width) * image.height)
        return std::nullopt;
    cursorart::Art art;
    art.hotX = image.xhot;
    art.hotY = image.yhot;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t pixel = image.argb[static_cast<std::size_t>(y) * image.width + x];
            // Matching is exact, so a single grey or half-transparent pixel such as 0x80000000
            // makes the whole image have no art.
            if (pixel == kOpaqueBlack)
                row += '#';
            else if (pixel == kOpaqueWhite)
                row += 'O';
            else if (Transparent(pixel))
                row += '.';
            else
                return std::nullopt;
        }
        art.rows.push_back(std::move(row));
    }
    return art;
}

cursorart::Art RingArt() {
    cursorart::Art art;
    art.rows.assign(32, std::string(32, '.'));
    // i runs from 2 to 13, so rows 2 and 13 and columns 2 and 13 form sides of 12 pixels that
    // share their corners. The middle falls at 7.5, and the hot spot takes 7.
    for (int i = 2; i < 14; ++i)
        art.rows[2][i] = art.rows[13][i] = art.rows[i][2] = art.rows[i][13] = '#';
    art.hotX = art.hotY = 7;
    return art;
}

bool ShowsRing(const std::optional<CursorImage>& image) {
    const auto art = image ? ToArt(*image) : std::nullopt;
    return art && *art == RingArt();
}

std::string Describe(const CursorImage& image) {
    std::string text = std::to_string(image.width) + "x" + std::to_string(image.height) + " hot (" +
                       std::to_string(image.xhot) + "," + std::to_string(image.yhot) + ") name \"" +
                       image.name + "\"\n";
    if (auto art = ToArt(image)) return text + cursorart::Format(*art);
    int opaque = 0, transparent = 0;
    for (std::uint32_t pixel : image.argb) {
        // The comparison adds 1 or 0. Translucent pixels are what remains: of 1024 with 300 opaque
        // and 700 transparent, 24 are left.
        opaque += (pixel >> 24) == 0xFF;
        transparent += Transparent(pixel);
    }
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", Fnv1a(image.argb));
    return text + "argb fnv1a " + checksum + " (" + std::to_string(opaque) + " opaque, " +
           std::to_string(static_cast<int>(image.argb.size()) - opaque - transparent) +
           " translucent, " + std::to_string(transparent) + " transparent pixels)\n";
}

std::string Describe(const std::optional<CursorImage>& image) {
    return image ? Describe(*image) : "no image\n";
}

void PrintTo(const CursorImage& image, std::ostream* os) { *os << Describe(image); }

// The size is a request: Xcursor picks the nearest one the theme has, so the dimensions are taken
// from the loaded image and may differ from it.
std::optional<CursorImage> ThemeImage(const std::string& name, const std::string& theme, int size) {
    x11::XcursorImageHandle loaded(
        XcursorLibraryLoadImage(name.c_str(), theme.c_str(), size));
    if (!loaded) return std::nullopt;
    CursorImage image;
    image.width = static_cast<int>(loaded->width);
    image.height = static_cast<int>(loaded->height);
    image.xhot = static_cast<int>(loaded->xhot);
    image.yhot = static_cast<int>(loaded->yhot);
    image.argb.assign(loaded->pixels,
                      loaded->pixels + static_cast<std::size_t>(image.width) * image.height);
    image.name = name;
    return image;
}

// ok_ turns true only once the window's MapNotify has come without an X error. The other ways out
// leave it false with error_ set, and read and watchChanges then refuse to work.
Probe::Probe(const std::string& display, std::string cursorName, bool fontCursor, int x, int y) {
    dpy_ = OpenDisplay(display);
    if (!dpy_) {
        error_ = "cannot open display " + display;
        return;
    }
    Display* dpy = dpy_.get();
    int errorBase = 0, major = 0, minor = 0;
    // Version 2 is what names cursors; asking for it is also what enables it.
    if (!XFixesQueryExtension(dpy, &eventBase_, &errorBase) ||
        !XFixesQueryVersion(dpy, &major, &minor) || major < 2) {
        error_ = "the server lacks XFixes 2";
        return;
    }
    x11::ErrorTrap trap(dpy);
    // Never freed: a freed cursor is not found by name, and the window would keep the old one.
    Cursor cursor = fontCursor ? XCreateFontCursor(dpy, XC_left_ptr)
                               : XcursorLibraryLoadCursor(dpy, cursorName.c_str());
    // A cursor id can be returned before the server has accepted the request behind it, so the
    // trap is asked as well as the id.
    if (cursor == None || trap.failed()) {
        error_ = fontCursor ? "cannot create the font cursor left_ptr"
                            : "the theme has no cursor " + cursorName;
        return;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    attributes.cursor = cursor;
    // Selected at creation, before the window is mapped; without it no MapNotify would arrive and
    // the loop below would run to its deadline.
    attributes.event_mask = StructureNotifyMask;
    // Placed where asked even under a window manager.
    attributes.override_redirect = True;
    window_ =
        XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(size_),
                      static_cast<unsigned>(size_), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWCursor | CWEventMask | CWOverrideRedirect, &attributes);
    XStoreName(dpy, window_, "xtest probe");
    XMapRaised(dpy, window_);
    const auto deadline = std::chrono::steady_clock::now() + kMapBound;
    XEvent event;
    while (NextEvent(dpy, event, deadline)) {
        if (event.type == MapNotify && event.xmap.window == window_) {
            ok_ = !trap.failed();
            if (!ok_) error_ = "X error while making the probe's window";
            return;
        }
    }
    error_ = "the probe's window was not mapped within 5 s";
}

Probe::~Probe() = default;

// Raising, moving and checking are repeated on each read, because other windows or another client
// may have covered the probe or moved the pointer since the last one.
std::optional<CursorImage> Probe::read() {
    if (!ok_) return std::nullopt;
    Display* dpy = dpy_.get();
    x11::ErrorTrap trap(dpy);
    const Window root = DefaultRootWindow(dpy);
    // Another window mapped over it since would show its own cursor instead.
    XRaiseWindow(dpy, window_);
    XWarpPointer(dpy, None, window_, 0, 0, 0, 0, size_ / 2, size_ / 2);
    XSync(dpy, False);
    Window rootReturn = 0, child = 0;
    int rootX, rootY, winX, winY;
    unsigned int mask;
    // The child reported is the direct child of the root under the pointer. It can be compared
    // with window_ because override_redirect keeps a window manager from putting the window inside
    // a frame.
    if (!XQueryPointer(dpy, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask) ||
        child != window_)
        return std::nullopt;
    std::optional<CursorImage> image = CursorShown(dpy);
    // Checked after the image is fetched, so an error in an earlier request of this read also
    // discards the image.
    if (trap.failed()) return std::nullopt;
    return image;
}

// A probe that is not ok gives nothing on each try, so this waits out the whole timeout unless
// worthWaiting ends it sooner.
std::optional<CursorImage> Probe::readUntil(const std::function<bool(const CursorImage&)>& wanted,
                                            std::chrono::milliseconds timeout,
                                            const std::function<bool()>& worthWaiting) {
    return ReadUntil([&] { return read(); }, wanted, timeout, worthWaiting);
}

// Notifications are selected before the search for bare root, whose pointer moves may cause some;
// pointAtWindow comes last and throws those away. Finding no bare spot is not a failure here:
// rootX_ stays -1 and pointAtRoot reports it.
bool Probe::watchChanges() {
    if (!ok_) return false;
    Display* dpy = dpy_.get();
    const Window root = DefaultRootWindow(dpy);
    XFixesSelectCursorInput(dpy, root, XFixesDisplayCursorNotifyMask);
    // A corner of the screen that no window covers, for a cursor set on the bare root.
    const int w = DisplayWidth(dpy, 0), h = DisplayHeight(dpy, 0);
    // On a screen of 1024 by 768 the places tried are (1020,4), (1020,764), (4,4) and (512,4). The
    // first where the root reports no child under the pointer is kept.
    for (auto [x, y] :
         std::array<std::pair<int, int>, 4>{{{w - 4, 4}, {w - 4, h - 4}, {4, 4}, {w / 2, 4}}}) {
        XWarpPointer(dpy, None, root, 0, 0, 0, 0, x, y);
        Window rootReturn = None, child = None;
        int rx, ry, wx, wy;
        unsigned mask;
        if (XQueryPointer(dpy, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) &&
            child == None) {
            rootX_ = x, rootY_ = y;
            break;
        }
    }
    pointAtWindow();
    return true;
}

int Probe::fd() const { return ConnectionNumber(dpy_.get()); }

// XPending also flushes requests still buffered and reads what the socket holds into Xlib's queue,
// where handle then finds it.
bool Probe::pending() const { return XPending(dpy_.get()) > 0; }

// The order matters: XSync waits until the server has handled the move, so notifications caused by
// it are already queued and get drained. Clearing notes_ afterwards means that what is recorded
// later belongs to later changes.
void Probe::place(unsigned long over, int x, int y) {
    Display* dpy = dpy_.get();
    // A window mapped over ours since would show its own cursor instead.
    if (over == window_) XRaiseWindow(dpy, window_);
    XWarpPointer(dpy, None, over, 0, 0, 0, 0, x, y);
    XSync(dpy, False);
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
    }
    notes_.clear();
}

void Probe::pointAtWindow() { place(window_, size_ / 2, size_ / 2); }

void Probe::pointAtRoot() {
    // A negative value means that no bare place was found. The pointer and the notes then stay as
    // they were, and only error_ tells of it.
    if (rootX_ < 0) {
        error_ = "no place where the pointer is over the bare root";
        return;
    }
    place(DefaultRootWindow(dpy_.get()), rootX_, rootY_);
}

// Notifications read in one call share the same time, so how finely changes can be told apart
// depends on how promptly the caller calls this after the socket becomes readable.
void Probe::handle(Clock::time_point now) {
    Display* dpy = dpy_.get();
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        // Extension events are numbered from a base the server assigns, so the type is compared
        // relative to the eventBase_ obtained in the constructor.
        if (event.type != eventBase_ + XFixesCursorNotify) continue;
        const auto& notify = reinterpret_cast<const XFixesCursorNotifyEvent&>(event);
        if (notify.subtype == XFixesDisplayCursorNotify)
            notes_.push_back({notify.cursor_serial, now});
    }
}

std::optional<Probe::Clock::time_point> Probe::firstNotified() const {
    if (notes_.empty()) return std::nullopt;
    return notes_.front().at;
}

std::optional<Probe::Clock::time_point> Probe::lastNotified() const {
    if (notes_.empty()) return std::nullopt;
    return notes_.back().at;
}

// Notes are kept in order of arrival, so the first match is the earliest. A serial can occur again
// when the display returns to a cursor shown before.
std::optional<Probe::Clock::time_point> Probe::notifiedOf(unsigned long serial) const {
    for (const Note& note : notes_)
        if (note.serial == serial) return note.at;
    return std::nullopt;
}

// Unlike read, this leaves the pointer alone. Image and serial come from the same reply, so the
// serial passed to notifiedOf belongs to exactly this image.
std::optional<Probe::Shown> Probe::shown() {
    Shown now;
    std::optional<CursorImage> image = CursorShown(dpy_.get(), &now.serial);
    if (!image) return std::nullopt;
    now.image = std::move(*image);
    return now;
}

// Losing the display here is how failure is recorded: ok() turns false and readAt gives nothing.
Viewer::Viewer(const std::string& display) {
    dpy_ = OpenDisplay(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Version 2 is what names cursors; asking for it is also what enables it.
    if (dpy_ && (!XFixesQueryExtension(dpy_.get(), &eventBase, &errorBase) ||
                 !XFixesQueryVersion(dpy_.get(), &major, &minor) || major < 2))
        dpy_.reset();
}

// Nothing is raised here, so a window covered at (x, y) by an unrelated one gives nothing, as the
// walk then never passes through it.
std::optional<CursorImage> Viewer::readAt(int x, int y, unsigned long window) {
    if (!dpy_) return std::nullopt;
    Display* dpy = dpy_.get();
    x11::ErrorTrap trap(dpy);  // a window may go while the pointer is over it
    const Window root = DefaultRootWindow(dpy);
    XWarpPointer(dpy, None, root, 0, 0, 0, 0, x, y);
    XSync(dpy, False);
    // Down from the root, through each window the pointer is in, to the deepest.
    bool inside = window == 0;
    Window at = root, rootReturn = 0, child = 0;
    int rootX, rootY, winX, winY;
    unsigned int mask;
    // Each round asks the window found in the last one for its own child under the pointer. Once
    // `window` has been passed, inside stays true, so ending in one of its descendants still
    // counts.
    while (XQueryPointer(dpy, at, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask) &&
           child != 0) {
        if (window == 0) return std::nullopt;  // over a window, not the bare root
        at = child;
        inside = inside || at == window;
    }
    // The position can differ when something else moved the pointer, or when (x, y) is off the
    // screen: x = 1030 on a screen 1024 wide is held at 1023, and nothing is returned.
    if (!inside || rootX != x || rootY != y) return std::nullopt;
    std::optional<CursorImage> image = CursorShown(dpy);
    if (trap.failed()) return std::nullopt;
    return image;
}

// A window that is not yet mapped at that place reads as nothing and is tried again, so this can
// be called before the window appears.
std::optional<CursorImage> Viewer::readAtUntil(
    int x, int y, unsigned long window, const std::function<bool(const CursorImage&)>& wanted,
    std::chrono::milliseconds timeout) {
    return ReadUntil([&] { return readAt(x, y, window); }, wanted, timeout);
}

}  // namespace xtest
