// The USER services: window classes and windows, the system menu, system commands and the
// default window procedure, the topmost group, the message queue, the arrow cursor and
// message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

using fixtures::Failing;
using fixtures::Machine;
using layer::Service;
using layer::ShowState;
using sim::EventKind;

// ---- What the window procedure saw, and what it answers ----

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    bool windowExisted;      // the window was in the system's table when the message came
    ShowState stateAtTheTime;
};

// Every message RecordingProc received, in order of arrival. It belongs to the whole test program,
// so UserTest::SetUp empties it, and a test clears it again once its own window creation is out of
// the way.
std::vector<Seen> g_seen;
// What RecordingProc returns for WM_CREATE; -1 makes window creation fail.
LRESULT g_createAnswer = 0;
// What RecordingProc returns for WM_QUERYOPEN; 0 keeps an icon from being opened.
LRESULT g_queryOpenAnswer = 1;
int g_quitOnDestroy = -1;  // the code WM_DESTROY posts with PostQuitMessage; none when < 0
HWND g_closeOnDestroy = 0;  // the window that WM_DESTROY has DefWindowProc close, if any

// The window procedure of the test classes. It records first and acts second, so a message sent
// from inside the handling of another stands after it in g_seen, and the recorded show state is
// the one from before any default processing.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const layer::Window* w = layer::Sys().window(hwnd);
    // The handle may no longer have a window behind it. Hidden is then only a filler, and
    // windowExisted is what tells the two cases apart.
    g_seen.push_back({hwnd, message, wParam, w != nullptr, w ? w->show : ShowState::Hidden});
    switch (message) {
    case WM_CREATE: return g_createAnswer;
    case WM_QUERYOPEN: return g_queryOpenAnswer;
    case WM_DESTROY:
        if (g_quitOnDestroy >= 0) PostQuitMessage(g_quitOnDestroy);
        // This can come back into RecordingProc before it returns, because closing a window sends
        // it WM_DESTROY in turn.
        if (g_closeOnDestroy != 0) DefWindowProc(g_closeOnDestroy, WM_CLOSE, 0, 0);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Copies the matching records, keeping their order. The result is empty when the message never
// came, so callers check the size or use at() before reading an element.
std::vector<Seen> SeenOf(UINT message) {
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
        if (s.message == message) out.push_back(s);
    return out;
}

// Reduces the record to message numbers, so that a whole sequence can be compared with one
// expected list.
std::vector<UINT> MessagesSeen() {
    std::vector<UINT> out;
    for (const Seen& s : g_seen) out.push_back(s.message);
    return out;
}

const char kClass[] = "UserTestWindow";
// The window title that the desktop's "window ..." lines quote; the expected strings below repeat
// it literally.
const char kTitle[] = "Moxel";

// Starts from a zeroed structure, so a class has no icon unless the test sets one. The name
// pointer is stored as given, which lets tests pass null or a buffer they change later.
WNDCLASS ClassNamed(LPCSTR name, WNDPROC proc = RecordingProc) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return wc;
}

class UserTest : public testing::Test {
protected:
    // The derived fixtures pass a configuration in which one service fails; the plain tests take
    // the default one.
    explicit UserTest(layer::Machine config = sim::SimMachine()) : machine(std::move(config)) {}

    // The globals outlive each fixture, so answers set by one test would steer the next without
    // this reset.
    void SetUp() override {
        g_seen.clear();
        g_createAnswer = 0;
        g_queryOpenAnswer = 1;
        g_quitOnDestroy = -1;
        g_closeOnDestroy = 0;
    }

    // Registers the test class on the first call only, since registering the same name twice gives
    // 0 and would fail the check here. Tests that register kClass themselves therefore call
    // CreateWindow directly. The new window has already received WM_CREATE, so g_seen is not empty
    // afterwards.
    HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0) {
        if (!registered_) {
            WNDCLASS wc = ClassNamed(kClass);
            EXPECT_NE(RegisterClass(&wc), 0);
            registered_ = true;
        }
        HWND hwnd = CreateWindowEx(exStyle, kClass, kTitle, style, 0, 0, 0, 0, NULL, NULL, NULL,
                                   nullptr);
        EXPECT_NE(hwnd, 0);
        return hwnd;
    }

    // A window as the program keeps it: an icon with a system menu.
    HWND MakeIcon() {
        // WS_OVERLAPPEDWINDOW has no WS_VISIBLE bit, so the window starts hidden and is first
        // shown by the call below. That call leaves an event on the desktop, which is why tests
        // clear the events before they compare them.
        HWND hwnd = MakeWindow();
        ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        EXPECT_EQ(StateOf(hwnd), ShowState::Iconic);
        return hwnd;
    }

    // Gives Hidden for a missing window too. To prove that a window is gone, look it up with
    // machine.system.window instead.
    ShowState StateOf(HWND hwnd) const {
        const layer::Window* w = machine.system.window(hwnd);
        return w ? w->show : ShowState::Hidden;
    }

    // The user picks a system menu item when the program next waits for a message.
    void UserPicks(HWND hwnd, UINT id) {
        // The action runs later, inside GetMessage, when UserPicks has long returned; the handle
        // and identifier are captured by value for that reason.
        machine.desktop.addUserAction([hwnd, id](layer::User& s) {
            EXPECT_TRUE(s.chooseSystemMenuItem(hwnd, id)) << "item " << id;
        });
    }

    // One turn of a message loop: the next message got and, unless it is the quit message,
    // dispatched. Returns what GetMessage returned.
    BOOL Pump(MSG& msg) {
        // When GetMessage gives 0 nothing is dispatched, and msg keeps the quit message so that
        // the caller can read its code from wParam.
        BOOL got = GetMessage(&msg, NULL, 0, 0);
        if (got) DispatchMessage(&msg);
        return got;
    }

    // A whole message loop; the quit message's code.
    int RunLoop() {
        // The message is declared outside the loop because the quit code is read from it after the
        // loop has ended.
        MSG msg{};
        while (GetMessage(&msg, NULL, 0, 0)) DispatchMessage(&msg);
        EXPECT_EQ(msg.message, WM_QUIT);
        return msg.wParam;
    }

    std::vector<std::string> Lines(EventKind kind) const { return machine.desktop.lines(kind); }

    Machine machine;

