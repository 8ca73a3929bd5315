// virtual-pointer: a pointer device for a compositor that has none (sway headless), through
// wlroots' virtual pointer protocol, so that there is a cursor to see at all. It says "ready" on
// standard output once the compositor has the device, and keeps it until it is ended or the
// compositor goes.
//
// The protocol's two interfaces are described here by hand, from their published messages: no
// generated code, since wayland-protocols does not carry wlroots' own protocols.
#include <cstdio>
#include <cstring>

#include <wayland-client.h>

namespace {

extern const wl_interface kVirtualPointer;

const wl_interface* kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointer};

// zwlr_virtual_pointer_v1, version 1: its requests in their order.
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},         {"motion_absolute", "uuuuu", kNoTypes},
    {"button", "uuu", kNoTypes},         {"axis", "uuf", kNoTypes},
    {"frame", "", kNoTypes},             {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes},       {"axis_discrete", "uufi", kNoTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr};

// zwlr_virtual_pointer_manager_v1, version 1.
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreateTypes},
    {"destroy", "", kNoTypes},
};
const wl_interface kManager = {"zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};

constexpr unsigned kCreate = 0, kMotionAbsolute = 1, kFrame = 4;

struct Globals {
    wl_proxy* manager = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, kManager.name) == 0)
        globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManager, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("virtual-pointer: no Wayland display (WAYLAND_DISPLAY)\n", stderr);
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display);
    if (globals.manager == nullptr) {
        std::fputs("virtual-pointer: the compositor has no zwlr_virtual_pointer_manager_v1\n", stderr);
        return 1;
    }
    wl_proxy* pointer = wl_proxy_marshal_constructor(globals.manager, kCreate, &kVirtualPointer,
                                                     nullptr, nullptr);
    // Somewhere on the output, so that the cursor is drawn at once; the tests place it themselves.
    wl_proxy_marshal(pointer, kMotionAbsolute, 0u, 1u, 1u, 2u, 2u);
    wl_proxy_marshal(pointer, kFrame);
    if (wl_display_roundtrip(display) < 0) {
        std::fputs("virtual-pointer: the compositor closed the connection\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
