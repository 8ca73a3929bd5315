// USER: the system menu, and the items a user may pick from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "named_cases.h"
#include "user_fixture.h"

namespace {

using namespace user_fixture;
using layer::ShowState;
using named_cases::PrintTo;
using sim::EventKind;

// ---- The system menu ----

struct ItemExpected {
    // Zero for a separator, which has no identifier of its own.
    UINT id;
    const char* text;  // without its mnemonic's ampersand
    bool grayed;
    bool separator;
};

// Drops every ampersand, so the comparison covers the wording of an item and leaves open which
// letter is its mnemonic.
std::string WithoutAmpersand(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

// The command is given to ShowWindow before the menu is read; items is the complete menu expected
// after it, in order.
struct MenuStateCase {
    const char* name;
    int showCommand;
    std::vector<ItemExpected> items;
};

class SystemMenuTest : public UserTest, public testing::WithParamInterface<MenuStateCase> {};

TEST_P(SystemMenuTest, StandardItemsInOrderGrayedAsTheStateRequires) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, GetParam().showCommand);
    const layer::Menu* menu = machine.system.systemMenuOf(hwnd);
    ASSERT_NE(menu, nullptr);
    // Asking with FALSE gives the handle of the window's own menu, the one the window table holds.
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), machine.system.findWindow(hwnd)->systemMenu);
    const auto& expected = GetParam().items;
    // Stops the test on a different length, since the loop indexes both lists by the expected
    // size.
    ASSERT_EQ(menu->items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        const layer::MenuItem& item = menu->items[i];
        EXPECT_EQ(item.separator(), expected[i].separator);
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(WithoutAmpersand(item.text), expected[i].text);
        EXPECT_EQ(item.grayed(), expected[i].grayed);
        EXPECT_FALSE(item.checked());
    }
}

// An icon can be restored but not sized or minimized, so those two are gray. A normal window has
// only Restore gray. The two flags in each row are grayed, then separator.
INSTANTIATE_TEST_SUITE_P(
    States, SystemMenuTest,
    testing::Values(MenuStateCase{"Icon",
                                  SW_SHOWMINNOACTIVE,
                                  {{SC_RESTORE, "Restore", false, false},
                                   {SC_MOVE, "Move", false, false},
                                   {SC_SIZE, "Size", true, false},
                                   {SC_MINIMIZE, "Minimize", true, false},
                                   {SC_MAXIMIZE, "Maximize", false, false},
                                   {0, "", false, true},
                                   {SC_CLOSE, "Close", false, false}}},
                    MenuStateCase{"Normal",
                                  SW_SHOWNORMAL,
                                  {{SC_RESTORE, "Restore", true, false},
                                   {SC_MOVE, "Move", false, false},
                                   {SC_SIZE, "Size", false, false},
                                   {SC_MINIMIZE, "Minimize", false, false},
                                   {SC_MAXIMIZE, "Maximize", false, false},
                                   {0, "", false, true},
                                   {SC_CLOSE, "Close", false, false}}}),
    named_cases::ByName());

using MenuTest = UserTest;

// The style has a caption but no WS_SYSMENU. Without a menu there is no handle to get, and even
// Close cannot be picked.
TEST_F(MenuTest, WindowWithoutSysMenuStyleHasNoSystemMenu) {
    HWND hwnd = MakeWindow(WS_OVERLAPPED | WS_CAPTION);
    EXPECT_EQ(machine.system.systemMenuOf(hwnd), nullptr);
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), 0);
    EXPECT_FALSE(machine.system.chooseSystemMenuItem(hwnd, SC_CLOSE));
}