private:
    // Whether MakeWindow has registered kClass for this fixture; a new fixture starts with a new
    // machine and so with no class.
    bool registered_ = false;
};

// ---- RegisterClass ----

using RegisterClassTest = UserTest;

// Three attempts share one name, and only the first gets an atom. The second name shows that
// refusing duplicates does not stop later registrations, and that atoms differ between classes.
TEST_F(RegisterClassTest, RegistersANameOnceWhateverItsCase) {
    WNDCLASS wc = ClassNamed("MoxelClass");
    ATOM first = RegisterClass(&wc);
    EXPECT_NE(first, 0);
    EXPECT_EQ(RegisterClass(&wc), 0) << "the same name again";
    WNDCLASS upper = ClassNamed("MOXELCLASS");
    EXPECT_EQ(RegisterClass(&upper), 0) << "the same name in other case";
    WNDCLASS other = ClassNamed("OtherClass");
    ATOM second = RegisterClass(&other);
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
}

// The window is created as ICONCLASS while the class was registered as IconClass, so the icon has
// to be found through a lookup that ignores case. A class without an icon and an unknown window
// both give 0.
TEST_F(RegisterClassTest, AWindowShowsTheIconOfItsClassFoundWhateverTheCaseOfItsName) {
    WNDCLASS wc = ClassNamed("IconClass");
    wc.hIcon = LoadIcon(NULL, IDI_APPLICATION);
    ASSERT_NE(wc.hIcon, 0);
    ASSERT_NE(RegisterClass(&wc), 0);
    WNDCLASS bare = ClassNamed("BareClass");
    ASSERT_NE(RegisterClass(&bare), 0);
    HWND withIcon =
        CreateWindow("ICONCLASS", kTitle, WS_OVERLAPPED, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    HWND without =
        CreateWindow("BareClass", kTitle, WS_OVERLAPPED, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
    EXPECT_EQ(machine.system.classIconOf(withIcon), wc.hIcon);
    EXPECT_EQ(machine.system.classIconOf(without), 0);
    EXPECT_EQ(machine.system.classIconOf(0x7777), 0) << "no such window";
}

TEST_F(RegisterClassTest, KeepsTheNameNotThePointerToIt) {
    char name[] = "Scratch";
    WNDCLASS wc = ClassNamed(name);
    ASSERT_NE(RegisterClass(&wc), 0);
    // Both words have seven letters, so the new one fits the eight-byte array exactly. The class
    // structure still points at this array, and a service that had kept the pointer would now find
    // the class under the wrong name.
    std::strcpy(name, "Changed");
    EXPECT_NE(CreateWindow("Scratch", kTitle, WS_OVERLAPPED, 0, 0, 0, 0, NULL, NULL, NULL, nullptr),
              0);
    EXPECT_EQ(CreateWindow("Changed", kTitle, WS_OVERLAPPED, 0, 0, 0, 0, NULL, NULL, NULL, nullptr),
              0);
}

// Covers a null procedure, a null name, an empty name and a null structure. The last check shows
// that a refused class leaves nothing behind from which a window could be made.
TEST_F(RegisterClassTest, RefusesAClassWithoutProcedureOrName) {
    WNDCLASS noProc = ClassNamed("NoProc", nullptr);
    WNDCLASS noName = ClassNamed(nullptr);
    WNDCLASS emptyName = ClassNamed("");
    EXPECT_EQ(RegisterClass(&noProc), 0);
    EXPECT_EQ(RegisterClass(&noName), 0);
    EXPECT_EQ(RegisterClass(&emptyName), 0);
    EXPECT_EQ(RegisterClass(nullptr), 0);
    EXPECT_EQ(CreateWindow("NoProc", kTitle, 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), 0);
}

class RegisterClassFailingTest : public UserTest {
protected:
    // Only RegisterClass is set to fail; the other services keep working, so the failed
    // CreateWindow in the test below comes from the absent class.
    RegisterClassFailingTest() : UserTest(Failing(Service::RegisterClass)) {}
};

TEST_F(RegisterClassFailingTest, InjectedFailureGivesZeroAndRegistersNothing) {
    WNDCLASS wc = ClassNamed(kClass);
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindow(kClass, kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, NULL, NULL, NULL,
                           nullptr),
              0);
    // No procedure ran, since the class that named RecordingProc was never entered.
    EXPECT_TRUE(g_seen.empty());
}

// ---- CreateWindow and CreateWindowEx ----

using CreateWindowTest = UserTest;

// Checks both creation calls on one class. The message count is read straight after each call with
// no message loop in between, so WM_CREATE must be sent directly and not queued.
TEST_F(CreateWindowTest, WmCreateReachesTheProcedureBeforeCreationReturns) {
    WNDCLASS wc = ClassNamed(kClass);
    ASSERT_NE(RegisterClass(&wc), 0);

    HWND plain = CreateWindow(kClass, "Plain", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, NULL, NULL, NULL,
                              nullptr);
    ASSERT_NE(plain, 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, WM_CREATE);
    EXPECT_EQ(g_seen[0].hwnd, plain);
    // The handle is already valid during WM_CREATE, so a procedure can use it with other services
    // before CreateWindow has returned it to the caller.
    EXPECT_TRUE(g_seen[0].windowExisted);

    // Clears the first window's message so that the size and index checks below speak of the
    // second window alone.
    g_seen.clear();
    HWND ex = CreateWindowEx(WS_EX_ACCEPTFILES, kClass, "Ex", WS_OVERLAPPED, 0, 0, 0, 0, NULL,
                             NULL, NULL, nullptr);
    ASSERT_NE(ex, 0);
    EXPECT_NE(ex, plain);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, WM_CREATE);
    EXPECT_EQ(g_seen[0].hwnd, ex);

    const layer::Window* w = machine.system.window(ex);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title, "Ex");
    EXPECT_EQ(w->className, kClass);
    EXPECT_EQ(w->exStyle, static_cast<DWORD>(WS_EX_ACCEPTFILES));
    // The first window's title is read again after the second creation, to show that each window
    // keeps its own.
    EXPECT_EQ(machine.system.window(plain)->title, "Plain");
}

