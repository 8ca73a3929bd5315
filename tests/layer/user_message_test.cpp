// USER: the message queue, and the default window procedure carrying out system commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "named_cases.h"
#include "user_fixture.h"

namespace {

using namespace user_fixture;
using layer::ShowState;
using named_cases::PrintTo;
using sim::EventKind;

// ---- DefWindowProc carrying out system commands ----

using DefWindowProcTest = UserTest;

// One Pump dispatches the picked WM_SYSCOMMAND, and the default procedure carries it through
// WM_CLOSE to WM_DESTROY inside that same dispatch, so the window, its system menu and its handle
// are gone when Pump returns.
TEST_F(DefWindowProcTest, CloseDestroysTheWindowAfterWmCloseAndWmDestroy) {
    HWND hwnd = MakeIcon();
    // The procedure posts quit code 3 from WM_DESTROY, and the second Pump below must hand it
    // back.
    g_quitOnDestroy = 3;
    // Creating the window already sent WM_CREATE, which would otherwise head the exact message
    // list compared below.
    g_seen.clear();
    machine.desktop.clearEvents();

    UserPicks(hwnd, SC_CLOSE);
    MSG msg{};
    ASSERT_TRUE(Pump(msg));
    // Destroyed by the dispatch itself, before the loop asks for anything more.
    EXPECT_EQ(machine.system.window(hwnd), nullptr);
    EXPECT_EQ(machine.system.systemMenuOf(hwnd), nullptr);
    EXPECT_EQ(MessagesSeen(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    // at(0) throws if no WM_DESTROY was recorded, so a missing message fails the test instead of
    // reading past the end.
    EXPECT_EQ(SeenOf(WM_DESTROY).at(0).hwnd, hwnd);
    EXPECT_TRUE(SeenOf(WM_DESTROY).at(0).windowExisted) << "WM_DESTROY came after the window went";
    EXPECT_EQ(Lines(EventKind::WindowDestroyed), std::vector<std::string>{"window destroyed"});

    // The quit message is taken only now, after the window is gone: Pump returns false and msg
    // carries the posted 3.
    EXPECT_FALSE(Pump(msg));
    EXPECT_EQ(msg.wParam, 3);
}

// The procedure closes its own window again while WM_DESTROY is being handled. The nested close
// must neither send a second WM_DESTROY nor record a second destruction, or cleanup in a program's
// handler would run twice.
TEST_F(DefWindowProcTest, WindowClosingItselfWhileBeingDestroyedGetsOneWmDestroy) {
    HWND hwnd = MakeIcon();
    g_closeOnDestroy = hwnd;
    g_seen.clear();
    machine.desktop.clearEvents();

    UserPicks(hwnd, SC_CLOSE);
    MSG msg{};
    ASSERT_TRUE(Pump(msg));
    EXPECT_EQ(SeenOf(WM_DESTROY).size(), 1u);
    EXPECT_EQ(machine.system.window(hwnd), nullptr);
    EXPECT_EQ(Lines(EventKind::WindowDestroyed), std::vector<std::string>{"window destroyed"});
}

// Restore and Maximize arrive as system commands; DoubleClick goes through doubleClickIcon
// instead, yet must ask the window the same question.
enum class Opening { Restore, Maximize, DoubleClick };

struct OpenCase {
    const char* name;
    bool startAsIcon;
    Opening how;
    // What the procedure returns for WM_QUERYOPEN: 0 keeps the icon as it is, 1 lets it open.
    LRESULT answer;
    // Whether WM_QUERYOPEN is expected at all; a window that is not an icon must not be asked.
    bool asked;
    ShowState after;
};

class OpenIconTest : public UserTest, public testing::WithParamInterface<OpenCase> {};

// MaximizeRefused, for example, starts as an icon and answers 0: one WM_QUERYOPEN is seen, the
// state stays Iconic and no WindowShown line appears. With answer 1 the same pick ends in
// Maximized and a single "window maximized" line.
TEST_P(OpenIconTest, AsksWmQueryOpenFirstAndOpensOnlyWhenTheWindowAgrees) {
    const OpenCase& c = GetParam();
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, c.startAsIcon ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    // Read after ShowWindow, so that comparing it with c.after tells a refused opening from a real
    // change of state.
    const ShowState before = StateOf(hwnd);
    g_queryOpenAnswer = c.answer;
    // Setting up the window leaves messages and events of its own; dropping them makes the checks
    // below cover the user's action alone.
    g_seen.clear();
    machine.desktop.clearEvents();

    switch (c.how) {
    case Opening::Restore: UserPicks(hwnd, SC_RESTORE); break;
    case Opening::Maximize: UserPicks(hwnd, SC_MAXIMIZE); break;
    case Opening::DoubleClick:
        // doubleClickIcon returns true for an icon even when the window then refuses to open, so
        // its result says only that the double click was accepted.
        machine.desktop.addUserAction(
            [hwnd](layer::User& s) { EXPECT_TRUE(s.doubleClickIcon(hwnd)); });
        break;
    }
    MSG msg{};
    ASSERT_TRUE(Pump(msg));

    auto asked = SeenOf(WM_QUERYOPEN);
    if (c.asked) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].hwnd, hwnd);
        // The state was noted while the message was being handled; looking at the window now would
        // show only the final state.
        EXPECT_EQ(asked[0].stateAtTheTime, ShowState::Iconic) << "asked after the window opened";
    } else {
        EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(StateOf(hwnd), c.after);
    // A refusal must leave no trace on the desktop, not even a line showing the icon again.
    if (c.after == before) {
        EXPECT_TRUE(Lines(EventKind::WindowShown).empty());
    } else {
        EXPECT_EQ(Lines(EventKind::WindowShown),
                  std::vector<std::string>{c.after == ShowState::Maximized
                                               ? "window maximized \"Moxel\""
                                               : "window normal \"Moxel\""});
    }
}

// Each way of opening an icon is tried with both answers. The last row answers 0 as well, but its
// window starts normal, so nothing asks for the answer and it is maximized all the same.
INSTANTIATE_TEST_SUITE_P(
    Ways, OpenIconTest,
    testing::Values(
        OpenCase{"RestoreRefused", true, Opening::Restore, 0, true, ShowState::Iconic},
        OpenCase{"RestoreAgreed", true, Opening::Restore, 1, true, ShowState::Normal},
        OpenCase{"MaximizeRefused", true, Opening::Maximize, 0, true, ShowState::Iconic},
        OpenCase{"MaximizeAgreed", true, Opening::Maximize, 1, true, ShowState::Maximized},
        OpenCase{"DoubleClickRefused", true, Opening::DoubleClick, 0, true, ShowState::Iconic},
        OpenCase{"DoubleClickAgreed", true, Opening::DoubleClick, 1, true, ShowState::Normal},
        OpenCase{"MaximizeNormalWindow", false, Opening::Maximize, 0, false,
                 ShowState::Maximized}),
    named_cases::ByName());

TEST_F(DefWindowProcTest, DoubleClickIsOnlyForAnIcon) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_FALSE(machine.system.doubleClickIcon(hwnd));
    // Only one window exists, so this offset handle belongs to none.
    EXPECT_FALSE(machine.system.doubleClickIcon(static_cast<HWND>(hwnd + 0x50)));
    // A refused double click must not leave a message behind for a later GetMessage to deliver.
    EXPECT_TRUE(machine.system.queue.empty());
}

