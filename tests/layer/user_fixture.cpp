/*
 * Records each message a test window gets and gives the answers a test has chosen for it. The
 * procedure is a plain function, so record and answers are globals that SetUp resets before a test
 * changes them. Windows are then made, user actions queued, and a loop run that fetches and
 * dispatches until the quit message.
 */
#include "user_fixture.h"

namespace user_fixture {

std::vector<Seen> g_seen;
LRESULT g_createAnswer = 0;
LRESULT g_queryOpenAnswer = 1;
int g_quitOnDestroy = -1;
HWND g_closeOnDestroy = 0;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const layer::Window* w = layer::Sys().window(hwnd);
    // The state is copied now, since the window may have changed or gone when the test looks.
    // Recording comes before any answer, so nested messages follow their cause.
    g_seen.push_back({hwnd, message, wParam, w != nullptr, w ? w->show : layer::ShowState::Hidden});
    switch (message) {
    case WM_CREATE: return g_createAnswer;
    case WM_QUERYOPEN: return g_queryOpenAnswer;
    case WM_DESTROY:
        if (g_quitOnDestroy >= 0) PostQuitMessage(g_quitOnDestroy);
        // Closes another window from inside this one's destruction, so its messages arrive nested.
        if (g_closeOnDestroy != 0) DefWindowProc(g_closeOnDestroy, WM_CLOSE, 0, 0);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

std::vector<Seen> SeenOf(UINT message) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
        if (s.message == message) out.push_back(s);
    return out;
}

std::vector<UINT> MessagesSeen() {
    std::vector<UINT> out;
    for (const Seen& s : g_seen) out.push_back(s.message);
    return out;
}

WNDCLASS ClassNamed(LPCSTR name, WNDPROC proc) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return wc;
}

void UserTest::SetUp() {
    g_seen.clear();
    g_createAnswer = 0;
    g_queryOpenAnswer = 1;
    g_quitOnDestroy = -1;
    g_closeOnDestroy = 0;
}

HWND UserTest::MakeWindow(DWORD style, DWORD exStyle) {
    // Registers once per fixture, so a test can make several windows.
    if (!registered_) {
        WNDCLASS wc = ClassNamed(kClass);
        EXPECT_NE(RegisterClass(&wc), 0);
        registered_ = true;
    }
    HWND hwnd =
        CreateWindowEx(exStyle, kClass, kTitle, style, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    EXPECT_NE(hwnd, 0);
    return hwnd;
}

HWND UserTest::MakeIcon() {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(StateOf(hwnd), layer::ShowState::Iconic);
    return hwnd;
}

layer::ShowState UserTest::StateOf(HWND hwnd) const {
    const layer::Window* w = machine.system.window(hwnd);
    // A window that no longer exists also reads as Hidden.
    return w ? w->show : layer::ShowState::Hidden;
}

void UserTest::UserPicks(HWND hwnd, UINT id) {
    // Captured by value, because the action runs in a later GetMessage, after this function has
    // returned.
    machine.desktop.addUserAction([hwnd, id](layer::User& s) {
        EXPECT_TRUE(s.chooseSystemMenuItem(hwnd, id)) << "item " << id;
    });
}

BOOL UserTest::Pump(MSG& msg) {
    BOOL got = GetMessage(&msg, NULL, 0, 0);
    if (got) DispatchMessage(&msg);
    return got;
}

int UserTest::RunLoop() {
    MSG msg{};
    while (GetMessage(&msg, NULL, 0, 0)) DispatchMessage(&msg);
    EXPECT_EQ(msg.message, WM_QUIT);
    return msg.wParam;
}

}  // namespace user_fixture
