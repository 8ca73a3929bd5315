// Window properties read in one way: XGetWindowProperty's out-parameters and its buffer kept here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace x11 {

struct Property {
    Atom type = None;
    int format = 0;                    // 8, 16 or 32
    std::vector<unsigned long> items;  // one a datum, unsigned, whatever the format

    // Format 8 items as the bytes they are.
    std::string text() const;
};

// Up to `maxItems` of the property, if the window has it and its type is `type` (any type with
// AnyPropertyType). Nothing for a property that is missing or of another type, or when the request
// fails; errors are the caller's to trap (a window may be gone).
std::optional<Property> ReadProperty(Display* display, Window window, Atom property,
                                     Atom type = AnyPropertyType, long maxItems = 1024);

// The property's one 32-bit item (a CARDINAL, WINDOW or ATOM, say), if it holds exactly one.
std::optional<unsigned long> ReadSingle(Display* display, Window window, Atom property, Atom type);

}  // namespace x11