// DefWindowProc is called directly, so the 1 is its own answer and not the one set in
// g_queryOpenAnswer. A program that passes WM_QUERYOPEN on therefore lets its icon open.
TEST_F(DefWindowProcTest, QueryOpenDefaultsToYes) {
    HWND hwnd = MakeIcon();
    EXPECT_EQ(DefWindowProc(hwnd, WM_QUERYOPEN, 0, 0), 1);
}

// ---- The message queue ----

class QuitCodeTest : public UserTest, public testing::WithParamInterface<int> {};

TEST_P(QuitCodeTest, PostQuitMessageEndsGetMessageWithItsCode) {
    PostQuitMessage(GetParam());
    MSG msg{};
    // A nonzero start value shows that GetMessage really writes wParam; without it the case with
    // code 0 would pass on an untouched msg.
    msg.wParam = 0xBEEF;
    {
        EXPECT_EQ(GetMessage(&msg, NULL, 0, 0), FALSE);
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(GetParam()));
    // The quit message is used up by the call that returns it.
    EXPECT_TRUE(machine.system.queue.empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, QuitCodeTest, testing::Values(0, 1, 42, 0x7FFF),
                         named_cases::Numbered{"Code"});

using MessageQueueTest = UserTest;

// The item appended second is chosen first, so arrival in order of choice (0x0110, then 0x0100)
// cannot be confused with menu order or with sorting by id.
TEST_F(MessageQueueTest, MessagesArriveInOrderAndTheQuitMessageLast) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&One"));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0110, "&Two"));
    g_seen.clear();
    // Both choices and the quit are made within one user action, so all three are pending before
    // the loop takes the next message.
    machine.desktop.addUserAction([hwnd](layer::User& s) {
        EXPECT_TRUE(s.chooseSystemMenuItem(hwnd, 0x0110));
        EXPECT_TRUE(s.chooseSystemMenuItem(hwnd, 0x0100));
        PostQuitMessage(5);
    });
    EXPECT_EQ(RunLoop(), 5);
    auto commands = SeenOf(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, 0x0110);
    EXPECT_EQ(commands[1].wParam, 0x0100);
    EXPECT_NE(machine.system.window(hwnd), nullptr) << "the quit message destroys nothing";
}

