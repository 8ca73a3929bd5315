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
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return {};
    int count = 0;
    DeviceInfoHandle devices(XIQueryDevice(display, XIAllMasterDevices, &count));
    std::vector<int> pointers;
    for (int i = 0; devices && i < count; ++i)
        if (devices.get()[i].use == XIMasterPointer) pointers.push_back(devices.get()[i].deviceid);
    return pointers;
}

void DefineRootCursor(Display* display, Cursor cursor, bool devices) {
    const Window root = DefaultRootWindow(display);
    XDefineCursor(display, root, cursor);
    if (!devices) return;
    for (int pointer : MasterPointers(display)) XIDefineCursor(display, pointer, root, cursor);
}

void UndefineRootCursor(Display* display, bool devices) {
    const Window root = DefaultRootWindow(display);
    XUndefineCursor(display, root);
    if (!devices) return;
    for (int pointer : MasterPointers(display)) XIUndefineCursor(display, pointer, root);
}

}  // namespace x11
