#include "unnamed_arrows.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xfixes.h>

#include "xerror_trap.h"

namespace x11 {

namespace {

constexpr std::size_t kHeader = 5;  // source, width, height, x and y of the hot spot

struct ClientsDeleter {
    void operator()(XResClient* clients) const { XFree(clients); }
};

// The clients the server has, as X-Resource tells: each one's first id and the mask of its ids.
std::vector<std::pair<unsigned long, unsigned long>> Clients(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase)) return {};
    int count = 0;
    XResClient* raw = nullptr;
    if (!XResQueryClients(display, &count, &raw)) return {};
    std::unique_ptr<XResClient, ClientsDeleter> clients(raw);
    std::vector<std::pair<unsigned long, unsigned long>> all;
    for (int i = 0; i < count; ++i)
        all.emplace_back(clients.get()[i].resource_base, clients.get()[i].resource_mask);
    return all;
}

// The cursors the client with ids from `base` holds.
void CursorsOf(Display* display, unsigned long base, Atom cursorType, std::vector<Cursor>& into) {
    XResResourceIdSpec all{0, 0};
    long count = 0;
    XResResourceSizeValue* held = nullptr;
    if (XResQueryResourceBytes(display, base, 1, &all, &count, &held) != Success) return;
    for (long i = 0; i < count; ++i) {
        // The resource's id and type, first of what X-Resource tells of its size.
        [[maybe_unused]] const auto& [id, bytes, references, uses] = held[i].size;
        if (id.type == cursorType) into.push_back(id.resource);
    }
    XResResourceSizeValuesDestroy(count, held);
}

// The windows the pointer is in, from its screen's root down to the deepest.
std::vector<Window> PointerPath(Display* display) {
    std::vector<Window> path;
    Window root = None, child = None;
    int rootX, rootY, x, y;
    unsigned int mask;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    for (Window at = root; at != None;) {
        path.push_back(at);
        if (!XQueryPointer(display, at, &root, &child, &rootX, &rootY, &x, &y, &mask)) break;
        at = child;
    }
    return path;
}

}  // namespace

std::vector<unsigned long> EncodeReached(std::span<const ReachedArrow> reached) {
    std::vector<unsigned long> items;
    for (const ReachedArrow& arrow : reached) {
        const XcursorImage& image = *arrow.original;
        items.insert(items.end(), {arrow.source, image.width, image.height, image.xhot, image.yhot});
        items.insert(items.end(), image.pixels, image.pixels + std::size_t{image.width} * image.height);
    }
    return items;
}

std::vector<ReachedArrow> DecodeReached(std::span<const unsigned long> items) {
    std::vector<ReachedArrow> reached;
    while (items.size() >= kHeader && reached.size() < kMostReached) {
        const unsigned long width = items[1], height = items[2], xhot = items[3], yhot = items[4];
        if (width == 0 || height == 0 || width > kLargestReached || height > kLargestReached ||
            xhot >= width || yhot >= height || items.size() - kHeader < width * height)
            break;
        XcursorImageHandle image(XcursorImageCreate(static_cast<int>(width), static_cast<int>(height)));
        if (!image) break;
        image->xhot = static_cast<XcursorDim>(xhot);
        image->yhot = static_cast<XcursorDim>(yhot);
        for (std::size_t i = 0; i < width * height; ++i)
            image->pixels[i] = static_cast<XcursorPixel>(items[kHeader + i]);
        reached.push_back({items[0], std::move(image)});
        items = items.subspan(kHeader + width * height);
    }
    return reached;
}

XcursorImageHandle UnnamedCursorShown(Display* display, unsigned long serial) {
    XFreeHandle<XFixesCursorImage> shown(XFixesGetCursorImage(display));
    if (!shown || shown->cursor_serial != serial) return nullptr;
    if (shown->name != nullptr && *shown->name != '\0') return nullptr;
    if (shown->width == 0 || shown->height == 0 || shown->width > kLargestReached ||
        shown->height > kLargestReached)
        return nullptr;
    XcursorImageHandle image(XcursorImageCreate(shown->width, shown->height));
    if (!image) return nullptr;
    image->xhot = shown->xhot;
    image->yhot = shown->yhot;
    // Xlib hands each 32-bit pixel over in an unsigned long.
    for (std::size_t i = 0; i < std::size_t{shown->width} * shown->height; ++i)
        image->pixels[i] = static_cast<XcursorPixel>(shown->pixels[i]);
    return image;
}

// The clients of the windows under the pointer first, deepest first (the cursor in view is one
// of theirs, or of a window around them); then every other, since a client may set its cursor on
// another's window (as a window manager sets the root's).
FindOutcome FindCursorShown(Display* display, unsigned long serial, unsigned long ownBase,
                            Cursor& found) {
    ErrorTrap trap(display);  // a cursor may be one that cannot be shown
    const auto clients = Clients(display);
    if (clients.empty()) return FindOutcome::NotFound;
    const std::vector<Window> path = PointerPath(display);
    if (path.empty()) return FindOutcome::NotFound;
    std::vector<unsigned long> order;
    auto add = [&](unsigned long base) {
        if (base != ownBase && std::ranges::find(order, base) == order.end()) order.push_back(base);
    };
    for (auto window = path.rbegin(); window != path.rend(); ++window)
        for (const auto& [base, mask] : clients)
            if ((*window & ~mask) == base && base != 0) add(base);
    for (const auto& [base, mask] : clients) add(base);
    const Atom cursorType = XInternAtom(display, "CURSOR", False);
    std::vector<Cursor> candidates;
    for (unsigned long base : order) CursorsOf(display, base, cursorType, candidates);
    if (candidates.empty()) return FindOutcome::NotFound;

    // The pointer's events wait while it is grabbed (GrabModeSync), and go on when it is let go.
    if (XGrabPointer(display, path.back(), False, 0, GrabModeSync, GrabModeAsync, None, None,
                     CurrentTime) != GrabSuccess)
        return FindOutcome::Busy;
    found = None;
    for (Cursor candidate : candidates) {
        XChangeActivePointerGrab(display, 0, candidate, CurrentTime);
        XFreeHandle<XFixesCursorImage> shown(XFixesGetCursorImage(display));
        if (shown && shown->cursor_serial == serial) {
            found = candidate;
            break;
        }
    }
    XUngrabPointer(display, CurrentTime);
    return found != None ? FindOutcome::Found : FindOutcome::NotFound;
}

std::optional<std::pair<unsigned long, unsigned long>> ClientIdsOf(Display* display,
                                                                    unsigned long resource) {
    for (const auto& [base, mask] : Clients(display))
        if ((resource & ~mask) == base) return std::pair{base, mask};
    return std::nullopt;
}

}  // namespace x11
