/*
 * Sends the whole table of names in a single XInternAtoms call, made for its effect on Xlib's own
 * atom cache, which answers later lookups on the same connection.
 */
#include "toolkit_atoms.h"

#include <array>
#include <iterator>

namespace x11 {

namespace {

// FLTK 1.3's, in the order it asks; then the one Xlib asks for when FLTK names a new window.
constexpr const char* kToolkitAtoms[] = {
    "WM_DELETE_WINDOW",
    "WM_PROTOCOLS",
    "_MOTIF_WM_HINTS",
    "TARGETS",
    "CLIPBOARD",
    "TIMESTAMP",
    "PRIMARY_TIMESTAMP",
    "CLIPBOARD_TIMESTAMP",
    "XdndAware",
    "XdndSelection",
    "XdndEnter",
    "XdndTypeList",
    "XdndPosition",
    "XdndLeave",
    "XdndDrop",
    "XdndStatus",
    "XdndActionCopy",
    "XdndFinished",
    "text/uri-list",
    "text/plain;charset=UTF-8",
    "text/plain;charset=utf-8",
    "text/plain",
    "TEXT",
    "COMPOUND_TEXT",
    "UTF8_STRING",
    "image/bmp",
    "image/png",
    "INCR",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_FULLSCREEN_MONITORS",
    "_NET_WORKAREA",
    "_NET_WM_ICON",
    "_NET_ACTIVE_WINDOW",
    "WM_LOCALE_NAME",
};

}  // namespace

void InternToolkitAtoms(Display* display) {
    // Xlib needs room for the results, but nobody reads them here.
    std::array<Atom, std::size(kToolkitAtoms)> atoms{};
    // False makes the server create names it does not know yet, so each one has an atom to cache.
    // The cast only satisfies Xlib's signature.
    XInternAtoms(display, const_cast<char**>(kToolkitAtoms), static_cast<int>(atoms.size()), False,
                 atoms.data());
}

}  // namespace x11
