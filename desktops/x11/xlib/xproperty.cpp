/*
 * Fetches a window property in a single request and widens its items, whatever their format, into
 * one vector, so that callers never touch Xlib's buffer. ReadSingle builds on ReadProperty and
 * accepts only a lone 32-bit item.
 */
#include "xproperty.h"

#include <cstdint>

#include "xhandles.h"

namespace x11 {

std::string Property::text() const {
    std::string out;
    // Other formats give an empty string, the same as a format 8 property with no items.
    if (format != 8) return out;
    out.reserve(items.size());
    for (unsigned long item : items) out += static_cast<char>(item);
    return out;
}

std::optional<Property> ReadProperty(Display* display, Window window, Atom property, Atom type,
                                     long maxItems) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, maxItems, False, type,
                                          &actualType, &format, &count, &after, &data);
    // Takes the buffer before the first return, so that no path below has to free it.
    XFreeHandle<unsigned char> owned(data);
    if (status != Success || actualType == None) return std::nullopt;
    // On a type mismatch Xlib still reports Success, with the actual type and no items; without
    // this test the caller would get an empty property instead of nothing.
    if (type != AnyPropertyType && actualType != type) return std::nullopt;
    Property out;
    out.type = actualType;
    out.format = format;
    out.items.reserve(count);
    for (unsigned long i = 0; data != nullptr && i < count; ++i) {
        switch (format) {
        case 8: out.items.push_back(data[i]); break;
        case 16: out.items.push_back(reinterpret_cast<const unsigned short*>(data)[i]); break;
        // Xlib hands 32-bit items over as longs, sign-extended: the item is the low 32 bits.
        case 32:
            // Where long has 64 bits, 0xFFFFFFFF arrives as -1; the cast makes it 4294967295
            // again.
            out.items.push_back(static_cast<std::uint32_t>(reinterpret_cast<const long*>(data)[i]));
            break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::optional<unsigned long> ReadSingle(Display* display, Window window, Atom property, Atom type) {
    // Two asked for, so that a property holding more than one is seen to.
    std::optional<Property> value = ReadProperty(display, window, property, type, 2);
    if (!value || value->format != 32 || value->items.size() != 1) return std::nullopt;
    return value->items.front();
}

}  // namespace x11
