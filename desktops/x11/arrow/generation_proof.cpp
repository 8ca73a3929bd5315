#include "generation_proof.h"

#include <array>
#include <iterator>
#include <optional>

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>

#include "arrow_shape.h"
#include "xerror_trap.h"
#include "xhandles.h"
#include "xproperty.h"

namespace x11 {

namespace {

// What a generation's client may hold besides its mark and cursors, as the server names the kinds.
enum Kind { kWindow, kCursor, kGc, kFont, kOtherClient, kInputClient, kKinds };
constexpr const char* kKindNames[kKinds] = {"WINDOW", "CURSOR", "GC", "FONT", "OTHER CLIENT",
                                            "INPUTCLIENT"};

bool LooksLikeAMark(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.c_class == InputOnly && attributes.override_redirect &&
           attributes.map_state == IsUnmapped && attributes.width == 1 && attributes.height == 1;
}

// The client's resources, kind by kind, are those a generation has.
bool HoldsWhatAGenerationHolds(Display* display, Window mark) {
    int eventBase = 0, errorBase = 0;
    if (!XResQueryExtension(display, &eventBase, &errorBase)) return false;
    int count = 0;
    XResType* raw = nullptr;
    if (!XResQueryClientResources(display, mark, &count, &raw)) return false;
    XFreeHandle<XResType> held(raw);
    // The server names a kind when it first tells of it: one it has not named yet is held by no
    // one.
    std::array<Atom, kKinds> kinds{};
    XInternAtoms(display, const_cast<char**>(kKindNames), kKinds, True, kinds.data());
    std::array<unsigned, kKinds> counts{};
    for (int i = 0; i < count; ++i) {
        const XResType& type = held.get()[i];
        if (type.count == 0) continue;
        std::size_t kind = 0;
        while (kind < kKinds && (kinds[kind] == None || kinds[kind] != type.resource_type)) ++kind;
        if (kind == kKinds) return false;
        counts[kind] += type.count;
    }
    return counts[kWindow] == 1 && counts[kCursor] >= std::size(kArrowNames) &&
           counts[kGc] <= static_cast<unsigned>(ScreenCount(display)) && counts[kFont] <= 1;
}

}  // namespace

bool IsProvenGeneration(Display* display, Window mark, Atom property) {
    if (mark == None) return false;
    ErrorTrap trap(display);  // the window may be gone, and its client with it
    const std::optional<unsigned long> id = ReadSingle(display, mark, property, XA_CARDINAL);
    const bool proven = id == mark && LooksLikeAMark(display, mark) &&
                        HoldsWhatAGenerationHolds(display, mark);
    return proven && !trap.failed();
}

}  // namespace x11