// The MSG is built by hand and never enters the queue, so this covers dispatch alone. Two
// different answers show that the procedure's result is passed through and not replaced by a
// constant.
TEST_F(MessageQueueTest, DispatchMessageHandsTheProcedureTheMessageAndReturnsItsAnswer) {
    HWND hwnd = MakeIcon();
    g_seen.clear();
    for (LRESULT answer : {0, 1}) {
        g_queryOpenAnswer = answer;
        MSG msg{hwnd, WM_QUERYOPEN, 0x1234, 0, 0, {0, 0}};
        EXPECT_EQ(DispatchMessage(&msg), answer);
    }
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].hwnd, hwnd);
    EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_QUERYOPEN));
    EXPECT_EQ(g_seen[1].wParam, 0x1234);
}

struct EndOfSessionCase {
    const char* name;
    int quitOnDestroy;  // the code WM_DESTROY posts; none when < 0
};

class EndOfSessionTest : public UserTest, public testing::WithParamInterface<EndOfSessionCase> {};

// No user action is queued, so the first GetMessage finds the session over. It destroys both
// windows, each with its WM_DESTROY, before it gives WM_QUIT.
TEST_P(EndOfSessionTest, WithNoUserLeftGetMessageDestroysTheWindowsAndReturnsZero) {
    HWND icon = MakeIcon();
    HWND other = MakeWindow();
    const int quitOnDestroy = GetParam().quitOnDestroy;
    g_quitOnDestroy = quitOnDestroy;
    g_seen.clear();
    machine.desktop.clearEvents();

    MSG msg{};
    EXPECT_FALSE(Pump(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The code posted from WM_DESTROY wins over the default: 9 gives 9, while -1 posts nothing and
    // gives 0.
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(quitOnDestroy < 0 ? 0 : quitOnDestroy));

    auto destroyed = SeenOf(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 2u);
    std::vector<HWND> hwnds{destroyed[0].hwnd, destroyed[1].hwnd};
    // Both lists are sorted because the order in which the windows go is not part of what is
    // checked here.
    std::sort(hwnds.begin(), hwnds.end());
    std::vector<HWND> expected{icon, other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hwnds, expected);
    EXPECT_TRUE(machine.system.windows().empty());
    EXPECT_EQ(Lines(EventKind::WindowDestroyed).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(QuitOnDestroy, EndOfSessionTest,
                         testing::Values(EndOfSessionCase{"NoQuitPosted", -1},
                                         EndOfSessionCase{"QuitPosted0", 0},
                                         EndOfSessionCase{"QuitPosted9", 9}),
                         named_cases::ByName());

// While the first window is being destroyed its procedure closes the second, so the second is gone
// before its own turn comes. The end of the session must cope with the set of windows shrinking
// under it and must not send that window another WM_DESTROY.
TEST_F(MessageQueueTest, AtTheEndOfTheSessionAWindowClosingAnotherLeavesEachOneWmDestroy) {
    HWND first = MakeIcon();
    HWND second = MakeWindow();
    g_closeOnDestroy = first < second ? second : first;  // whichever goes last
    g_seen.clear();
    machine.desktop.clearEvents();

    MSG msg{};
    EXPECT_FALSE(Pump(msg));
    auto destroyed = SeenOf(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 2u);
    // Two messages could also be one window destroyed twice; different handles rule that out.
    EXPECT_NE(destroyed[0].hwnd, destroyed[1].hwnd);
    EXPECT_TRUE(machine.system.windows().empty());
    EXPECT_EQ(Lines(EventKind::WindowDestroyed).size(), 2u);
}

// Both picks are delivered before the session ends. SC_MOVE leads to no further message here, and
// the window then gets WM_DESTROY without a WM_CLOSE, since nobody asked it to close. With no quit
// code posted the loop returns 0.
TEST_F(MessageQueueTest, SessionEndsAfterTheLastUserAction) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&One"));
    g_seen.clear();
    UserPicks(hwnd, 0x0100);
    UserPicks(hwnd, SC_MOVE);
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(MessagesSeen(), (std::vector<UINT>{WM_SYSCOMMAND, WM_SYSCOMMAND, WM_DESTROY}));
    EXPECT_EQ(machine.system.window(hwnd), nullptr);
}

}  // namespace
