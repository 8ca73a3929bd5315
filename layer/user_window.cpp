// USER: window classes and windows.
#include <cstdint>

#include "system.h"

using layer::Service;
using layer::ShowState;
using layer::Sys;

namespace {

// A value that fits in 16 bits is an atom in the place of a name and must not be read as a string.
// Null passes this test too.
bool IsAtom(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

}  // namespace

ATOM WINAPI RegisterClass(const WNDCLASS FAR* lpwc) {
    layer::System& sys = Sys();
    if (lpwc == nullptr || lpwc->lpfnWndProc == nullptr || lpwc->lpszClassName == nullptr ||
        IsAtom(lpwc->lpszClassName) || sys.machine().fails(Service::RegisterClass))
        return 0;
    // Names that differ only in case share a key, so registering "Grid" after "GRID" fails with 0.
    std::string key = layer::System::classKey(lpwc->lpszClassName);
    if (key.empty() || sys.classes.contains(key)) return 0;
    ATOM atom = sys.newHandle();
    if (atom == 0) return 0;
    layer::WindowClassEntry& entry = sys.classes[key];
    entry = layer::WindowClassEntry{*lpwc, lpwc->lpszClassName, atom};
    // The caller may free or reuse its name buffer after this call; entry.name keeps the spelling
    // it gave.
    entry.wc.lpszClassName = nullptr;  // the name is kept by value, not the pointer
    return atom;
}

HWND WINAPI CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                         int nWidth, int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst,
                         void FAR* lpvParam) {
    return CreateWindowEx(0, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight,
                          hwndParent, hmenu, hinst, lpvParam);
}

// WM_CREATE reaches the window procedure before this returns; -1 from it refuses the window.
// Its lParam carries no CREATESTRUCT: a host pointer does not fit in 32 bits.
HWND WINAPI CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                           DWORD dwStyle, int, int, int, int, HWND, HMENU, HINSTANCE hinst,
                           void FAR*) {
    layer::System& sys = Sys();
    if (lpszClassName == nullptr || IsAtom(lpszClassName) ||
        sys.machine().fails(Service::CreateWindow))
        return 0;
    auto cls = sys.classes.find(layer::System::classKey(lpszClassName));
    if (cls == sys.classes.end()) return 0;

    HWND hwnd = sys.newHandle();
    if (hwnd == 0) return 0;
    // References into the map survive the adding of other windows, so w holds even if more are
    // created, but not once this window is destroyed.
    layer::WindowSlot& w = sys.windowTable[hwnd];
    w.hwnd = hwnd;
    w.className = cls->second.name;
    w.title = lpszWindowName == nullptr ? "" : lpszWindowName;
    w.style = dwStyle;
    w.exStyle = dwExStyle;
    w.instance = hinst;
    // The procedure is copied into the window, so send needs no class lookup.
    w.proc = cls->second.wc.lpfnWndProc;
    // Built before WM_CREATE goes out, so the procedure can already fetch the menu and append its
    // own items.
    if (dwStyle & WS_SYSMENU) sys.buildSystemMenu(w);
    if (w.acceptsFiles()) sys.desktop().acceptDrops(hwnd);

    if (sys.send(hwnd, WM_CREATE, 0, 0) == -1) {
        // A refused window still gets WM_DESTROY, unless its procedure has already destroyed it,
        // in which case nothing is left to do.
        sys.destroy(hwnd);
        return 0;
    }
    // The slot is looked up afresh because the procedure may have destroyed the window during
    // WM_CREATE; the caller then gets 0. WS_MINIMIZE counts only together with WS_VISIBLE.
    if (layer::WindowSlot* created = sys.findWindow(hwnd); created && (dwStyle & WS_VISIBLE))
        sys.show(*created, (dwStyle & WS_MINIMIZE) ? ShowState::Iconic : ShowState::Normal);
    return sys.findWindow(hwnd) ? hwnd : 0;
}

// TRUE when the window was visible before.
BOOL WINAPI ShowWindow(HWND hwnd, int nCmdShow) {
    layer::System& sys = Sys();
    layer::WindowSlot* w = sys.findWindow(hwnd);
    if (w == nullptr) return FALSE;
    // Read before the switch changes the state. An icon counts as visible.
    bool wasVisible = w->show != ShowState::Hidden;
    switch (nCmdShow) {
    case SW_HIDE: sys.show(*w, ShowState::Hidden); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: sys.show(*w, ShowState::Iconic); break;
    case SW_SHOWMAXIMIZED: sys.show(*w, ShowState::Maximized); break;
    case SW_SHOW:
    case SW_SHOWNA:
        // An icon or a maximized window is already shown and keeps its state, unlike in the
        // default case, which makes it normal.
        if (w->show == ShowState::Hidden) sys.show(*w, ShowState::Normal);
        break;
    default: sys.show(*w, ShowState::Normal); break;
    }
    return wasVisible ? TRUE : FALSE;
}

// Only the topmost group is modelled: moving and sizing mean nothing for an icon here.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int, int, int, int, UINT fuFlags) {
    layer::System& sys = Sys();
    layer::WindowSlot* w = sys.findWindow(hwnd);
    if (w == nullptr || sys.machine().fails(Service::SetWindowPos)) return FALSE;
    // Requests that don't touch the topmost group succeed without doing anything.
    if ((fuFlags & SWP_NOZORDER) ||
        (hwndInsertAfter != HWND_TOPMOST && hwndInsertAfter != HWND_NOTOPMOST))
        return TRUE;
    bool topmost = hwndInsertAfter == HWND_TOPMOST;
    // The window's flag follows only after the desktop has agreed, so the two stay in step when it
    // refuses.
    if (!sys.desktop().setTopmost(hwnd, topmost)) return FALSE;
    w->topmost = topmost;
    return TRUE;
}