struct CreateAnswerCase {
    // The value RecordingProc returns for WM_CREATE.
    LRESULT answer;
    // Whether a window is expected to come out of the creation call with that answer.
    bool created;
};

class CreateAnswerTest : public UserTest, public testing::WithParamInterface<CreateAnswerCase> {};

// The window is asked for with WS_VISIBLE, so a wrongly accepted window would also show up as an
// event. The procedure must be asked exactly once in either case.
TEST_P(CreateAnswerTest, OnlyMinusOneFromWmCreateRefusesTheWindow) {
    WNDCLASS wc = ClassNamed(kClass);
    ASSERT_NE(RegisterClass(&wc), 0);
    // Has to be set before CreateWindow, because the answer is used inside that call; SetUp has
    // already put it back to 0.
    g_createAnswer = GetParam().answer;
    HWND hwnd = CreateWindow(kClass, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 0, NULL,
                             NULL, NULL, nullptr);
    EXPECT_EQ(SeenOf(WM_CREATE).size(), 1u);
    if (GetParam().created) {
        EXPECT_NE(hwnd, 0);
        EXPECT_EQ(machine.system.windows().size(), 1u);
        EXPECT_EQ(Lines(EventKind::WindowShown), std::vector<std::string>{"window normal \"Moxel\""});
    } else {
        // A refusal must undo everything made before WM_CREATE was sent: the entry in the window
        // table and the system menu that WS_OVERLAPPEDWINDOW brings with it.
        EXPECT_EQ(hwnd, 0);
        EXPECT_TRUE(machine.system.windows().empty());
        EXPECT_TRUE(machine.system.menus.empty()) << "the refused window's system menu is left";
        EXPECT_TRUE(Lines(EventKind::WindowShown).empty());
    }
}

// The values 1 and -2 rule out looser tests: a check for nonzero would refuse both, and a check
// for negative would refuse -2, yet only -1 may refuse.
INSTANTIATE_TEST_SUITE_P(Answers, CreateAnswerTest,
                         testing::Values(CreateAnswerCase{0, true}, CreateAnswerCase{1, true},
                                         CreateAnswerCase{-2, true}, CreateAnswerCase{-1, false}));

// A valid class is registered first, so the zeros come from the name asked for and not from an
// empty class list. A null class name is treated the same way as an unknown one.
TEST_F(CreateWindowTest, UnknownClassGivesZeroAndSendsNothing) {
    WNDCLASS wc = ClassNamed(kClass);
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindow("NoSuchClass", kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, NULL, NULL,
                           NULL, nullptr),
              0);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, NULL, NULL,
                             NULL, nullptr),
              0);
    EXPECT_EQ(CreateWindow(nullptr, kTitle, 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), 0);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_TRUE(machine.system.windows().empty());
}

TEST_F(CreateWindowTest, ClassNamesMatchWhateverTheirCase) {
    WNDCLASS wc = ClassNamed(kClass);
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_NE(CreateWindow("usertestwindow", kTitle, 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), 0);
}

struct VisibleCase {
    // Extra style bits that the test adds to WS_OVERLAPPEDWINDOW.
    DWORD style;
    // The desktop lines expected from creation alone; empty when the window stays hidden.
    std::vector<std::string> shown;
};

class CreateVisibleTest : public UserTest, public testing::WithParamInterface<VisibleCase> {};

// No ShowWindow call is made here, so any line comes from the style bits. The message list also
// shows that being shown at creation sends the procedure nothing beyond WM_CREATE.
TEST_P(CreateVisibleTest, VisibleStylesShowTheWindowAfterWmCreate) {
    HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | GetParam().style);
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(Lines(EventKind::WindowShown), GetParam().shown);
    EXPECT_EQ(MessagesSeen(), std::vector<UINT>{WM_CREATE});
}

// Without WS_VISIBLE nothing is shown. With WS_MINIMIZE added to it, the window appears once, as
// an icon, and not first in its normal size.
INSTANTIATE_TEST_SUITE_P(
    Styles, CreateVisibleTest,
    testing::Values(VisibleCase{0, {}}, VisibleCase{WS_VISIBLE, {"window normal \"Moxel\""}},
                    VisibleCase{WS_VISIBLE | WS_MINIMIZE, {"window icon \"Moxel\""}}));

class CreateWindowFailingTest : public UserTest {
protected:
    // Registration still works in this configuration, so the test below can prove that the zero
    // comes from the creation call.
    CreateWindowFailingTest() : UserTest(Failing(Service::CreateWindow)) {}
};

// The failure has to come before any side effect: no WM_CREATE, no entry in the window table and
// no event, even though the first call asks for a visible window.
TEST_F(CreateWindowFailingTest, InjectedFailureGivesZeroAndSendsNothing) {
    WNDCLASS wc = ClassNamed(kClass);
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindow(kClass, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 0, NULL,
                           NULL, NULL, nullptr),
              0);
    EXPECT_EQ(CreateWindowEx(WS_EX_ACCEPTFILES, kClass, kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                             NULL, NULL, NULL, nullptr),
              0);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_TRUE(machine.system.windows().empty());
    EXPECT_TRUE(machine.desktop.events().empty());
}