TEST_F(MenuTest, AppendMenuAddsItemsAtTheEndAndTheDesktopRecordsThem) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(hmenu, 0);
    // Creating and showing the window has left events of its own, which would otherwise mix with
    // those checked below.
    machine.desktop.clearEvents();

    EXPECT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    EXPECT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    EXPECT_TRUE(AppendMenu(hmenu, MF_STRING | MF_CHECKED, 0x0110, "&Checked"));
    EXPECT_TRUE(AppendMenu(hmenu, MF_STRING | MF_GRAYED, 0x0120, "&Grayed"));

    const layer::Menu* menu = machine.system.systemMenuOf(hwnd);
    ASSERT_NE(menu, nullptr);
    // Seven standard items and the four appended make 11, so the new ones are at indexes 7 to 10.
    ASSERT_EQ(menu->items.size(), 11u);
    EXPECT_EQ(menu->items[6].id, static_cast<UINT>(SC_CLOSE)) << "the standard items stay first";
    EXPECT_TRUE(menu->items[7].separator());
    EXPECT_EQ(menu->items[8].id, 0x0100u);
    EXPECT_EQ(menu->items[8].text, "&Always on Top");
    EXPECT_FALSE(menu->items[8].checked());
    EXPECT_TRUE(menu->items[9].checked());
    EXPECT_TRUE(menu->items[10].grayed());

    // The desktop's lines give identifiers in decimal, so 0x0100 reads 256, 0x0110 reads 272 and
    // 0x0120 reads 288. The text keeps its ampersand.
    EXPECT_EQ(Lines(EventKind::MenuAppended),
              (std::vector<std::string>{"menu append separator",
                                        "menu append item 256 \"&Always on Top\"",
                                        "menu append item 272 \"&Checked\" checked",
                                        "menu append item 288 \"&Grayed\" grayed"}));
}

// One call of CheckMenuItem: the flags passed, the state it must return, the mark left afterwards
// and the line the desktop records.
struct CheckStep {
    UINT check;
    BOOL previous;
    bool checkedAfter;
    const char* line;
};

TEST_F(MenuTest, CheckMenuItemByIdentifierReturnsThePreviousState) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    machine.desktop.clearEvents();

    // The steps cover the four pairs of old and new state: off to on, on to on, on to off, off to
    // off. A call that leaves the mark as it was still records a line.
    const CheckStep steps[] = {
        {MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED, true, "menu change item 256 \"&Always on Top\" checked"},
        {MF_BYCOMMAND | MF_CHECKED, MF_CHECKED, true, "menu change item 256 \"&Always on Top\" checked"},
        {MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED, false, "menu change item 256 \"&Always on Top\""},
        {MF_BYCOMMAND | MF_UNCHECKED, MF_UNCHECKED, false, "menu change item 256 \"&Always on Top\""},
    };
    std::vector<std::string> expectedLines;
    for (const CheckStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << expectedLines.size());
        EXPECT_EQ(CheckMenuItem(hmenu, 0x0100, step.check), step.previous);
        const layer::Menu* menu = machine.system.systemMenuOf(hwnd);
        // The item under test was appended last, so it is at the back.
        EXPECT_EQ(menu->items.back().checked(), step.checkedAfter);
        expectedLines.push_back(step.line);
        // Compares the whole history so far, so a step that recorded two lines or none fails at
        // that step.
        EXPECT_EQ(Lines(EventKind::MenuChanged), expectedLines);
    }
}

// Changing state turns the gray of standard items on and off. The appended item must come through
// with its check mark kept and no gray added.
TEST_F(MenuTest, CheckMarkSurvivesTheWindowChangingState) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    // MF_CHECKED without MF_BYCOMMAND still looks the item up by identifier.
    ASSERT_EQ(CheckMenuItem(hmenu, 0x0100, MF_CHECKED), MF_UNCHECKED);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(machine.system.systemMenuOf(hwnd)->items.back().checked());
    EXPECT_FALSE(machine.system.systemMenuOf(hwnd)->items.back().grayed());
    EXPECT_EQ(CheckMenuItem(hmenu, 0x0100, MF_UNCHECKED), MF_CHECKED);
}

TEST_F(MenuTest, MissingItemOrMenuGivesMinusOneAndChangesNothing) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    machine.desktop.clearEvents();
    // A copy, not a reference, so that later changes to the menu cannot show up in both sides of
    // the comparison.
    const std::vector<layer::MenuItem> before = machine.system.systemMenuOf(hwnd)->items;

    // The result -1 differs from both MF_UNCHECKED and MF_CHECKED, so a caller can tell a missing
    // item from an unchecked one.
    EXPECT_EQ(CheckMenuItem(hmenu, 0x0999, MF_CHECKED), -1);
    // The menu does hold separators, appended with identifier 0, so a plain search for 0 would
    // find one and mark it.
    EXPECT_EQ(CheckMenuItem(hmenu, 0, MF_CHECKED), -1) << "a separator has no identifier";
    EXPECT_EQ(CheckMenuItem(static_cast<HMENU>(hmenu + 0x50), 0x0100, MF_CHECKED), -1);
    EXPECT_EQ(CheckMenuItem(0, 0x0100, MF_CHECKED), -1);
    EXPECT_FALSE(AppendMenu(static_cast<HMENU>(hmenu + 0x50), MF_STRING, 0x0200, "Lost"));

    const auto& after = machine.system.systemMenuOf(hwnd)->items;
    ASSERT_EQ(after.size(), before.size());
    // Comparing flags would reveal a check mark set on the wrong item, which an equal count of
    // items would not.
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].flags, before[i].flags);
    EXPECT_TRUE(machine.desktop.events().empty());
}

