// USER: window classes and windows.
#include "system.h"
#include "trace.h"

using layer::HandleText;
using layer::NameText;
using layer::Service;
using layer::ShowState;
using layer::Sys;
using layer::Trace;

namespace {

// Why the class cannot be registered; null when it can.
const char* ClassRefusal(const WNDCLASS FAR* lpwc) {
    // The order matters: the pointer is tested before its fields, and a name given by number is
    // turned away before the name is read as text. The machine's made failure comes last, so a
    // faulty class is traced with its own reason.
    if (lpwc == nullptr) return "no WNDCLASS given";
    if (lpwc->lpfnWndProc == nullptr) return "the class has no window procedure";
    if (lpwc->lpszClassName == nullptr) return "the class has no name";
    if (layer::IsNumberName(lpwc->lpszClassName)) return "a class is registered by its name here, not by an atom";
    if (*lpwc->lpszClassName == '\0') return "the class's name is empty";
    if (Sys().machine().fails(Service::RegisterClass)) return layer::kMadeToFail;
    return nullptr;
}

}  // namespace

ATOM WINAPI RegisterClass(const WNDCLASS FAR* lpwc) {
    layer::System& sys = Sys();
    if (const char* refusal = ClassRefusal(lpwc)) {
        Trace("user", "RegisterClass", refusal);
        return 0;
    }
    // Classes that differ only in case collide: once "Main" is registered, "MAIN" is refused.
    std::string key = layer::System::classKey(lpwc->lpszClassName);
    if (sys.classes.contains(key)) {
        Trace("user", "RegisterClass", [&] { return "the class " + NameText(lpwc->lpszClassName) + " exists already"; });
        return 0;
    }
    // The atom comes from the same range as window and menu handles, so it never equals that of a
    // live object. It counts as taken once the entry below holds it.
    ATOM atom = sys.newHandle();
    if (atom == 0) {
        Trace("user", "RegisterClass", "no handle is free");
        return 0;
    }
    layer::WindowClassEntry& entry = sys.classes[key];
    // The entry keeps the name as it was written, while the map's key is the upper-cased form.
    entry = layer::WindowClassEntry{*lpwc, lpwc->lpszClassName, atom};
    entry.wc.lpszClassName = nullptr;  // the name is kept by value, not the pointer
    return atom;
}

HWND WINAPI CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                         int nWidth, int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst,
                         void FAR* lpvParam) {
    // The same as the extended form with no extended style, so every check and trace is made
    // there, under the name CreateWindowEx.
    return CreateWindowEx(0, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight,
                          hwndParent, hmenu, hinst, lpvParam);
}