// ---- The system menu ----

struct ItemExpected {
    // Zero for a separator.
    UINT id;
    const char* text;  // without its mnemonic's ampersand
    bool grayed;
    bool separator;
};

// Removes every ampersand, so "&Always on Top" becomes "Always on Top". The comparison then does
// not depend on which letter of an item is its mnemonic.
std::string WithoutAmpersand(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

struct MenuStateCase {
    // Also the last part of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Passed to ShowWindow to bring the window into the state whose graying is checked.
    int showCommand;
    std::vector<ItemExpected> items;
};

// Named in the test list by its case, not by its bytes.
void PrintTo(const MenuStateCase& c, std::ostream* os) { *os << c.name; }

class SystemMenuTest : public UserTest, public testing::WithParamInterface<MenuStateCase> {};

// Compares the whole menu position by position, so a missing, extra or misplaced item fails as
// surely as one grayed wrongly.
TEST_P(SystemMenuTest, StandardItemsInOrderGrayedAsTheStateRequires) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, GetParam().showCommand);
    const layer::Menu* menu = machine.system.systemMenuOf(hwnd);
    ASSERT_NE(menu, nullptr);
    // The handle the program gets must be the one kept in the window's record, since items
    // appended through it have to end up in the menu examined here.
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), machine.system.findWindow(hwnd)->systemMenu);
    const auto& expected = GetParam().items;
    // Stops here when the counts differ, because the loop indexes both lists with the same number.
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

// The state decides three items: an icon cannot be sized or minimized again, and a normal window
// cannot be restored. Move, Maximize and Close stay available in both states, and the separator
// always sits at index 5.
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
    [](const testing::TestParamInfo<MenuStateCase>& p) { return std::string(p.param.name); });

using MenuTest = UserTest;

// WS_CAPTION alone brings no system menu; WS_SYSMENU is needed for that. A user's pick must then
// be refused and not end in a search through a null menu.
TEST_F(MenuTest, WindowWithoutSysMenuStyleHasNoSystemMenu) {
    HWND hwnd = MakeWindow(WS_OVERLAPPED | WS_CAPTION);
    EXPECT_EQ(machine.system.systemMenuOf(hwnd), nullptr);
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), 0);
    EXPECT_FALSE(machine.system.chooseSystemMenuItem(hwnd, SC_CLOSE));
}

// Appends a separator and a plain, a checked and a grayed item, then checks both the menu itself
// and the lines the desktop kept. Those lines give identifiers in decimal: 0x0100 is 256, 0x0110
// is 272 and 0x0120 is 288.
TEST_F(MenuTest, AppendMenuAddsItemsAtTheEndAndTheDesktopRecordsThem) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(hmenu, 0);
    machine.desktop.clearEvents();

    EXPECT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    EXPECT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    EXPECT_TRUE(AppendMenu(hmenu, MF_STRING | MF_CHECKED, 0x0110, "&Checked"));
    EXPECT_TRUE(AppendMenu(hmenu, MF_STRING | MF_GRAYED, 0x0120, "&Grayed"));

    const layer::Menu* menu = machine.system.systemMenuOf(hwnd);
    ASSERT_NE(menu, nullptr);
    // Seven standard items and four appended ones make eleven. Close keeps index 6, and the new
    // items take indexes 7 to 10.
    ASSERT_EQ(menu->items.size(), 11u);
    EXPECT_EQ(menu->items[6].id, static_cast<UINT>(SC_CLOSE)) << "the standard items stay first";
    EXPECT_TRUE(menu->items[7].separator());
    EXPECT_EQ(menu->items[8].id, 0x0100u);
    EXPECT_EQ(menu->items[8].text, "&Always on Top");
    EXPECT_FALSE(menu->items[8].checked());
    EXPECT_TRUE(menu->items[9].checked());
    EXPECT_TRUE(menu->items[10].grayed());

    EXPECT_EQ(Lines(EventKind::MenuAppended),
              (std::vector<std::string>{"menu append separator",
                                        "menu append item 256 \"&Always on Top\"",
                                        "menu append item 272 \"&Checked\" checked",
                                        "menu append item 288 \"&Grayed\" grayed"}));
}

struct CheckStep {
    // The flags given to CheckMenuItem.
    UINT check;
    // The state the call must return, which is the one the step before left behind.
    BOOL previous;
    bool checkedAfter;
    // The line the desktop must add for this step, even when the mark does not change.
    const char* line;
};

// The four steps check twice and uncheck twice, so each call is made once with a change and once
// without. The returned state runs unchecked, checked, checked, unchecked.
TEST_F(MenuTest, CheckMenuItemByIdentifierReturnsThePreviousState) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    machine.desktop.clearEvents();

    const CheckStep steps[] = {
        {MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED, true, "menu change item 256 \"&Always on Top\" checked"},
        {MF_BYCOMMAND | MF_CHECKED, MF_CHECKED, true, "menu change item 256 \"&Always on Top\" checked"},
        {MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED, false, "menu change item 256 \"&Always on Top\""},
        {MF_BYCOMMAND | MF_UNCHECKED, MF_UNCHECKED, false, "menu change item 256 \"&Always on Top\""},
    };
    // Grows by one line per step and is compared in full each time, so a call that recorded
    // nothing, or recorded twice, fails at its own step.
    std::vector<std::string> expectedLines;
    for (const CheckStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << expectedLines.size());
        EXPECT_EQ(CheckMenuItem(hmenu, 0x0100, step.check), step.previous);
        const layer::Menu* menu = machine.system.systemMenuOf(hwnd);
        // The item under test was appended last, so it is the back of the list.
        EXPECT_EQ(menu->items.back().checked(), step.checkedAfter);
        expectedLines.push_back(step.line);
        EXPECT_EQ(Lines(EventKind::MenuChanged), expectedLines);
    }
}

