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

constexpr int kMostScreens = sizeof(ScreenSet) * 8;

int Screens(Display* display) {
    return ScreenCount(display) < kMostScreens ? ScreenCount(display) : kMostScreens;
}

}  // namespace

ScreenSet AllScreens(Display* display) {
    const int screens = Screens(display);
    return screens == kMostScreens ? ~ScreenSet{0} : ScreenBit(screens) - 1;
}

ScreenSet ManagedScreens(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    ScreenSet managed = 0;
    for (int screen = 0; screen < Screens(display); ++screen) {
        ErrorTrap trap(display);  // the window named may be gone
        const auto window = ReadSingle(display, RootWindow(display, screen), check, XA_WINDOW);
        if (!window) continue;
        const auto itself = ReadSingle(display, *window, check, XA_WINDOW);
        if (!trap.failed() && itself == window) managed |= ScreenBit(screen);
    }
    return managed;
}

std::vector<int> MasterPointers(Display* display) {
    int opcode = 0, event = 0, error = 0;
    // On Xwayland the compositor's own window manager keeps the root's core cursor, anew at each
    // theme change of the session; a pointer device's cursor on the root, which cannot be taken
    // off, would hide those for the rest of Xwayland's life. Its devices are left as found.
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return {};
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

void SetRootCursors(Display* display, Cursor cursor, std::span<const int> pointers,
                    ScreenSet devices, ScreenSet undefined) {
    for (int screen = 0; screen < Screens(display); ++screen) {
        const Window root = RootWindow(display, screen);
        const bool withDevices = (devices & ScreenBit(screen)) != 0;
        if ((undefined & ScreenBit(screen)) != 0) {
            XUndefineCursor(display, root);
            if (withDevices)
                for (int pointer : pointers) XIUndefineCursor(display, pointer, root);
            continue;
        }
        XDefineCursor(display, root, cursor);
        if (withDevices)
            for (int pointer : pointers) XIDefineCursor(display, pointer, root, cursor);
    }
}

void DefineRootCursor(Display* display, Cursor cursor, ScreenSet devices) {
    SetRootCursors(display, cursor, devices != 0 ? MasterPointers(display) : std::vector<int>{},
                   devices);
}

}  // namespace x11
