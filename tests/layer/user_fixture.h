// The USER tests' windows: a class whose procedure records every message it gets and answers as
// the test says, and a fixture that makes such windows on a machine of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_machine.h"

namespace user_fixture {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    bool windowExisted;  // the window was in the system's table when the message came
    layer::ShowState stateAtTheTime;
};

// What the recording procedure saw, and what it answers; UserTest sets them back before each test.
extern std::vector<Seen> g_seen;
extern LRESULT g_createAnswer;
extern LRESULT g_queryOpenAnswer;
extern int g_quitOnDestroy;   // the code WM_DESTROY posts with PostQuitMessage; none when < 0
extern HWND g_closeOnDestroy;  // the window that WM_DESTROY has DefWindowProc close, if any

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

std::vector<Seen> SeenOf(UINT message);
std::vector<UINT> MessagesSeen();

inline constexpr char kClass[] = "UserTestWindow";
inline constexpr char kTitle[] = "Moxel";

WNDCLASS ClassNamed(LPCSTR name, WNDPROC proc = RecordingProc);

class UserTest : public testing::Test {
protected:
    explicit UserTest(layer::Machine config = sim::SimMachine()) : machine(std::move(config)) {}

    void SetUp() override;

    HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0);

    // A window as the program keeps it: an icon with a system menu.
    HWND MakeIcon();

    layer::ShowState StateOf(HWND hwnd) const;

    // The user picks a system menu item when the program next waits for a message.
    void UserPicks(HWND hwnd, UINT id);

    // One turn of a message loop: the next message got and, unless it is the quit message,
    // dispatched. Returns what GetMessage returned.
    BOOL Pump(MSG& msg);

    // A whole message loop; the quit message's code.
    int RunLoop();

    std::vector<std::string> Lines(sim::EventKind kind) const { return machine.desktop.lines(kind); }

    fixtures::Machine machine;

private:
    bool registered_ = false;
};

}  // namespace user_fixture