// Changing state changes the graying of the standard items. This guards the program's own items:
// going to normal and back to an icon must neither clear the mark nor gray them.
TEST_F(MenuTest, CheckMarkSurvivesTheWindowChangingState) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    ASSERT_EQ(CheckMenuItem(hmenu, 0x0100, MF_CHECKED), MF_UNCHECKED);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(machine.system.systemMenuOf(hwnd)->items.back().checked());
    EXPECT_FALSE(machine.system.systemMenuOf(hwnd)->items.back().grayed());
    EXPECT_EQ(CheckMenuItem(hmenu, 0x0100, MF_UNCHECKED), MF_CHECKED);
}

// The result -1 has to differ from "was unchecked", because MF_UNCHECKED is 0. The cases are an
// unknown identifier, a separator's zero, a menu handle that does not exist and a null handle.
TEST_F(MenuTest, MissingItemOrMenuGivesMinusOneAndChangesNothing) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    machine.desktop.clearEvents();
    // A copy, not a reference: a reference would follow the live menu and the comparison below
    // would hold whatever had changed.
    const std::vector<layer::MenuItem> before = machine.system.systemMenuOf(hwnd)->items;

    EXPECT_EQ(CheckMenuItem(hmenu, 0x0999, MF_CHECKED), -1);
    EXPECT_EQ(CheckMenuItem(hmenu, 0, MF_CHECKED), -1) << "a separator has no identifier";
    EXPECT_EQ(CheckMenuItem(static_cast<HMENU>(hmenu + 0x50), 0x0100, MF_CHECKED), -1);
    EXPECT_EQ(CheckMenuItem(0, 0x0100, MF_CHECKED), -1);
    EXPECT_FALSE(AppendMenu(static_cast<HMENU>(hmenu + 0x50), MF_STRING, 0x0200, "Lost"));

    const auto& after = machine.system.systemMenuOf(hwnd)->items;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].flags, before[i].flags);
    EXPECT_TRUE(machine.desktop.events().empty());
}

// ---- A user's pick from the system menu ----

class SysCommandPickTest : public UserTest, public testing::WithParamInterface<UINT> {};

// WM_SYSCOMMAND identifiers are commonly masked with 0xFFF0, which would turn 0x0107 into 0x0100.
// The odd item shows that the low four bits reach both the queued message and the procedure
// untouched.
TEST_P(SysCommandPickTest, ReachesTheWindowAsWmSysCommandWithTheIdentifierUnmasked) {
    const UINT id = GetParam();
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&Always on Top"));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0107, "&Odd"));
    g_seen.clear();

    UserPicks(hwnd, id);
    MSG msg{};
    ASSERT_TRUE(Pump(msg));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(msg.wParam, id);
    // Only the first message is examined, since default processing may send others while it
    // carries out the command.
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(g_seen[0].hwnd, hwnd);
    EXPECT_EQ(g_seen[0].wParam, id);
}

INSTANTIATE_TEST_SUITE_P(Items, SysCommandPickTest,
                         testing::Values(0x0100u, 0x0107u, static_cast<UINT>(SC_MOVE)));

// RecordingProc hands WM_SYSCOMMAND on to DefWindowProc, which starts the move. Moving must not
// open the icon.
TEST_F(UserTest, MovePickedFromTheMenuStartsAMoveOnTheDesktop) {
    HWND hwnd = MakeIcon();
    UserPicks(hwnd, SC_MOVE);
    MSG msg{};
    ASSERT_TRUE(Pump(msg));
    EXPECT_EQ(Lines(EventKind::Move), std::vector<std::string>{"move"});
    EXPECT_EQ(StateOf(hwnd), ShowState::Iconic);
}

struct RefusedPickCase {
    // Also the last part of the generated test name.
    const char* name;
    // Decides which standard items are gray when the pick is tried.
    int showCommand;
    UINT id;
};

// Named in the test list by its case, not by its bytes.
void PrintTo(const RefusedPickCase& c, std::ostream* os) { *os << c.name; }

class RefusedPickTest : public UserTest, public testing::WithParamInterface<RefusedPickCase> {};

// The pick is made directly and not through a user action, so its result can be read and the queue
// examined before any message loop could empty it.
TEST_P(RefusedPickTest, GrayedOrMissingItemIsRefusedAndNothingIsPosted) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, GetParam().showCommand);
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_SEPARATOR, 0, NULL));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING | MF_GRAYED, 0x0120, "&Grayed"));
    g_seen.clear();
    EXPECT_FALSE(machine.system.chooseSystemMenuItem(hwnd, GetParam().id));
    EXPECT_TRUE(machine.system.queue.empty());
    EXPECT_TRUE(g_seen.empty());
}

// Covers standard items grayed by the window's state, an appended item grayed by its flag, an
// identifier no item has, and the 0 that separators carry.
INSTANTIATE_TEST_SUITE_P(
    Items, RefusedPickTest,
    testing::Values(RefusedPickCase{"SizeOfIcon", SW_SHOWMINNOACTIVE, SC_SIZE},
                    RefusedPickCase{"MinimizeOfIcon", SW_SHOWMINNOACTIVE, SC_MINIMIZE},
                    RefusedPickCase{"RestoreOfNormal", SW_SHOWNORMAL, SC_RESTORE},
                    RefusedPickCase{"GrayedAppended", SW_SHOWMINNOACTIVE, 0x0120},
                    RefusedPickCase{"Missing", SW_SHOWMINNOACTIVE, 0x0999},
                    RefusedPickCase{"Separator", SW_SHOWMINNOACTIVE, 0}),
    [](const testing::TestParamInfo<RefusedPickCase>& p) { return std::string(p.param.name); });

