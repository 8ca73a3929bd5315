/*
 * Turns the integer keys under which X requests are counted into readable names. Core opcodes and
 * the minor opcodes of extensions are fixed by their protocols and stand in two constant tables.
 * The major opcode of an extension is assigned by the server, so the constructor asks for it and
 * keeps a map from opcode to extension name. A lookup then needs no connection, and a request the
 * tables do not hold still gets a name made from its number.
 */
#include "request_names.h"

#include <X11/Xlib.h>

#include "xhandles.h"
#include "xserver.h"

namespace bench {

namespace {

// The core requests that have replies.
const std::map<int, const char*> kCore = {{3, "GetWindowAttributes"},
                                          {14, "GetGeometry"},
                                          {15, "QueryTree"},
                                          {16, "InternAtom"},
                                          {17, "GetAtomName"},
                                          {20, "GetProperty"},
                                          {21, "ListProperties"},
                                          {23, "GetSelectionOwner"},
                                          {26, "GrabPointer"},
                                          {31, "GrabKeyboard"},
                                          {38, "QueryPointer"},
                                          {39, "GetMotionEvents"},
                                          {40, "TranslateCoordinates"},
                                          {43, "GetInputFocus (Xlib's XSync)"},
                                          {44, "QueryKeymap"},
                                          {47, "QueryFont"},
                                          {48, "QueryTextExtents"},
                                          {49, "ListFonts"},
                                          {50, "ListFontsWithInfo"},
                                          {52, "GetFontPath"},
                                          {73, "GetImage"},
                                          {83, "ListInstalledColormaps"},
                                          {84, "AllocColor"},
                                          {85, "AllocNamedColor"},
                                          {86, "AllocColorCells"},
                                          {87, "AllocColorPlanes"},
                                          {91, "QueryColors"},
                                          {92, "LookupColor"},
                                          {97, "QueryBestSize"},
                                          {98, "QueryExtension"},
                                          {99, "ListExtensions"},
                                          {101, "GetKeyboardMapping"},
                                          {103, "GetKeyboardControl"},
                                          {106, "GetPointerControl"},
                                          {108, "GetScreenSaver"},
                                          {110, "ListHosts"},
                                          {116, "SetPointerMapping"},
                                          {117, "GetPointerMapping"},
                                          {118, "SetModifierMapping"},
                                          {119, "GetModifierMapping"}};

// Of the extensions' requests with replies, those a desktop program commonly waits for.
const std::map<std::string, std::map<int, const char*>> kExtension = {
    {"BIG-REQUESTS", {{0, "Enable"}}},
    {"XFIXES",
     {{0, "QueryVersion"},
      {4, "GetCursorImage"},
      {22, "GetCursorName"},
      {25, "GetCursorImageAndName"}}},
    {"RENDER", {{0, "QueryVersion"}, {1, "QueryPictFormats"}}},
    {"XKEYBOARD",
     {{0, "UseExtension"},
      {6, "GetState"},
      {8, "GetControls"},
      {10, "GetMap"},
      {17, "GetNames"},
      {24, "GetDeviceInfo"}}},
    {"XInputExtension",
     {{1, "GetExtensionVersion"}, {47, "XIQueryVersion"}, {48, "XIQueryDevice"}}},
    {"RANDR", {{0, "QueryVersion"}}},
    {"XINERAMA", {{0, "QueryVersion"}, {4, "IsActive"}, {5, "QueryScreens"}}},
    {"MIT-SHM", {{0, "QueryVersion"}}},
    {"SYNC", {{0, "Initialize"}}},
    {"DAMAGE", {{0, "QueryVersion"}}},
    {"Generic Event Extension", {{0, "QueryVersion"}}},
    {"X-Resource", {{0, "QueryVersion"}}},
};

}  // namespace

// Fills the map once; lookups only read it. The display has to be on the server whose requests
// were counted, as another server may give the same extension a different opcode.
RequestNames::RequestNames(const std::string& display) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
    // Without a connection the map stays empty and lookups still work, only less readably:
    // "extension 138 request 4".
    if (!dpy) return;
    int count = 0;
    char** names = XListExtensions(dpy.get(), &count);
    for (int i = 0; i < count; ++i) {
        int major = 0, event = 0, error = 0;
        // The call wants places for the first event and error codes too, but the keys carry only
        // the major opcode. The name is copied into the map, so it outlasts the list freed below.
        if (XQueryExtension(dpy.get(), names[i], &major, &event, &error))
            extensions_[major] = names[i];
    }
    if (names != nullptr) XFreeExtensionList(names);
}

std::string RequestNames::operator()(int key) const {
    // No request has a negative opcode, which leaves these keys free for the round trip that
    // setting up a connection costs.
    if (key < 0) return "the connection's setup";
    // Opcodes up to 127 belong to the core protocol, and there the key is the opcode itself: 16
    // gives "InternAtom", while 1, which is not in the table, gives "core request 1".
    if (key < 128) {
        const auto core = kCore.find(key);
        return core != kCore.end() ? core->second : "core request " + std::to_string(key);
    }
    // An extension's key is its major opcode times 256 plus the minor one. If XFIXES has major
    // 138, GetCursorImage is 138 × 256 + 4 = 35332, which divides back into 138 and 4.
    const int major = key / 256, minor = key % 256;
    const auto ext = extensions_.find(major);
    const std::string name =
        ext != extensions_.end() ? ext->second : "extension " + std::to_string(major);
    // This table goes by name because the opcodes vary, so its spelling must be the server's own.
    // An extension or a minor opcode it lacks falls through to the last line, as in "RENDER
    // request 7".
    const auto known = kExtension.find(name);
    if (known != kExtension.end()) {
        const auto request = known->second.find(minor);
        if (request != known->second.end()) return name + " " + request->second;
    }
    return name + " request " + std::to_string(minor);
}

}  // namespace bench
