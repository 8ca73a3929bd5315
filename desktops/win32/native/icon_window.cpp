// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "icon_window.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>

#include "instance_handover.h"
#include "wide.h"

namespace native {

namespace {

constexpr wchar_t kClassName[] = L"MOXEL";
using icon_look::kEdgeGap;
constexpr UINT_PTR kMoveTimer = 2;
constexpr UINT_PTR kDragTimer = 3;
constexpr UINT kMoveTick = 15;  // ms between looks at the pointer while moving or dragged

DWORD g_mainThread = 0;
// The icon whose menu is open, for the hook that watches the menu's clicks.
IconWindow::State* g_menuOf = nullptr;

LRESULT CALLBACK IconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MenuClicks(int code, WPARAM wParam, LPARAM lParam);

bool RegisterIconClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = IconProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

// Where the pointer was when the message being handled arose; where it is now.
POINT MessagePoint() {
    const DWORD where = GetMessagePos();
    return POINT{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
}

POINT CursorPoint() {
    POINT pointer{};
    GetCursorPos(&pointer);
    return pointer;
}

// The left button, or the right one where the user has swapped them.
bool PrimaryButtonDown() {
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(button) & 0x8000) != 0;
}

// The icon's pixels are drawn as whole squares of the screen's: 1 at 96 DPI, 2 at 192, as
// Windows scales its own icons.
int ScaleFor(UINT dpi) { return std::max(1, static_cast<int>((dpi + 48) / 96)); }

POINT LowerLeftOfWorkArea(int scale) {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return POINT{area.left + kEdgeGap * scale, area.bottom - (kIconSide + kEdgeGap) * scale};
}

// Windows' private message that carries a drop's data between processes; no header names it.
constexpr UINT kCopyGlobalData = 0x0049;

// Run as administrator, MOXEL would hear no drop from a normal Explorer: the messages a drop
// (and a file handed over by another MOXEL) arrives with are let through to its window alone.
// Where Windows refuses, drops still come from programs as elevated as MOXEL.
void LetDropsThrough(HWND hwnd) {
    for (const UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, kCopyGlobalData})
        ChangeWindowMessageFilterEx(hwnd, message, MSGFLT_ALLOW, nullptr);
}

// The pixels as an icon of Windows, for the window's own (what Task Manager and Wine's window
// managers show of it).
HICON MakeIcon(std::span<const std::uint32_t> pixels) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = kIconSide;
    header.bV5Height = -kIconSide;  // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    if (colour == nullptr) return nullptr;
    auto* out = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = 0xFF000000u | pixels[i];  // opaque
    const std::vector<std::uint8_t> opaque(kIconSide * kIconSide / 8, 0);
    HBITMAP mask = CreateBitmap(kIconSide, kIconSide, 1, 1, opaque.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
    if (mask != nullptr) DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace

struct IconWindow::State {
    HWND hwnd = nullptr;
    HICON icon = nullptr;
    int side = kIconSide;  // on the screen, at its DPI
    IconEvents events;
    std::vector<std::uint32_t> pixels;
    bool pressed = false;
    bool dragged = false;
    bool moving = false;
    bool movedByUser = false;  // dragged or moved since it was last placed
    bool doubleClickInMenu = false;
    HWND hadKeyboard = nullptr;  // the foreground window before the icon took it
    POINT pressedAt{};    // the pointer, on the screen, when the button went down
    DWORD pressedTime = 0;  // and the message's time then
    DWORD clickTime = 0;    // the button's press of the last click that opened the menu
    POINT windowWhere{};  // the window's top left then

    void paint();
    void moveTo(int x, int y) const {
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void hangFromPointer() const {
        POINT pointer{};
        if (GetCursorPos(&pointer)) moveTo(pointer.x - side / 2, pointer.y - side / 2);
    }
    void stopMoving() {
        moving = false;
        movedByUser = true;
        KillTimer(hwnd, kMoveTimer);
        ReleaseCapture();
    }
    // Past the system's drag distance, the window follows the pointer by the point pressed.
    void dragTo(POINT pointer) {
        const int dx = pointer.x - pressedAt.x, dy = pointer.y - pressedAt.y;
        if (!dragged && std::abs(dx) <= GetSystemMetrics(SM_CXDRAG) &&
            std::abs(dy) <= GetSystemMetrics(SM_CYDRAG))
            return;
        dragged = true;
        movedByUser = true;
        moveTo(windowWhere.x + dx, windowWhere.y + dy);
    }
    // The button up, seen as a message or by a look at the button: a window moved under the
    // pointer may lose the capture, and with it the message.
    void released(POINT pointer) {
        if (!pressed) return;
        dragTo(pointer);  // where the button came up, whatever motion went unseen before
        pressed = false;
        KillTimer(hwnd, kDragTimer);
        if (GetCapture() == hwnd) ReleaseCapture();
        // The menu opens at once, as a Windows 3.x icon's did; a second click within the
        // double-click time is the double click, and closes it (inMenu).
        if (!dragged) {
            clickTime = pressedTime;
            if (events.click) events.click();
        }
    }
    // A press that comes while the menu is open: the second click of a double click when it is
    // on the icon and soon enough after the first.
    bool secondClickOnIcon(const MSG& message) const {
        RECT where{};
        return GetWindowRect(hwnd, &where) && PtInRect(&where, message.pt) &&
               message.time - clickTime <= GetDoubleClickTime();
    }
    void placeAgain();
    void dropped(HDROP drop);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
};

// After the screen or the work area changed: where the user put it stays while it lies wholly
// in its screen's work area; otherwise, at its DPI's size, at the lower left of the work area.
void IconWindow::State::placeAgain() {
    const int scale = ScaleFor(GetDpiForWindow(hwnd));
    side = kIconSide * scale;
    RECT where{};
    GetWindowRect(hwnd, &where);
    where.right = where.left + side;
    where.bottom = where.top + side;
    if (movedByUser) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        RECT inside{};
        HMONITOR on = MonitorFromRect(&where, MONITOR_DEFAULTTONULL);
        if (on != nullptr && GetMonitorInfoW(on, &monitor) &&
            IntersectRect(&inside, &where, &monitor.rcWork) && EqualRect(&inside, &where)) {
            SetWindowPos(hwnd, nullptr, where.left, where.top, side, side,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(hwnd, nullptr, FALSE);
            return;
        }
    }
    movedByUser = false;
    const POINT home = LowerLeftOfWorkArea(scale);
    SetWindowPos(hwnd, nullptr, home.x, home.y, side, side, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void IconWindow::State::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kIconSide;
    info.bmiHeader.biHeight = -kIconSide;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);  // whole pixels, no blending
    StretchDIBits(dc, 0, 0, side, side, 0, 0, kIconSide, kIconSide, pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    EndPaint(hwnd, &ps);
}

void IconWindow::State::dropped(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        if (DragQueryFileW(drop, i, name.data(), length + 1) != length) continue;
        name.resize(length);
        std::string utf8 = Utf8(name);
        if (!utf8.empty()) files.push_back(std::move(utf8));
    }
    DragFinish(drop);
    if (!files.empty() && events.drop) events.drop(std::move(files));
}

LRESULT IconWindow::State::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(); return 0;
    // A click activates the icon, as the menu it opens needs: the window that had the keyboard
    // before gets it back when the menu closes with nothing picked.
    case WM_MOUSEACTIVATE:
        if (HWND active = GetForegroundWindow(); active != hwnd) hadKeyboard = active;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        const POINT pointer = MessagePoint();
        if (moving) {
            moveTo(pointer.x - side / 2, pointer.y - side / 2);
            stopMoving();
            return 0;
        }
        RECT where{};
        GetWindowRect(hwnd, &where);
        pressed = true;
        dragged = false;
        pressedAt = pointer;
        pressedTime = static_cast<DWORD>(GetMessageTime());
        windowWhere = POINT{where.left, where.top};
        SetCapture(hwnd);
        SetTimer(hwnd, kDragTimer, kMoveTick, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (moving)
            hangFromPointer();
        else if (pressed)
            dragTo(MessagePoint());
        return 0;
    case WM_LBUTTONUP: released(MessagePoint()); return 0;
    case WM_LBUTTONDBLCLK:
        // The second click, where the menu let it through once closed (or none was open).
        if (events.doubleClick) events.doubleClick();
        return 0;
    case WM_RBUTTONUP:
        // As Windows users open any icon's menu.
        if (events.click) events.click();
        return 0;
    case WM_TIMER:
        if (wParam == kMoveTimer) {
            hangFromPointer();
        } else if (wParam == kDragTimer) {
            if (PrimaryButtonDown())
                dragTo(CursorPoint());
            else
                released(CursorPoint());
        }
        return 0;
    case WM_DPICHANGED: {
        // Moved to a screen of another DPI: the same place, the size of that screen's icons.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        side = kIconSide * ScaleFor(LOWORD(wParam));
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, side, side,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        placeAgain();
        if (events.metricsChanged) events.metricsChanged();
        return 0;
    }
    // The resolution or the screens changed, or the task bar moved: never off the screen.
    case WM_DISPLAYCHANGE: placeAgain(); return 0;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) placeAgain();
        // The pointer size, among others; the arrow is made again only when its size changes.
        if (events.metricsChanged) events.metricsChanged();
        return 0;
    case WM_DROPFILES: dropped(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_COPYDATA: {
        if (!events.handover) return 0;
        // Sent messages come before posted ones: a close asked before the name came (taskkill
        // posts WM_CLOSE) is heard first, so that the sender waits for this MOXEL to be gone
        // rather than see its file applied and put back at once. Only posted messages are looked
        // at, so that no other sender's name is handled inside this one's.
        MSG close;
        if (PeekMessageW(&close, hwnd, WM_CLOSE, WM_CLOSE, PM_NOREMOVE | PM_QS_POSTMESSAGE) &&
            events.close)
            events.close();
        return events.handover(HandedName(reinterpret_cast<const void*>(lParam)));
    }
    case WM_CLOSE:
        if (events.close) events.close();
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
        if (wParam && events.sessionEnd) events.sessionEnd();
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

namespace {

LRESULT CALLBACK IconProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* state = static_cast<IconWindow::State*>(create->lpCreateParams);
        state->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    auto* state = reinterpret_cast<IconWindow::State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (state == nullptr || message == WM_NCCREATE)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return state->handle(message, wParam, lParam);
}

// The menu's own loop sees the second click of a double click on the icon: it closes the menu,
// and the double click is told once the menu has gone.
LRESULT CALLBACK MenuClicks(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_MENU && g_menuOf != nullptr && message != nullptr) {
        switch (message->message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            if (!g_menuOf->secondClickOnIcon(*message)) break;
            g_menuOf->doubleClickInMenu = true;
            EndMenu();
            return TRUE;  // the menu's: it neither closes the menu as a click nor reaches the icon
        default: break;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

IconWindow::IconWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<IconWindow> IconWindow::Create(std::string_view title,
                                               std::span<const std::uint32_t> pixels, bool topmost,
                                               IconEvents events) {
    if (!RegisterIconClass() || pixels.size() != std::size_t{kIconSide} * kIconSide) return nullptr;
    auto state = std::make_unique<State>();
    state->events = std::move(events);
    state->pixels.assign(pixels.begin(), pixels.end());
    const POINT where = LowerLeftOfWorkArea(1);
    DWORD exStyle = WS_EX_TOOLWINDOW;
    if (topmost) exStyle |= WS_EX_TOPMOST;
    // A system menu draws nothing on a popup, but tells window managers under Wine that the
    // window is an application's, to be managed (kept above, out of the task bar).
    HWND hwnd = CreateWindowExW(exStyle, kClassName, Wide(title).c_str(), WS_POPUP | WS_SYSMENU,
                                where.x, where.y, kIconSide, kIconSide, nullptr, nullptr,
                                GetModuleHandleW(nullptr), state.get());
    if (hwnd == nullptr) return nullptr;
    LetDropsThrough(hwnd);
    // Its DPI is known once it is on a screen.
    const int scale = ScaleFor(GetDpiForWindow(hwnd));
    if (scale != 1) {
        state->side = kIconSide * scale;
        const POINT place = LowerLeftOfWorkArea(scale);
        SetWindowPos(hwnd, nullptr, place.x, place.y, state->side, state->side,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    state->icon = MakeIcon(state->pixels);
    if (state->icon != nullptr) {
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state->icon));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state->icon));
    }
    ShowWindow(hwnd, SW_SHOWNA);
    UpdateWindow(hwnd);
    return std::unique_ptr<IconWindow>(new IconWindow(std::move(state)));
}

IconWindow::~IconWindow() {
    SetWindowLongPtrW(state_->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(state_->hwnd);
    if (state_->icon != nullptr) DestroyIcon(state_->icon);
}

void IconWindow::setTitle(std::string_view title) {
    SetWindowTextW(state_->hwnd, Wide(title).c_str());
}

bool IconWindow::setTopmost(bool topmost) {
    return SetWindowPos(state_->hwnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
}

void IconWindow::acceptDrops(bool accept) { DragAcceptFiles(state_->hwnd, accept ? TRUE : FALSE); }

void IconWindow::beginMove() {
    state_->moving = true;
    state_->hangFromPointer();
    SetCapture(state_->hwnd);
    SetTimer(state_->hwnd, kMoveTimer, kMoveTick, nullptr);
}

unsigned IconWindow::trackMenu(const std::vector<MenuEntry>& entries) {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return 0;
    for (const MenuEntry& entry : entries) {
        if (entry.separator) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if (entry.checked) flags |= MF_CHECKED;
        if (entry.grayed) flags |= MF_GRAYED;
        AppendMenuW(menu, flags, entry.id, Wide(entry.text).c_str());
    }
    RECT icon{};
    GetWindowRect(state_->hwnd, &icon);
    TPMPARAMS around{};
    around.cbSize = sizeof around;
    around.rcExclude = icon;
    // Without the foreground, the menu takes no keys and stays open when clicked away from. The
    // window that had it gets it back when the menu closes with nothing picked.
    HWND previous = GetForegroundWindow();
    if (previous == state_->hwnd) previous = state_->hadKeyboard;
    state_->hadKeyboard = nullptr;
    SetForegroundWindow(state_->hwnd);
    state_->doubleClickInMenu = false;
    g_menuOf = state_.get();
    HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, MenuClicks, nullptr, GetCurrentThreadId());
    const BOOL picked = TrackPopupMenuEx(menu,
                                         TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN |
                                             TPM_BOTTOMALIGN | TPM_RIGHTBUTTON | TPM_VERTICAL,
                                         icon.left, icon.top, state_->hwnd, &around);
    if (hook != nullptr) UnhookWindowsHookEx(hook);
    g_menuOf = nullptr;
    PostMessageW(state_->hwnd, WM_NULL, 0, 0);
    DestroyMenu(menu);
    if (picked <= 0 && previous != nullptr && previous != state_->hwnd && IsWindow(previous) &&
        GetForegroundWindow() == state_->hwnd)
        SetForegroundWindow(previous);
    if (state_->doubleClickInMenu && state_->events.doubleClick) state_->events.doubleClick();
    return picked > 0 ? static_cast<unsigned>(picked) : 0u;
}

void* IconWindow::handle() const { return state_->hwnd; }

void WaitAndDispatch() {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void RememberMainThread() { g_mainThread = GetCurrentThreadId(); }

void WakeMainThread() {
    if (g_mainThread != 0) PostThreadMessageW(g_mainThread, WM_NULL, 0, 0);
}

}  // namespace native