// WM_CREATE reaches the window procedure before this returns; -1 from it refuses the window.
// Its lParam carries no CREATESTRUCT: a host pointer does not fit in 32 bits.
HWND WINAPI CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                           DWORD dwStyle, int, int, int, int, HWND, HMENU, HINSTANCE hinst,
                           void FAR*) {
    layer::System& sys = Sys();
    // The name is looked at as a number first, since classKey() reads it as text.
    if (lpszClassName == nullptr || layer::IsNumberName(lpszClassName)) {
        Trace("user", "CreateWindowEx", "a window's class is found by its name here, and none was given");
        return 0;
    }
    if (sys.machine().fails(Service::CreateWindow)) {
        Trace("user", "CreateWindowEx", layer::kMadeToFail);
        return 0;
    }
    auto cls = sys.classes.find(layer::System::classKey(lpszClassName));
    if (cls == sys.classes.end()) {
        Trace("user", "CreateWindowEx", [&] { return "no class " + NameText(lpszClassName) + " is registered"; });
        return 0;
    }

    HWND hwnd = sys.newHandle();
    if (hwnd == 0) {
        Trace("user", "CreateWindowEx", "no handle is free");
        return 0;
    }
    // The window is in the table before WM_CREATE goes out, so that services the procedure calls
    // with this handle find it.
    layer::WindowSlot& w = sys.windowTable[hwnd];
    w.hwnd = hwnd;
    w.className = cls->second.name;
    w.title = lpszWindowName == nullptr ? "" : lpszWindowName;
    w.style = dwStyle;
    w.exStyle = dwExStyle;
    w.instance = hinst;
    // The procedure is copied from the class, and send() calls this copy without looking the class
    // up again.
    w.proc = cls->second.wc.lpfnWndProc;
    // Built before WM_CREATE, so that the procedure can already fetch the menu with GetSystemMenu
    // and append to it.
    if (dwStyle & WS_SYSMENU) sys.buildSystemMenu(w);
    if (w.acceptsFiles()) sys.desktop().acceptDrops(hwnd);

    // From here on `w` must not be used, because the procedure may have destroyed the window. Any
    // result other than -1 lets the creation go on.
    if (sys.send(hwnd, WM_CREATE, 0, 0) == -1) {
        Trace("user", "CreateWindowEx", [&] {
            return "the window procedure of class " + NameText(lpszClassName) +
                   " refused the window: WM_CREATE returned -1";
        });
        // A refused window still gets WM_DESTROY, and its menu and queued messages are removed. If
        // the procedure has destroyed it already, this does nothing.
        sys.destroy(hwnd);
        return 0;
    }
    // Looked up afresh after WM_CREATE. WS_VISIBLE with WS_MINIMIZE starts as an icon, WS_VISIBLE
    // alone as a normal window; without WS_VISIBLE, WS_MINIMIZE has no effect here.
    if (layer::WindowSlot* created = sys.findWindow(hwnd); created && (dwStyle & WS_VISIBLE))
        sys.show(*created, (dwStyle & WS_MINIMIZE) ? ShowState::Iconic : ShowState::Normal);
    // Keeps the caller from receiving the handle of a window that its own procedure destroyed.
    if (sys.findWindow(hwnd) == nullptr) {
        Trace("user", "CreateWindowEx", [&] { return "the window " + HandleText(hwnd) + " was destroyed while it was made"; });
        return 0;
    }
    return hwnd;
}

// TRUE when the window was visible before.
BOOL WINAPI ShowWindow(HWND hwnd, int nCmdShow) {
    layer::System& sys = Sys();
    layer::WindowSlot* w = sys.findWindow(hwnd);
    if (w == nullptr) {
        Trace("user", "ShowWindow", [&] { return "no window " + HandleText(hwnd); });
        return FALSE;
    }
    // Taken before the switch, as show() overwrites the state. An icon counts as visible.
    bool wasVisible = w->show != ShowState::Hidden;
    switch (nCmdShow) {
    case SW_HIDE: sys.show(*w, ShowState::Hidden); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: sys.show(*w, ShowState::Iconic); break;
    case SW_SHOWMAXIMIZED: sys.show(*w, ShowState::Maximized); break;
    case SW_SHOW:
    case SW_SHOWNA:
        // Only a hidden window changes: an icon stays an icon and a maximized window stays
        // maximized.
        if (w->show == ShowState::Hidden) sys.show(*w, ShowState::Normal);
        break;
    // Every other command, SW_SHOWNORMAL and SW_RESTORE among them, ends in the normal state.
    default: sys.show(*w, ShowState::Normal); break;
    }
    return wasVisible ? TRUE : FALSE;
}

// Only the topmost group is modelled: moving and sizing mean nothing for an icon here.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int, int, int, int, UINT fuFlags) {
    layer::System& sys = Sys();
    layer::WindowSlot* w = sys.findWindow(hwnd);
    if (w == nullptr) {
        Trace("user", "SetWindowPos", [&] { return "no window " + HandleText(hwnd); });
        return FALSE;
    }
    if (sys.machine().fails(Service::SetWindowPos)) {
        Trace("user", "SetWindowPos", layer::kMadeToFail);
        return FALSE;
    }
    // A request that does not touch the topmost group succeeds without changing anything.
    // HWND_TOP, for example, returns TRUE and the desktop is not asked.
    if ((fuFlags & SWP_NOZORDER) ||
        (hwndInsertAfter != HWND_TOPMOST && hwndInsertAfter != HWND_NOTOPMOST))
        return TRUE;
    bool topmost = hwndInsertAfter == HWND_TOPMOST;
    if (!sys.desktop().setTopmost(hwnd, topmost)) {
        Trace("user", "SetWindowPos", topmost ? "the desktop cannot keep the window above the others"
                                      : "the desktop cannot let the window go below the others");
        return FALSE;
    }
    // Recorded only after the desktop has agreed, so a refusal leaves the old value in place.
    w->topmost = topmost;
    return TRUE;
}
