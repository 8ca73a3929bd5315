// USER: window classes and windows, and the topmost group.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "named_cases.h"
#include "user_fixture.h"

namespace {

using namespace user_fixture;
using fixtures::Failing;
using layer::Service;
using layer::ShowState;
using named_cases::PrintTo;
using sim::EventKind;

// ---- RegisterClass ----

using RegisterClassTest = UserTest;

// A repeated name gives 0 even when only its case differs, so MOXELCLASS is refused after
// MoxelClass. A new name gets an atom of its own.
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

// The class is registered as IconClass and the window asks for ICONCLASS, so the icon is found
// only if the lookup ignores case. A class without an icon and an unknown window both give 0.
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
    // Both words have seven letters, so the copy fits the array exactly. It changes the caller's
    // buffer after registration: a class that kept the pointer would now answer to "Changed" and
    // no longer to "Scratch".
    std::strcpy(name, "Changed");
    EXPECT_NE(CreateWindow("Scratch", kTitle, WS_OVERLAPPED, 0, 0, 0, 0, NULL, NULL, NULL, nullptr),
              0);
    EXPECT_EQ(CreateWindow("Changed", kTitle, WS_OVERLAPPED, 0, 0, 0, 0, NULL, NULL, NULL, nullptr),
              0);
}

// A null procedure, a null name, an empty name and a null structure each give 0.
TEST_F(RegisterClassTest, RefusesAClassWithoutProcedureOrName) {
    WNDCLASS noProc = ClassNamed("NoProc", nullptr);
    WNDCLASS noName = ClassNamed(nullptr);
    WNDCLASS emptyName = ClassNamed("");
    EXPECT_EQ(RegisterClass(&noProc), 0);
    EXPECT_EQ(RegisterClass(&noName), 0);
    EXPECT_EQ(RegisterClass(&emptyName), 0);
    EXPECT_EQ(RegisterClass(nullptr), 0);
    // The refused class must not have been stored either, so no window can be made from it.
    EXPECT_EQ(CreateWindow("NoProc", kTitle, 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), 0);
}

// TEST_F builds its fixture without arguments, so the service that is to fail is chosen in the
// constructor of a derived fixture.
class RegisterClassFailingTest : public UserTest {
protected:
    RegisterClassFailingTest() : UserTest(Failing(Service::RegisterClass)) {}
};

TEST_F(RegisterClassFailingTest, InjectedFailureGivesZeroAndRegistersNothing) {
    WNDCLASS wc = ClassNamed(kClass);
    EXPECT_EQ(RegisterClass(&wc), 0);
    // The failed registration left no class behind, so creation fails for want of one and the
    // procedure never hears WM_CREATE.
    EXPECT_EQ(CreateWindow(kClass, kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, NULL, NULL, NULL,
                           nullptr),
              0);
    EXPECT_TRUE(g_seen.empty());
}

// ---- CreateWindow and CreateWindowEx ----

using CreateWindowTest = UserTest;

// WM_CREATE is sent from within the creating call and not queued: it is already recorded when the
// call returns, with no message loop run. It carries the handle that is then returned, and the
// window can already be looked up while the procedure handles it.
TEST_F(CreateWindowTest, WmCreateReachesTheProcedureBeforeCreationReturns) {
    WNDCLASS wc = ClassNamed(kClass);
    ASSERT_NE(RegisterClass(&wc), 0);

    HWND plain = CreateWindow(kClass, "Plain", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, NULL, NULL, NULL,
                              nullptr);
    ASSERT_NE(plain, 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, WM_CREATE);
    EXPECT_EQ(g_seen[0].hwnd, plain);
    EXPECT_TRUE(g_seen[0].windowExisted);

    // Emptied so that the second window's WM_CREATE is again the only entry, at index 0.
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
    // Creating the second window must not disturb what is kept for the first.
    EXPECT_EQ(machine.system.window(plain)->title, "Plain");
}

// The value the procedure returns for WM_CREATE, and whether a window should result.
struct CreateAnswerCase {
    LRESULT answer;
    bool created;

    // gtest allows only letters, digits and underscores in a case name, so the minus sign of -1
    // and -2 cannot go in as it is.
    std::string name() const { return "Answer" + named_cases::Number(answer); }
};

class CreateAnswerTest : public UserTest, public testing::WithParamInterface<CreateAnswerCase> {};

// WS_VISIBLE is set so that an accepted window is shown at once, which makes the missing
// WindowShown line for a refused one mean something.
TEST_P(CreateAnswerTest, OnlyMinusOneFromWmCreateRefusesTheWindow) {
    WNDCLASS wc = ClassNamed(kClass);
    ASSERT_NE(RegisterClass(&wc), 0);
    // Must be set before CreateWindow, because the procedure is asked during that call.
    g_createAnswer = GetParam().answer;
    HWND hwnd = CreateWindow(kClass, kTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 0, NULL,
                             NULL, NULL, nullptr);
    EXPECT_EQ(SeenOf(WM_CREATE).size(), 1u);
    if (GetParam().created) {
        EXPECT_NE(hwnd, 0);
        EXPECT_EQ(machine.system.windows().size(), 1u);
        EXPECT_EQ(Lines(EventKind::WindowShown), std::vector<std::string>{"window normal \"Moxel\""});
    } else {
        EXPECT_EQ(hwnd, 0);
        // A refusal has to undo what creation had set up by then: the window and its system menu
        // both go.
        EXPECT_TRUE(machine.system.windows().empty());
        EXPECT_TRUE(machine.system.menus.empty()) << "the refused window's system menu is left";
        EXPECT_TRUE(Lines(EventKind::WindowShown).empty());
    }
}

