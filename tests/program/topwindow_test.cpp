// TopWindow: the item that keeps the icon above other windows, on 3.10 only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_lines.h"
#include "moxel.h"
#include "named_cases.h"
#include "scenario.h"

namespace {

using namespace program;
using layer::Service;
using named_cases::PrintTo;
using sim::EventKind;

// The program starts topmost with the item checked, so an odd number of choices ends off and an
// even number on. The first "topmost on" belongs to the start: n choices leave n + 1 topmost lines
// but only n menu changes.
TEST(ProgramTopWindow, EachChoiceTogglesTopmostTheCheckAndTop) {
    const std::string unchecked = "menu change item 3 \"&TopWindow\"";
    const std::string checked = unchecked + " checked";
    struct Case {
        int times;
        bool topmost;
        Strings topmostLines;
        Strings changeLines;
    } cases[] = {
        {1, false, {"topmost on", "topmost off"}, {unchecked}},
        {2, true, {"topmost on", "topmost off", "topmost on"}, {unchecked, checked}},
        {3, false, {"topmost on", "topmost off", "topmost on", "topmost off"},
         {unchecked, checked, unchecked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        Scenario s;
        // One action for each choice, so that each finds the state the one before it left.
        for (int i = 0; i < c.times; ++i)
            s.then([](layer::System& sys, HWND h) {
                EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_TOPWINDOW));
            });
        // Starts as the opposite of the expected value, so an action that was not run is seen.
        bool topmost = !c.topmost;
        Strings menu;
        BOOL top = -1;
        s.then([&](layer::System& sys, HWND h) {
            topmost = sys.window(h)->topmost;
            menu = MenuLines(sys, h);
            top = Top;
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(topmost, c.topmost);
        EXPECT_EQ(top, c.topmost ? 1 : 0);
        ASSERT_GE(menu.size(), 2u);
        // TopWindow is the last item but one; the size check above keeps this index within the
        // list.
        EXPECT_EQ(Tail(menu, 2)[0],
                  c.topmost ? "item 3 \"&TopWindow\" checked" : "item 3 \"&TopWindow\"");
        EXPECT_EQ(s.lines(EventKind::Topmost), c.topmostLines);
        EXPECT_EQ(s.lines(EventKind::MenuChanged), c.changeLines);
    }
}

struct NoTopWindowCase {
    const char* name;
    int minor;
    bool setWindowPosFails;
    BOOL topAfterCommand;  // on 3.10 the command flips Top without looking at what it got
};

class ProgramNoTopWindowTest : public testing::TestWithParam<NoTopWindowCase> {
protected:
    // Only the 3.10 case needs a failing call: on the other versions the item is missing without
    // any failure.
    static layer::Machine Config(const NoTopWindowCase& c) {
        return c.setWindowPosFails ? fixtures::OnWindowsFailing(3, c.minor, Service::SetWindowPos)
                                   : fixtures::OnWindows(3, c.minor);
    }
};

TEST_P(ProgramNoTopWindowTest, StartsWithoutTheItemAndNotTopmost) {
    Scenario s(Config(GetParam()));
    Strings menu;
    bool topmost = true;
    BOOL top = -1;
    s.then([&](layer::System& sys, HWND h) {
        menu = MenuLines(sys, h);
        topmost = sys.window(h)->topmost;
        top = Top;
        // The item is not in the menu, so the user has no way to choose it. The next test posts
        // the command instead, which needs no item.
        EXPECT_FALSE(sys.chooseSystemMenuItem(h, IDM_TOPWINDOW));
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(menu.size(), kStandardItems + kMenuWithoutTopWindow.size());
    EXPECT_EQ(Tail(menu, kMenuWithoutTopWindow.size()), kMenuWithoutTopWindow);
    EXPECT_FALSE(topmost);
    // On 3.10 too: a SetWindowPos that fails at the start leaves Top at 0.
    EXPECT_EQ(top, 0);
    EXPECT_TRUE(s.lines(EventKind::Topmost).empty());
}

// Off 3.10 the command is nothing. On 3.10 it flips Top even when SetWindowPos fails and the item
// is missing, since neither result is looked at; the icon and its menu stay as they were.
TEST_P(ProgramNoTopWindowTest, TheCommandPostedChangesNothingOnScreen) {
    Scenario s(Config(GetParam()));
    std::size_t mark = 0;
    Strings menuBefore, menuAfter, sinceDirect;
    LRESULT direct = -1;
    BOOL top = -1;
    bool topmost = true;
    s.then([&](layer::System& sys, HWND h) {
        menuBefore = MenuLines(sys, h);
        mark = s.events().size();
        sys.post(h, WM_SYSCOMMAND, IDM_TOPWINDOW, 0);
    });
    s.then([&](layer::System& sys, HWND h) {
        menuAfter = MenuLines(sys, h);
        // Read before the direct call below, which flips Top again. On 3.10 it starts at 0, the
        // posted command makes it 1, and the direct one takes it back to 0 after this copy.
        top = Top;
        topmost = sys.window(h)->topmost;
        direct = WndProc(h, WM_SYSCOMMAND, IDM_TOPWINDOW, 0);
        // The mark is from before the post, so this covers both the posted command and the direct
        // one, and neither may leave an event.
        sinceDirect = s.linesSince(mark);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(direct, 0);
    EXPECT_EQ(sinceDirect, Strings{});
    EXPECT_EQ(menuAfter, menuBefore);
    EXPECT_EQ(top, GetParam().topAfterCommand);
    EXPECT_FALSE(topmost);
}

// Both tests above run on each of these cases. The last is 3.10 itself, where only the failing
// SetWindowPos keeps the item away and the command still reaches Top.
INSTANTIATE_TEST_SUITE_P(
    ProgramWithoutTopWindow, ProgramNoTopWindowTest,
    testing::Values(NoTopWindowCase{"Windows3_0", 0, false, 0},
                    NoTopWindowCase{"Windows3_11", 11, false, 0},
                    NoTopWindowCase{"Windows3_10WithoutSetWindowPos", 10, true, 1}),
    named_cases::ByName());

}  // namespace
