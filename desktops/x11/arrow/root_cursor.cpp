/*
 * Sets or undefines the root window's cursor, through the core protocol and, where asked, for each
 * master pointer through XInput 2. The forms taking a flag look up the pointers and pass them to
 * the forms taking a list, which only queue requests; sending them is left to the caller's next
 * flush or round trip.
 */
#include "root_cursor.h"

#include <memory>
#include <optional>

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>

#include "xerror_trap.h"
#include "xproperty.h"

namespace x11 {

namespace {

struct DeviceInfoDeleter {
    void operator()(XIDeviceInfo* info) const { XIFreeDeviceInfo(info); }
};
using DeviceInfoHandle = std::unique_ptr<XIDeviceInfo, DeviceInfoDeleter>;

}  // namespace

std::vector<int> MasterPointers(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return {};
    // XInput 2 is spoken only after this client has said which version it speaks.
    int major = 2, minor = 0;
    // `major` goes in as the version wanted and comes back as the one the server supports.
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return {};
    int count = 0;
    DeviceInfoHandle devices(XIQueryDevice(display, XIAllMasterDevices, &count));
    std::vector<int> pointers;
    // The query returns master keyboards as well, so they are filtered out; a null result yields
    // an empty list.
    for (int i = 0; devices && i < count; ++i)
        if (devices.get()[i].use == XIMasterPointer) pointers.push_back(devices.get()[i].deviceid);
    return pointers;
}

void DefineRootCursorFor(Display* display, Cursor cursor, std::span<const int> pointers) {
    const Window root = DefaultRootWindow(display);
    XDefineCursor(display, root, cursor);
    for (int pointer : pointers) XIDefineCursor(display, pointer, root, cursor);
}

void UndefineRootCursorFor(Display* display, std::span<const int> pointers) {
    const Window root = DefaultRootWindow(display);
    XUndefineCursor(display, root);
    for (int pointer : pointers) XIUndefineCursor(display, pointer, root);
}

// Without `devices` the lookup and its round trips are skipped.
void DefineRootCursor(Display* display, Cursor cursor, bool devices) {
    DefineRootCursorFor(display, cursor, devices ? MasterPointers(display) : std::vector<int>{});
}

void UndefineRootCursor(Display* display, bool devices) {
    UndefineRootCursorFor(display, devices ? MasterPointers(display) : std::vector<int>{});
}

}  // namespace x11
