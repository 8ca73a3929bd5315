#include "arrow_replace.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include "arrow_shape.h"
#include "root_cursor.h"
#include "xerror_trap.h"
#include "xhandles.h"
#include "xproperty.h"

namespace x11 {

namespace {

// Makes the source that will stand for one name; None on failure.
using SourceMaker = std::function<Cursor(Display*, const char* name)>;

// What a generation sets the root's cursor to.
enum class RootCursor {
    TheNewArrow,     // its own left_ptr
    AsWithoutMoxel,  // the theme's arrow under a window manager, the server's own without one
};

struct Generation {
    ArrowChange change = ArrowChange::NotMade;
    Window mark = None;
    std::array<Cursor, std::size(kArrowNames)> cursors{};
};

// Instead of Xlib's exit when the server goes away mid-generation: the connection is marked
// dead, later calls on it do nothing, and the generation reports failure.
void NoteLostServer(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

std::optional<unsigned long> ReadId(Display* display, Window window, Atom property) {
    return ReadSingle(display, window, property, XA_CARDINAL);
}

void WriteId(Display* display, Window window, Atom property, unsigned long id) {
    XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
}

// The generation's mark: an unmapped window that carries its own id, so that the next generation
// can tell it from a window of another client that happens to get the same id later.
Window MakeMark(Display* display, Atom property) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window mark = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0,
                                      InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
    WriteId(display, mark, property, mark);
    return mark;
}

bool IsMark(Display* display, Window window, Atom property) {
    ErrorTrap trap(display);  // the window may be long gone
    std::optional<unsigned long> id = ReadId(display, window, property);
    return !trap.failed() && id == window;
}

// One generation, as described in the header. Until its sources are all made nothing is retained;
// once the changes by name are made it is kept whatever follows.
Generation PutInPlace(const std::string& displayName, const SourceMaker& makeSource,
                      RootCursor rootCursor) {
    Generation made;
    bool lost = false;  // outlives the connection, which may still report its loss as it closes
    DisplayHandle owner = OpenDisplay(displayName);
    if (!owner) return made;
    Display* display = owner.get();
    XSetIOErrorExitHandler(display, NoteLostServer, &lost);
    ErrorTrap trap(display);
    if (!CanChangeArrow(display)) return made;

    const Atom property = XInternAtom(display, kRetainedProperty, False);
    // One source a name: changed cursors share their source's name, so a source shared by two
    // names would leave one of them unfindable by the next change.
    std::vector<std::pair<Cursor, const char*>> sources;
    for (const char* name : kArrowNames) {
        const Cursor source = makeSource(display, name);
        if (source == None) return made;  // what was made goes with the connection
        XFixesSetCursorName(display, source, name);
        sources.emplace_back(source, name);
    }
    const Window mark = MakeMark(display, property);
    if (trap.failed() || lost) return made;

    // Retained from here on: the changes that follow make clients' cursors refer to the sources.
    XSetCloseDownMode(display, RetainPermanent);
    // Taking the place and handing over the property in one step, so that two generations made
    // at once cannot kill the one left in place.
    const Window root = DefaultRootWindow(display);
    XGrabServer(display);
    for (const auto& [source, name] : sources) XFixesChangeCursorByName(display, source, name);
    std::optional<unsigned long> previous = ReadId(display, root, property);
    if (previous && (*previous == mark || !IsMark(display, *previous, property))) previous.reset();
    // The root's cursor is the one cursor most windows show that no change by name may reach; it
    // refers to this generation's source from now on, as the replaced cursors do, and nothing of
    // the root may refer to the generation before once it is freed.
    const bool managed = WindowManagerRuns(display);
    const bool devices = managed || (previous && RootHasDeviceCursors(display, *previous));
    const Cursor arrow = sources.front().first;
    if (rootCursor == RootCursor::TheNewArrow || managed)
        DefineRootCursor(display, arrow, devices);
    else
        UndefineRootCursor(display, devices);
    if (devices) NoteRootDeviceCursors(display, mark);
    const bool changed = !trap.failed();
    if (previous) XKillClient(display, *previous);
    WriteId(display, root, property, mark);
    XUngrabServer(display);
    XSync(display, False);
    made.change = changed && !lost ? ArrowChange::Made : ArrowChange::Uncertain;
    made.mark = mark;
    for (std::size_t i = 0; i < sources.size(); ++i) made.cursors[i] = sources[i].first;
    return made;
}

Cursor ThemeSource(Display* display, const char* name) {
    const char* theme = XcursorGetTheme(display);
    const int size = XcursorGetDefaultSize(display);
    XcursorImagesHandle images(XcursorLibraryLoadImages(name, theme, size));
    if (!images) images.reset(XcursorLibraryLoadImages("left_ptr", theme, size));
    if (images && images->nimage > 0) return XcursorImagesLoadCursor(display, images.get());
    return XCreateFontCursor(display, XC_left_ptr);
}

}  // namespace

bool CanChangeArrow(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XFixesQueryExtension(display, &eventBase, &errorBase) &&
           XFixesQueryVersion(display, &major, &minor) && major >= 2;
}

ArrowReplacer::ArrowReplacer(std::string displayName) : displayName_(std::move(displayName)) {}

// Made, the new generation is the one in place; not made, the one before still is; uncertain,
// none surely is.
ArrowChange ArrowReplacer::apply(std::span<const std::uint8_t> shape) {
    XcursorImageHandle image = ShapeToImage(shape);
    if (!image) return ArrowChange::NotMade;
    const Generation made = PutInPlace(
        displayName_,
        [&](Display* display, const char*) { return XcursorImageLoadCursor(display, image.get()); },
        RootCursor::TheNewArrow);
    if (made.change == ArrowChange::Made) {
        ArrowInPlace ours{made.mark, made.cursors, image->width, image->height, image->xhot,
                          image->yhot, {}};
        ours.argb.assign(image->pixels, image->pixels + std::size_t{image->width} * image->height);
        inPlace_ = std::move(ours);
    } else if (made.change == ArrowChange::Uncertain) {
        inPlace_.reset();
    }
    return made.change;
}

ArrowChange ArrowReplacer::restoreOriginal() {
    const ArrowChange change =
        PutInPlace(displayName_, ThemeSource, RootCursor::AsWithoutMoxel).change;
    if (change != ArrowChange::NotMade) inPlace_.reset();
    return change;
}

Window RetainedGeneration(Display* display) {
    const Atom property = XInternAtom(display, kRetainedProperty, True);
    if (property == None) return None;
    return ReadId(display, DefaultRootWindow(display), property).value_or(None);
}

bool RootHasDeviceCursors(Display* display, Window mark) {
    if (WindowManagerRuns(display)) return true;
    const Atom property = XInternAtom(display, kRootDevicesProperty, False);
    ErrorTrap trap(display);  // the mark may be gone
    const std::optional<unsigned long> noted = ReadId(display, mark, property);
    return !trap.failed() && noted == 1;
}

void NoteRootDeviceCursors(Display* display, Window mark) {
    WriteId(display, mark, XInternAtom(display, kRootDevicesProperty, False), 1);
}

bool GenerationInPlace(Display* display, Window mark) {
    const Atom property = XInternAtom(display, kRetainedProperty, True);
    return mark != None && property != None && RetainedGeneration(display) == mark &&
           IsMark(display, mark, property);
}

}  // namespace x11