// ---- DefWindowProc carrying out system commands ----

using DefWindowProcTest = UserTest;

// One picked item leads to three messages in a fixed order, all within a single dispatch:
// WM_SYSCOMMAND is answered with WM_CLOSE, and that with WM_DESTROY.
TEST_F(DefWindowProcTest, CloseDestroysTheWindowAfterWmCloseAndWmDestroy) {
    HWND hwnd = MakeIcon();
    // Makes WM_DESTROY post the quit message with code 3, which the last Pump of this test has to
    // bring back.
    g_quitOnDestroy = 3;
    g_seen.clear();
    machine.desktop.clearEvents();

    UserPicks(hwnd, SC_CLOSE);
    MSG msg{};
    ASSERT_TRUE(Pump(msg));
    // Destroyed by the dispatch itself, before the loop asks for anything more.
    EXPECT_EQ(machine.system.window(hwnd), nullptr);
    EXPECT_EQ(machine.system.systemMenuOf(hwnd), nullptr);
    EXPECT_EQ(MessagesSeen(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(SeenOf(WM_DESTROY).at(0).hwnd, hwnd);
    // The window must still be in the table while its procedure handles WM_DESTROY, and leave it
    // only afterwards.
    EXPECT_TRUE(SeenOf(WM_DESTROY).at(0).windowExisted) << "WM_DESTROY came after the window went";
    EXPECT_EQ(Lines(EventKind::WindowDestroyed), std::vector<std::string>{"window destroyed"});

    // The quit message posted during the destruction is the next thing GetMessage finds, so the
    // loop ends here.
    EXPECT_FALSE(Pump(msg));
    EXPECT_EQ(msg.wParam, 3);
}

// RecordingProc closes the window again from within its own WM_DESTROY. A second WM_DESTROY would
// bring a third and so on without end, so a window already being destroyed has to ignore the
// request.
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

// The ways a user can ask for a window to be opened: two system menu items and a double click on
// the icon.
enum class Opening { Restore, Maximize, DoubleClick };

struct OpenCase {
    const char* name;
    // False starts from a normal window, for which the question must not be asked.
    bool startAsIcon;
    Opening how;
    // What RecordingProc returns for WM_QUERYOPEN; it has no effect when the question is not
    // asked.
    LRESULT answer;
    // Whether WM_QUERYOPEN is expected to reach the procedure at all.
    bool asked;
    ShowState after;
};

// Named in the test list by its case, not by its bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenIconTest : public UserTest, public testing::WithParamInterface<OpenCase> {};

// Starts in the given state, lets the user act once and takes one turn of the loop. It then checks
// three things: whether the procedure was asked, the state afterwards, and what the desktop
// showed.
TEST_P(OpenIconTest, AsksWmQueryOpenFirstAndOpensOnlyWhenTheWindowAgrees) {
    const OpenCase& c = GetParam();
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, c.startAsIcon ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    // Taken before the user acts, so the end of the test can tell a refused opening from a carried
    // out one.
    const ShowState before = StateOf(hwnd);
    g_queryOpenAnswer = c.answer;
    g_seen.clear();
    machine.desktop.clearEvents();

    switch (c.how) {
    case Opening::Restore: UserPicks(hwnd, SC_RESTORE); break;
    case Opening::Maximize: UserPicks(hwnd, SC_MAXIMIZE); break;
    case Opening::DoubleClick:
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
        // The state was stored by RecordingProc when the question came. It must still be Iconic
        // then, or a refusal would come too late.
        EXPECT_EQ(asked[0].stateAtTheTime, ShowState::Iconic) << "asked after the window opened";
    } else {
        EXPECT_TRUE(asked.empty());
    }
    EXPECT_EQ(StateOf(hwnd), c.after);
    // An unchanged state must leave no line at all; a window opened and then turned back into an
    // icon would be caught here.
    if (c.after == before) {
        EXPECT_TRUE(Lines(EventKind::WindowShown).empty());
    } else {
        EXPECT_EQ(Lines(EventKind::WindowShown),
                  std::vector<std::string>{c.after == ShowState::Maximized
                                               ? "window maximized \"Moxel\""
                                               : "window normal \"Moxel\""});
    }
}

// Each way is tried with a refusal and with consent. In the last case the window is already
// normal, so it is maximized although the stored answer is 0, because nobody asks for it.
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
    [](const testing::TestParamInfo<OpenCase>& p) { return std::string(p.param.name); });

// A double click on a normal window or on an unknown handle is refused at once and queues nothing
// for the program to handle later.
TEST_F(DefWindowProcTest, DoubleClickIsOnlyForAnIcon) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_FALSE(machine.system.doubleClickIcon(hwnd));
    EXPECT_FALSE(machine.system.doubleClickIcon(static_cast<HWND>(hwnd + 0x50)));
    EXPECT_TRUE(machine.system.queue.empty());
}

// Calls DefWindowProc directly, because RecordingProc answers WM_QUERYOPEN itself and would hide
// the default.
TEST_F(DefWindowProcTest, QueryOpenDefaultsToYes) {
    HWND hwnd = MakeIcon();
    EXPECT_EQ(DefWindowProc(hwnd, WM_QUERYOPEN, 0, 0), 1);
}

// ---- SetWindowPos and the topmost group ----

using SetWindowPosTest = UserTest;