// Answer -2 is there to show that being negative is not enough; just -1 refuses.
INSTANTIATE_TEST_SUITE_P(Answers, CreateAnswerTest,
                         testing::Values(CreateAnswerCase{0, true}, CreateAnswerCase{1, true},
                                         CreateAnswerCase{-2, true}, CreateAnswerCase{-1, false}),
                         named_cases::ByName());

// A class is registered first, so the zero comes from the name not matching and not from there
// being no classes at all. A null class name is refused in the same way.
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
    const char* name;
    DWORD style;
    // The exact WindowShown lines expected; an empty list means the window stays hidden.
    std::vector<std::string> shown;
};

class CreateVisibleTest : public UserTest, public testing::WithParamInterface<VisibleCase> {};

// Showing the window as part of its creation adds no message to the procedure's record: WM_CREATE
// stays the only one in all three cases.
TEST_P(CreateVisibleTest, VisibleStylesShowTheWindowAfterWmCreate) {
    HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | GetParam().style);
    ASSERT_NE(hwnd, 0);
    EXPECT_EQ(Lines(EventKind::WindowShown), GetParam().shown);
    EXPECT_EQ(MessagesSeen(), std::vector<UINT>{WM_CREATE});
}

// WS_MINIMIZE together with WS_VISIBLE shows the window as an icon instead of in its normal state.
INSTANTIATE_TEST_SUITE_P(
    Styles, CreateVisibleTest,
    testing::Values(VisibleCase{"NotVisible", 0, {}},
                    VisibleCase{"Visible", WS_VISIBLE, {"window normal \"Moxel\""}},
                    VisibleCase{"VisibleMinimized", WS_VISIBLE | WS_MINIMIZE, {"window icon \"Moxel\""}}),
    named_cases::ByName());

class CreateWindowFailingTest : public UserTest {
protected:
    CreateWindowFailingTest() : UserTest(Failing(Service::CreateWindow)) {}
};

// Registration still succeeds here, so the zero can come only from the injected failure. The one
// failing service covers both CreateWindow and CreateWindowEx, and neither leaves a message, a
// window or a desktop event.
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

// ---- SetWindowPos and the topmost group ----

using SetWindowPosTest = UserTest;

// With these flags the position and size arguments are ignored, so the zeros passed below do not
// move or shrink the window, and only its place in the Z order is at stake.
constexpr UINT kNoMoveNoSize = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

TEST_F(SetWindowPosTest, TopmostOnAndOffAreRecorded) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kNoMoveNoSize));
    EXPECT_TRUE(machine.system.window(hwnd)->topmost);
    EXPECT_EQ(Lines(EventKind::Topmost), std::vector<std::string>{"topmost on"});
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, kNoMoveNoSize));
    EXPECT_FALSE(machine.system.window(hwnd)->topmost);
    // Events pile up since clearEvents, so the second check sees both lines in order.
    EXPECT_EQ(Lines(EventKind::Topmost), (std::vector<std::string>{"topmost on", "topmost off"}));
    // Joining and leaving the topmost group must not open the icon.
    EXPECT_EQ(StateOf(hwnd), ShowState::Iconic);
}

// Both calls succeed and yet change nothing about the group: SWP_NOZORDER makes HWND_TOPMOST
// ignored, and 0 is HWND_TOP, a place in the order that is neither HWND_TOPMOST nor
// HWND_NOTOPMOST.
TEST_F(SetWindowPosTest, NoZOrderOrAnotherPlaceLeavesTheTopmostGroupAlone) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_TRUE(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kNoMoveNoSize | SWP_NOZORDER));
    EXPECT_TRUE(SetWindowPos(hwnd, 0, 0, 0, 0, 0, kNoMoveNoSize));
    EXPECT_FALSE(machine.system.window(hwnd)->topmost);
    EXPECT_TRUE(Lines(EventKind::Topmost).empty());
}

// A real window exists beside the unknown handle, so a call that fell back on it would show up as
// a Topmost line.
TEST_F(SetWindowPosTest, UnknownWindowGivesZero) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_FALSE(SetWindowPos(static_cast<HWND>(hwnd + 0x50), HWND_TOPMOST, 0, 0, 0, 0,
                              kNoMoveNoSize));
    EXPECT_TRUE(Lines(EventKind::Topmost).empty());
}

class SetWindowPosFailingTest : public UserTest {
protected:
    SetWindowPosFailingTest() : UserTest(Failing(Service::SetWindowPos)) {}
};

// MakeIcon still works because just SetWindowPos fails. The flag stays false after either call,
// and nothing at all is recorded on the desktop.
TEST_F(SetWindowPosFailingTest, InjectedFailureGivesZeroAndChangesNothing) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    EXPECT_EQ(SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kNoMoveNoSize), 0);
    EXPECT_FALSE(machine.system.window(hwnd)->topmost);
    EXPECT_EQ(SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, kNoMoveNoSize), 0);
    EXPECT_FALSE(machine.system.window(hwnd)->topmost);
    EXPECT_TRUE(machine.desktop.events().empty());
}

}  // namespace
