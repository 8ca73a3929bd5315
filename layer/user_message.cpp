// USER: the message queue and the default window procedure.
#include <algorithm>

#include "system.h"

using layer::ShowState;
using layer::Sys;

namespace {

bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (m.message == WM_QUIT) return true;
    if (hwnd != 0 && m.hwnd != hwnd) return false;
    return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

// No user will act again: the session ends as the platform ends one, by destroying the
// windows that are left, so that each can put back what it changed.
void EndSession(layer::System& sys) {
    for (HWND hwnd : sys.windows()) sys.destroy(hwnd);
    bool quitPosted = std::any_of(sys.queue.begin(), sys.queue.end(),
                                  [](const MSG& m) { return m.message == WM_QUIT; });
    if (!quitPosted) sys.post(0, WM_QUIT, 0, 0);
}

// Restore and Maximize open an icon only when its window agrees.
void OpenIcon(layer::System& sys, HWND hwnd, ShowState state) {
    layer::WindowSlot* w = sys.findWindow(hwnd);
    if (w == nullptr || (w->iconic() && sys.send(hwnd, WM_QUERYOPEN, 0, 0) == 0)) return;
    if ((w = sys.findWindow(hwnd)) != nullptr) sys.show(*w, state);
}

}  // namespace

// FALSE for the quit message; waits on the desktop's user while nothing is queued. The first
// time nothing is, the start file plays the user once.
BOOL WINAPI GetMessage(MSG FAR* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax) {
    layer::System& sys = Sys();
    for (;;) {
        auto it = std::find_if(sys.queue.begin(), sys.queue.end(), [&](const MSG& m) {
            return Matches(m, hwnd, uMsgFilterMin, uMsgFilterMax);
        });
        if (it != sys.queue.end()) {
            *lpmsg = *it;
            sys.queue.erase(it);
            return lpmsg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (sys.dropStartFile()) continue;
        if (!sys.desktop().waitForUser(sys)) EndSession(sys);
    }
}

// There is no keyboard to translate.
BOOL WINAPI TranslateMessage(const MSG FAR*) { return FALSE; }

LONG WINAPI DispatchMessage(const MSG FAR* lpmsg) {
    return Sys().send(lpmsg->hwnd, lpmsg->message, lpmsg->wParam, lpmsg->lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
    Sys().post(0, WM_QUIT, static_cast<WPARAM>(nExitCode), 0);
}

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM) {
    layer::System& sys = Sys();
    switch (uMsg) {
    case WM_SYSCOMMAND:
        // The low four bits of a system command are the platform's own.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: sys.send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_RESTORE: OpenIcon(sys, hwnd, ShowState::Normal); break;
        case SC_MAXIMIZE: OpenIcon(sys, hwnd, ShowState::Maximized); break;
        case SC_MINIMIZE:
            if (layer::WindowSlot* w = sys.findWindow(hwnd)) sys.show(*w, ShowState::Iconic);
            break;
        case SC_MOVE: sys.desktop().beginMove(hwnd); break;
        default: break;
        }
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (const layer::WindowSlot* w = sys.findWindow(hwnd); w && w->iconic() && wParam == HTCAPTION)
            sys.send(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 0;
    case WM_CLOSE: sys.destroy(hwnd); return 0;
    case WM_QUERYOPEN: return 1;
    default: return 0;
    }
}
