// The system commands the program leaves to the default window procedure, the icon that never
// opens, and About.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_lines.h"
#include "moxel.h"
#include "scenario.h"

namespace {

using namespace program;
using sim::EventKind;

// ---- Other system commands, and the icon that stays one ----

TEST(ProgramSystemCommand, OthersAreTheDefaultWindowProceduresOwn) {
    // The order matters: the arrow is put back before the window is destroyed.
    const Strings closing = {"cursor hidden", "arrow redrawn", "window destroyed"};
    struct Case {
        const char* name;
        // Windows uses the low four bits of a system command itself, so SC_MOVE | 2 must still
        // move. 0xF001 without those bits is 0xF000, SC_SIZE, which leaves no event. 0x0103 shares
        // its low byte with the TopWindow item, 3, and must not be taken for it.
        WPARAM value;
        Strings lines;  // what follows the command
        bool ends;
    } cases[] = {
        {"SC_MOVE", SC_MOVE, {"move"}, false},
        {"SC_MOVE with the platform's bits", SC_MOVE | 2, {"move"}, false},
        {"SC_CLOSE", SC_CLOSE, closing, true},
        {"SC_CLOSE with the platform's bits", SC_CLOSE | 1, closing, true},
        {"SC_MINIMIZE on the icon", SC_MINIMIZE, {}, false},
        {"SC_SIZE", SC_SIZE, {}, false},
        {"0", 0, {}, false},
        {"4", 4, {}, false},
        {"0x0103: not 3", 0x0103, {}, false},
        {"0xF001", 0xF001, {}, false},
        {"0xF002", 0xF002, {}, false},
        {"0xF0F0", 0xF0F0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::size_t mark = 0;
        Strings menuBefore, menuAfter, since;
        bool laterActionRan = false, iconic = false, topmost = false;
        s.then([&](layer::System& sys, HWND h) {
            menuBefore = MenuLines(sys, h);
            // Taken just before the post, so the lines since the mark are the command's own and
            // not those of the start.
            mark = s.events().size();
            sys.post(h, WM_SYSCOMMAND, c.value, 0);
        });
        s.then([&](layer::System& sys, HWND h) {
            laterActionRan = true;
            // Copied here, while the program runs: by the end of the run the list would also hold
            // the lines of the closing, whatever the command was.
            since = s.linesSince(mark);
            menuAfter = MenuLines(sys, h);
            iconic = sys.window(h)->iconic();
            topmost = sys.window(h)->topmost;
        });
        EXPECT_EQ(s.run(), 0);
        // A command that closes the window ends the program before its second action, so that
        // action not running is itself a check.
        EXPECT_EQ(laterActionRan, !c.ends);
        if (c.ends) {
            // The second action did not run here, so the lines are read after the run, when all
            // the closing has been recorded.
            EXPECT_EQ(s.linesSince(mark), c.lines);
            EXPECT_EQ(s.arrow(), s.initialArrow);
        } else {
            EXPECT_EQ(since, c.lines);
            EXPECT_EQ(menuAfter, menuBefore);
            EXPECT_TRUE(iconic);
            EXPECT_TRUE(topmost);
        }
    }
}

TEST(ProgramIcon, NeverOpens) {
    struct Case {
        const char* name;
        bool (*act)(layer::System&, HWND);
    } cases[] = {
        {"double click", [](layer::System& sys, HWND h) { return sys.doubleClickIcon(h); }},
        {"Restore", [](layer::System& sys, HWND h) { return sys.chooseSystemMenuItem(h, SC_RESTORE); }},
        {"Maximize",
         [](layer::System& sys, HWND h) { return sys.chooseSystemMenuItem(h, SC_MAXIMIZE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::size_t mark = 0;
        bool iconic = false;
        // Not 0, so that the 0 expected below can only have come from WndProc.
        LRESULT queryOpen = -1;
        Strings since;
        s.then([&](layer::System& sys, HWND h) {
            mark = s.events().size();
            EXPECT_TRUE(c.act(sys, h));
        });
        s.then([&](layer::System& sys, HWND h) {
            iconic = sys.window(h)->iconic();
            // Taken before the direct call below, so it covers the user's act alone.
            since = s.linesSince(mark);
            // Windows sends WM_QUERYOPEN to ask whether an icon may open; an answer of 0 refuses,
            // which is what keeps the window an icon.
            queryOpen = WndProc(h, WM_QUERYOPEN, 0, 0);
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_TRUE(iconic);
        EXPECT_EQ(since, Strings{});
        EXPECT_EQ(queryOpen, 0);
    }
}

// ---- About ----

TEST(ProgramAbout, ShowsOneBoxOfThreeLines) {
    Scenario s;
    s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_ABOUT)); });
    EXPECT_EQ(s.run(), 0);
    ASSERT_EQ(s.boxes().size(), 1u);
    const std::string prefix = "messagebox \"MoxelbrandelV1.10\" MB_OK \"";
    const std::string box = s.boxes()[0];
    ASSERT_EQ(box.rfind(prefix, 0), 0u) << box;
    ASSERT_EQ(box.back(), '"');
    // Cuts off the prefix and the closing quote, leaving the text of the box.
    std::string text = box.substr(prefix.size(), box.size() - prefix.size() - 1);
    Strings textLines;
    // An event line writes a line break as two characters, a backslash and an n, so the search is
    // for both and the next part starts 2 further on. For a\nb\nc the breaks are found at 1 and 4,
    // the parts start at 0, 3 and 6, and the last takes the rest.
    for (std::size_t from = 0;;) {
        std::size_t at = text.find("\\n", from);
        textLines.push_back(text.substr(from, at == std::string::npos ? at : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    ASSERT_EQ(textLines.size(), 3u) << box;
    // A break at the end of the text would count as a third line; this catches it as an empty one.
    for (const std::string& line : textLines) EXPECT_FALSE(line.empty()) << box;
    EXPECT_TRUE(s.lines(EventKind::OpenDialog).empty());
    EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 1u);  // the restore at the end only
}

}  // namespace