// ---- A user's pick from the system menu ----

struct PickCase {
    const char* name;
    UINT id;
};

class SysCommandPickTest : public UserTest, public testing::WithParamInterface<PickCase> {};

// The program receives the identifier exactly as appended. If the low four bits were masked off,
// 0x0107 would arrive as 0x0100 and be taken for another item.
TEST_P(SysCommandPickTest, ReachesTheWindowAsWmSysCommandWithTheIdentifierUnmasked) {
    const UINT id = GetParam().id;
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0107, "&Odd"));
    // Removes the messages from creating and showing the window, so that the first one recorded is
    // the pick.
    g_seen.clear();

    // Only queues the user's action. The pick is made inside Pump, when GetMessage finds nothing
    // else waiting.
    UserPicks(hwnd, id);
    MSG msg{};
    ASSERT_TRUE(Pump(msg));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(msg.wParam, id);
    // Only the first message is checked, since DefWindowProc may send more while it handles the
    // pick.
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(g_seen[0].hwnd, hwnd);
    EXPECT_EQ(g_seen[0].wParam, id);
}

INSTANTIATE_TEST_SUITE_P(Items, SysCommandPickTest,
                         testing::Values(PickCase{"Appended0x0100", 0x0100},
                                         PickCase{"AppendedOdd0x0107", 0x0107},
                                         PickCase{"SC_MOVE", SC_MOVE}),
                         named_cases::ByName());

// The pick comes back as WM_SYSCOMMAND, the recording procedure passes it to DefWindowProc, and
// that starts the move on the desktop. Moving an icon leaves it an icon.
TEST_F(UserTest, MovePickedFromTheMenuStartsAMoveOnTheDesktop) {
    HWND hwnd = MakeIcon();
    UserPicks(hwnd, SC_MOVE);
    MSG msg{};
    ASSERT_TRUE(Pump(msg));
    EXPECT_EQ(Lines(EventKind::Move), std::vector<std::string>{"move"});
    EXPECT_EQ(StateOf(hwnd), ShowState::Iconic);
}

struct RefusedPickCase {
    const char* name;
    int showCommand;
    UINT id;
};

class RefusedPickTest : public UserTest, public testing::WithParamInterface<RefusedPickCase> {};

// Calls chooseSystemMenuItem directly, because UserPicks expects the pick to be accepted. The
// refusal is immediate: no message is queued, and none is sent to the window.
TEST_P(RefusedPickTest, GrayedOrMissingItemIsRefusedAndNothingIsPosted) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, GetParam().showCommand);
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    // Appended in all cases, though only GrayedAppended picks it; the others pick a standard item,
    // a separator or nothing that exists.
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING | MF_GRAYED, 0x0120, "&Grayed"));
    g_seen.clear();
    EXPECT_FALSE(machine.system.chooseSystemMenuItem(hwnd, GetParam().id));
    EXPECT_TRUE(machine.system.queue.empty());
    EXPECT_TRUE(g_seen.empty());
}

// Restore is refused for a normal window, Size and Minimize for an icon, each being gray in that
// state. Identifier 0 matches the separators but cannot be picked, and 0x0999 matches no item.
INSTANTIATE_TEST_SUITE_P(
    Items, RefusedPickTest,
    testing::Values(RefusedPickCase{"SizeOfIcon", SW_SHOWMINNOACTIVE, SC_SIZE},
                    RefusedPickCase{"MinimizeOfIcon", SW_SHOWMINNOACTIVE, SC_MINIMIZE},
                    RefusedPickCase{"RestoreOfNormal", SW_SHOWNORMAL, SC_RESTORE},
                    RefusedPickCase{"GrayedAppended", SW_SHOWMINNOACTIVE, 0x0120},
                    RefusedPickCase{"Missing", SW_SHOWMINNOACTIVE, 0x0999},
                    RefusedPickCase{"Separator", SW_SHOWMINNOACTIVE, 0}),
    named_cases::ByName());

}  // namespace