// Makes SetWindowPos ignore the zero position and size the tests pass and leave activation alone.
// SWP_NOZORDER is left out, so the place in the window order still counts.
constexpr UINT kNoMoveNoSize = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// Both the window's flag and the desktop's lines are checked after each call. The lines
// accumulate, so the second comparison lists both changes. The icon must stay an icon throughout.
TEST_F(SetWindowPosTest, TopmostOnAndOffAreRecorded) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kNoMoveNoSize));
    EXPECT_TRUE(machine.system.window(hwnd)->topmost);
    EXPECT_EQ(Lines(EventKind::Topmost), std::vector<std::string>{"topmost on"});
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, kNoMoveNoSize));
    EXPECT_FALSE(machine.system.window(hwnd)->topmost);
    EXPECT_EQ(Lines(EventKind::Topmost), (std::vector<std::string>{"topmost on", "topmost off"}));
    EXPECT_EQ(StateOf(hwnd), ShowState::Iconic);
}

// Two calls that succeed without touching the topmost flag: SWP_NOZORDER makes HWND_TOPMOST count
// for nothing, and the plain 0 names a place other than the two topmost values.
TEST_F(SetWindowPosTest, NoZOrderOrAnotherPlaceLeavesTheTopmostGroupAlone) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kNoMoveNoSize | SWP_NOZORDER));
    EXPECT_TRUE(SetWindowPos(hwnd, 0, 0, 0, 0, 0, kNoMoveNoSize));
    EXPECT_FALSE(machine.system.window(hwnd)->topmost);
    EXPECT_TRUE(Lines(EventKind::Topmost).empty());
}

TEST_F(SetWindowPosTest, UnknownWindowGivesZero) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_FALSE(SetWindowPos(static_cast<HWND>(hwnd + 0x50), HWND_TOPMOST, 0, 0, 0, 0,
                              kNoMoveNoSize));
    EXPECT_TRUE(Lines(EventKind::Topmost).empty());
}

class SetWindowPosFailingTest : public UserTest {
protected:
    // Only SetWindowPos fails, so MakeIcon can still prepare the window.
    SetWindowPosFailingTest() : UserTest(Failing(Service::SetWindowPos)) {}
};

// Both directions must report failure. A caller that keeps a check mark in step with the topmost
// state can rely on the window being unchanged whenever it gets 0.
TEST_F(SetWindowPosFailingTest, InjectedFailureGivesZeroAndChangesNothing) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_EQ(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kNoMoveNoSize), 0);
    EXPECT_FALSE(machine.system.window(hwnd)->topmost);
    EXPECT_EQ(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, kNoMoveNoSize), 0);
    EXPECT_FALSE(machine.system.window(hwnd)->topmost);
    EXPECT_TRUE(machine.desktop.events().empty());
}

// ---- The message queue ----

class QuitCodeTest : public UserTest, public testing::WithParamInterface<int> {};

TEST_P(QuitCodeTest, PostQuitMessageEndsGetMessageWithItsCode) {
    PostQuitMessage(GetParam());
    MSG msg{};
    // A value none of the cases uses, so a quit message that failed to fill in wParam would be
    // noticed even for code 0.
    msg.wParam = 0xBEEF;
    {
        EXPECT_EQ(GetMessage(&msg, NULL, 0, 0), FALSE);
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(GetParam()));
    // The quit message has been taken out of the queue, not just looked at.
    EXPECT_TRUE(machine.system.queue.empty());
}

// Includes 0, which must still end the loop, and 0x7FFF, the largest value a signed 16-bit integer
// holds.
INSTANTIATE_TEST_SUITE_P(Codes, QuitCodeTest, testing::Values(0, 1, 42, 0x7FFF));

using MessageQueueTest = UserTest;

// The user picks the second item before the first, so the expected order is that of posting and
// not that of the menu or the identifiers. All three messages come from one user action and must
// survive in the queue until fetched.
TEST_F(MessageQueueTest, MessagesArriveInOrderAndTheQuitMessageLast) {
    HWND hwnd = MakeIcon();
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0100, "&One"));
    ASSERT_TRUE(AppendMenu(hmenu, MF_STRING, 0x0110, "&Two"));
    g_seen.clear();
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
    // Leaving the loop is not the same as closing: the window goes only through WM_DESTROY, which
    // nothing here has asked for.
    EXPECT_NE(machine.system.window(hwnd), nullptr) << "the quit message destroys nothing";
}

// The message is built by hand and never queued, so the test isolates the dispatch. Two different
// answers show that the result is the procedure's own and not a constant.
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

class EndOfSessionTest : public UserTest, public testing::WithParamInterface<int> {};

// No user action is registered, so the first GetMessage finds neither a message nor a user and
// ends the session itself. It destroys both windows before it returns 0. The parameter is the code
// WM_DESTROY posts, with -1 for none.
TEST_P(EndOfSessionTest, WithNoUserLeftGetMessageDestroysTheWindowsAndReturnsZero) {
    HWND icon = MakeIcon();
    HWND other = MakeWindow();
    g_quitOnDestroy = GetParam();
    g_seen.clear();
    machine.desktop.clearEvents();

    MSG msg{};
    EXPECT_FALSE(Pump(msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // With -1 no code was posted and the session ends with 0; with 9 the code posted during the
    // destruction must come through and not be replaced by 0.
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(GetParam() < 0 ? 0 : GetParam()));

    auto destroyed = SeenOf(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 2u);
    std::vector<HWND> hwnds{destroyed[0].hwnd, destroyed[1].hwnd};
    // Sorted because the test asks only that each window was destroyed, not which one went first.
    std::sort(hwnds.begin(), hwnds.end());
    std::vector<HWND> expected{icon, other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hwnds, expected);
    EXPECT_TRUE(machine.system.windows().empty());
    EXPECT_EQ(Lines(EventKind::WindowDestroyed).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(QuitOnDestroy, EndOfSessionTest, testing::Values(-1, 0, 9));

// The first window to be destroyed closes the other from its WM_DESTROY, so that one disappears
// while the end of the session is still working through the windows. It must neither be destroyed
// a second time nor be looked up after it has gone.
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
    // Two messages alone could both belong to one window; different handles prove one for each.
    EXPECT_NE(destroyed[0].hwnd, destroyed[1].hwnd);
    EXPECT_TRUE(machine.system.windows().empty());
    EXPECT_EQ(Lines(EventKind::WindowDestroyed).size(), 2u);
}

// Each wait for a message uses up one user action. After the pick and the move none is left, so
// the third wait destroys the window and ends the loop with 0, as no code was posted.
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

// ---- The arrow cursor ----

using CursorTest = UserTest;

// The handle must stay the same because code may keep it and load it again later. Locking it shows
// that it names global memory, through which the arrow's shape can be read and changed.
TEST_F(CursorTest, LoadCursorGivesTheSameArrowEveryTime) {
    HCURSOR first = LoadCursor(NULL, IDC_ARROW);
    EXPECT_NE(first, 0);
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), first);
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), first);
    EXPECT_NE(GlobalLock(first), nullptr);
    GlobalUnlock(first);
}

// Refuses another cursor number, and also the arrow's own number when it is asked of an instance
// instead of the system.
TEST_F(CursorTest, OnlyTheSystemArrowExists) {
    EXPECT_EQ(LoadCursor(NULL, MAKEINTRESOURCE(32513)), 0);
    EXPECT_EQ(LoadCursor(static_cast<HINSTANCE>(0x0123), IDC_ARROW), 0);
}

class CursorFailingTest : public UserTest {
protected:
    CursorFailingTest() : UserTest(Failing(Service::LoadCursor)) {}
};

// Asks twice, since the failure has to hold for every call and not only for the first.
TEST_F(CursorFailingTest, InjectedFailureGivesZero) {
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), 0);
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), 0);
}

TEST_F(CursorTest, HidingAndShowingRedrawsTheArrowFromItsCurrentShape) {
    // A copy of the bytes, because the shape itself is about to be changed in place.
    const std::vector<BYTE> initial(machine.system.arrowShape().begin(),
                                    machine.system.arrowShape().end());
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    machine.desktop.clearEvents();

    // The result is the display count, which starts at 0; the cursor is visible while the count is
    // 0 or more.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    // The shape changes while the cursor is hidden.
    auto* data = static_cast<BYTE*>(GlobalLock(arrow));
    ASSERT_NE(data, nullptr);
    // Inverts bytes 16, 19, 22 and so on, leaving the first 16 as they were. An inverted byte
    // always differs from the old one, so the shape is certain to change.
    for (std::size_t i = 16; i < initial.size(); i += 3) data[i] = static_cast<BYTE>(~data[i]);
    GlobalUnlock(arrow);
    EXPECT_EQ(ShowCursor(TRUE), 0);

    const auto& events = machine.desktop.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, EventKind::CursorHidden);
    EXPECT_EQ(events[0].line, "cursor hidden");
    EXPECT_EQ(events[1].kind, EventKind::ArrowRedrawn);
    EXPECT_EQ(events[1].line, "arrow redrawn");
    const std::vector<BYTE> now(machine.system.arrowShape().begin(),
                                machine.system.arrowShape().end());
    EXPECT_NE(now, initial);
    // The event holds the bytes in force when the cursor came back, so a redraw from a shape saved
    // at loading time would fail here.
    EXPECT_EQ(events[1].shape, now);
}

// The count runs 0, -1, -2, -1, 0, 1. The desktop hears of it only when it falls from 0 to -1 and
// when it rises from -1 to 0, which makes two events for five calls.
TEST_F(CursorTest, OnlyTheOutermostHideAndShowReachTheDesktop) {
    machine.desktop.clearEvents();
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(Lines(EventKind::CursorHidden).size(), 1u);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_TRUE(Lines(EventKind::ArrowRedrawn).empty());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(Lines(EventKind::ArrowRedrawn).size(), 1u);
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(machine.desktop.events().size(), 2u);
}

// ---- MessageBox ----

struct BoxCase {
    LPCSTR text;
    // May be null; the box then bears the caption "Error".
    LPCSTR caption;
    UINT style;
    // The line the desktop must record, with caption, style name and text in that order.
    const char* line;
};

class MessageBoxTest : public UserTest, public testing::WithParamInterface<BoxCase> {};

// The box returns IDOK at once without a user action, so a program that shows one does not stall
// in a test. Exactly one line must be recorded for it.
TEST_P(MessageBoxTest, RecordsCaptionStyleAndText) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_EQ(MessageBox(hwnd, GetParam().text, GetParam().caption, GetParam().style), IDOK);
    EXPECT_EQ(Lines(EventKind::MessageBox), std::vector<std::string>{GetParam().line});
}

// MB_OK is 0, so combining it with an icon flag leaves just the icon, and the line then names the
// icon alone. A line break in the text is recorded as a backslash and an n, which keeps each box
// on a single line.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxTest,
    testing::Values(
        BoxCase{"Plain.", "Moxel", MB_OK, "messagebox \"Moxel\" MB_OK \"Plain.\""},
        BoxCase{"Cannot read\nthe file.", "Moxel", MB_OK | MB_ICONSTOP,
                "messagebox \"Moxel\" MB_ICONSTOP \"Cannot read\\nthe file.\""},
        BoxCase{"Careful.", "Warning", MB_OK | MB_ICONEXCLAMATION,
                "messagebox \"Warning\" MB_ICONEXCLAMATION \"Careful.\""},
        BoxCase{"About.", "About Moxel", MB_ICONINFORMATION,
                "messagebox \"About Moxel\" MB_ICONINFORMATION \"About.\""},
        BoxCase{"No caption.", nullptr, MB_OK, "messagebox \"Error\" MB_OK \"No caption.\""}));

}  // namespace
