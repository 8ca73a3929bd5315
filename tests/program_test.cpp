// The program as the user meets it: started by the layer, driven through its icon's system
// menu, the Open dialog and dropped files, and ended with the arrow put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "fileopen.h"
#include "moxel.h"
#include "program_fixture.h"
#include "resources.h"
#include "resource_table.h"

// A failed comparison of arts shows them as art; this file's own, not shared.
namespace cursorart {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of Art.
// Being static gives it internal linkage, so a PrintTo of the same signature in another test
// source does not clash with it at link time.
[[maybe_unused]] static void PrintTo(const Art& art, std::ostream* os) { *os << "\n" << Format(art); }
}  // namespace cursorart

namespace {

using layer::OpenDialogAnswer;
using layer::Service;
using program::MenuLines;
using program::Pattern;
using program::Scenario;
using sim::EventKind;
using Strings = std::vector<std::string>;

// These strings are whole event lines as the simulation records them, and the tests compare them
// letter for letter. A changed caption, icon flag or wording in the program must be changed here
// as well.
const std::string kIconShown = "window icon \"MoxelbrandelV1.10\"";
const std::string kNotCursor =
    "messagebox \"MoxelbrandelV1.10\" MB_ICONINFORMATION \"Not cursor file!\"";
const std::string kNoMemory = "messagebox \"WARNING\" MB_ICONSTOP \"Insufficient memory\"";
const std::string kNoArrow =
    "messagebox \"WARNING\" MB_ICONSTOP \"The system arrow cursor cannot be reached.\"";
const std::string kTooLarge =
    "messagebox \"WARNING\" MB_ICONSTOP \"The system arrow is too large to be saved.\"";
const std::string kNoWindow =
    "messagebox \"WARNING\" MB_ICONSTOP \"MOXEL cannot create its window.\"";
const std::string kAlready =
    "messagebox \"MoxelbrandelV1.10\" MB_ICONEXCLAMATION \"Already rxists!\"";
// The empty quotes are the dialog's initial name. This line fits a run's dialogs only until a file
// has been chosen; after that the path of that file stands there.
const std::string kFirstDialog = "dialog \"OpenCursorFile\" \"\" filter=1";

// The order counts: these are the last lines of the system menu from top to bottom, and the same
// texts also serve as the expected append events.
const Strings kMenuWithTopWindow = {"separator", "item 2 \"&File\"",
                                    "item 3 \"&TopWindow\" checked", "item 1 \"&About...\""};
const Strings kMenuWithoutTopWindow = {"separator", "item 2 \"&File\"", "item 1 \"&About...\""};
constexpr std::size_t kStandardItems = 7;  // Restore ... Close, as the layer builds them

// With fewer than n entries the whole list comes back, so a menu that is too short fails the
// comparison and is printed, where end() minus n would point before the beginning. Of 11 menu
// lines and n = 4, it returns those at indexes 7 to 10.
Strings Tail(const Strings& all, std::size_t n) {
    return all.size() < n ? all : Strings(all.end() - static_cast<long>(n), all.end());
}

// The code comes in as decimal text, so each test states for itself how the number must read in
// the box.
std::string DialogFailure(const std::string& digits) {
    return "messagebox \"WARNING\" MB_ICONSTOP \"GetOpenFileName returned Error #" + digits + "\"";
}

// ---- Starting, on each version ----

struct VersionCase {
    const char* name;
    int minor;
    // True for minor version 10 alone. 3.11 is expected to behave like 3.0, so the program's check
    // must be for exactly 3.10 and not for 3.10 or later.
    bool win310;
};

// Without this GoogleTest would print a failing parameter as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class ProgramVersionTest : public testing::TestWithParam<VersionCase> {};

// The first action looks at the running window and drops a file. The arrow is read in a second
// action, so that the program has had its turn to handle the drop in between.
TEST_P(ProgramVersionTest, StartsAsAnIconWithItsMenuAndDropTarget) {
    const VersionCase& v = GetParam();
    Scenario s(program::OnWindows(3, v.minor));
    std::string path = s.cursorFile("pattern.cur", Pattern(1));
    Strings menu;
    // Each of these starts as the opposite of what is expected, or as a value that cannot be
    // right. If an action never runs, the checks after the run fail and do not pass by accident.
    bool topmost = !v.win310, accepts = !v.win310, iconic = false, dropTaken = !v.win310;
    BOOL topAtStart = -1;
    std::vector<BYTE> arrowAfterDrop;
    s.then([&](layer::System& sys, HWND h) {
        menu = MenuLines(sys, h);
        const layer::Window* w = sys.window(h);
        // An ASSERT inside a lambda leaves only the lambda. The run goes on, and the starting
        // values above then make the later checks fail.
        ASSERT_NE(w, nullptr);
        topmost = w->topmost;
        accepts = w->acceptsFiles();
        iconic = w->iconic();
        topAtStart = Top;
        dropTaken = sys.dropFiles(h, {path});
    });
    s.then([&](layer::System&, HWND) { arrowAfterDrop = s.arrow(); });
    EXPECT_EQ(s.run(), 0);

    const Strings& ours = v.win310 ? kMenuWithTopWindow : kMenuWithoutTopWindow;
    // That is 7 + 4 = 11 lines on 3.10 and 7 + 3 = 10 elsewhere, so an item too many is caught
    // even when the tail is right.
    EXPECT_EQ(menu.size(), kStandardItems + ours.size());
    EXPECT_EQ(Tail(menu, ours.size()), ours);
    Strings appended;
    // The check mark is part of the expected append line, so TopWindow must be appended already
    // checked and not be checked by a later change.
    for (const std::string& line : ours) appended.push_back("menu append " + line);
    EXPECT_EQ(s.lines(EventKind::MenuAppended), appended);

    EXPECT_EQ(topmost, v.win310);
    EXPECT_EQ(topAtStart, v.win310 ? 1 : 0);
    EXPECT_EQ(s.lines(EventKind::Topmost), v.win310 ? Strings{"topmost on"} : Strings{});
    EXPECT_EQ(accepts, v.win310);
    EXPECT_EQ(s.lines(EventKind::AcceptsDrops), v.win310 ? Strings{"accepts drops"} : Strings{});
    EXPECT_EQ(dropTaken, v.win310);
    // Where drops are accepted, the arrow's bytes are turned back into art and compared with the
    // dropped pattern. Elsewhere the drop is refused and the bytes must be exactly those from
    // before the run.
    if (v.win310) {
        EXPECT_EQ(cursorart::FromShape(arrowAfterDrop), Pattern(1));
    } else {
        EXPECT_EQ(arrowAfterDrop, s.initialArrow);
    }

    EXPECT_TRUE(iconic);
    // Calling back() on an empty vector is undefined, so the test stops here if no window was
    // shown. Only the last show line is compared, since that is the state the user is left with.
    ASSERT_FALSE(s.lines(EventKind::WindowShown).empty());
    EXPECT_EQ(s.lines(EventKind::WindowShown).back(), kIconShown);
    EXPECT_TRUE(s.boxes().empty());
}

// The name of each case becomes part of the test's name, where GoogleTest allows only letters,
// digits and underscores; hence Windows3_10 with no dot.
INSTANTIATE_TEST_SUITE_P(ProgramOnEachVersion, ProgramVersionTest,
                         testing::Values(VersionCase{"Windows3_10", 10, true},
                                         VersionCase{"Windows3_0", 0, false},
                                         VersionCase{"Windows3_11", 11, false}),
                         [](const testing::TestParamInfo<VersionCase>& p) { return p.param.name; });

TEST(ProgramStart, RegistersItsClassWithItsOwnIcon) {
    Scenario s;
    std::string className, title;
    s.then([&](layer::System& sys, HWND h) {
        const layer::Window* w = sys.window(h);
        ASSERT_NE(w, nullptr);
        className = w->className;
        title = w->title;
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(className, appName);
    EXPECT_EQ(title, appName);

    // The class table is keyed by the name in upper case, while the entry keeps the spelling it
    // was registered with, as the check on entry->second.name shows. The cast to unsigned char is
    // needed because toupper is undefined for negative char values.
    std::string key = appName;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto entry = s.machine.system.classes.find(key);
    ASSERT_NE(entry, s.machine.system.classes.end());
    const WNDCLASS& wc = entry->second.wc;
    EXPECT_EQ(entry->second.name, appName);
    EXPECT_EQ(wc.lpfnWndProc, &WndProc);

    // Loading the icon by name again must give the very handle the class holds, which ties the
    // class to ICON_1 and not merely to some icon.
    HICON icon = LoadIcon(wc.hInstance, "ICON_1");
    EXPECT_NE(icon, 0);
    EXPECT_EQ(wc.hIcon, icon);
    const layer::IconResource* resource = layer::IconOf(wc.hIcon);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->width, 32);
    EXPECT_EQ(resource->height, 32);
    // One byte for each pixel makes 1024, and each must lie from 0 to 15. The size is asserted
    // first because all_of is true for an empty range.
    ASSERT_EQ(resource->pixels.size(), 32u * 32u);
    EXPECT_TRUE(std::all_of(resource->pixels.begin(), resource->pixels.end(),
                            [](BYTE p) { return p < 16; }));
}

// ---- TopWindow ----

TEST(ProgramTopWindow, EachChoiceTogglesTopmostTheCheckAndTop) {
    const std::string unchecked = "menu change item 3 \"&TopWindow\"";
    const std::string checked = unchecked + " checked";
    // Start-up turns topmost on and appends the item checked, so n choices give n + 1 topmost
    // lines but only n menu changes. With two choices the lines run on, off, on, and the item goes
    // unchecked and then checked again, as it began.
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
        // Each choice is an action of its own, so the program handles one before the next is made.
        for (int i = 0; i < c.times; ++i)
            s.then([](layer::System& sys, HWND h) {
                EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_TOPWINDOW));
            });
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
        // Tail returns fewer than two entries for a shorter menu, and indexing it would then be
        // undefined. TopWindow is looked for just before About, the last item.
        ASSERT_GE(menu.size(), 2u);
        EXPECT_EQ(Tail(menu, 2)[0],
                  c.topmost ? "item 3 \"&TopWindow\" checked" : "item 3 \"&TopWindow\"");
        EXPECT_EQ(s.lines(EventKind::Topmost), c.topmostLines);
        EXPECT_EQ(s.lines(EventKind::MenuChanged), c.changeLines);
    }
}

// There are two ways to lack the TopWindow item: another version of Windows, or 3.10 on which
// SetWindowPos fails. The first must not try for topmost at all, the second tries and gets
// nothing, and both must leave the same menu.
struct NoTopWindowCase {
    const char* name;
    int minor;
    bool setWindowPosFails;
    BOOL topAfterCommand;  // on 3.10 the command flips Top without looking at what it got
};

void PrintTo(const NoTopWindowCase& c, std::ostream* os) { *os << c.name; }

class ProgramNoTopWindowTest : public testing::TestWithParam<NoTopWindowCase> {
protected:
    // This works from the parameter alone and returns a new Machine, so every test starts with its
    // own configuration and nothing carries over from the case before.
    static layer::Machine Config(const NoTopWindowCase& c) {
        return c.setWindowPosFails ? program::OnWindowsFailing(3, c.minor, Service::SetWindowPos)
                                   : program::OnWindows(3, c.minor);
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
        // The choice must be refused here, because the menu holds no such item. That is why the
        // next test has to post the command to get it to the program.
        EXPECT_FALSE(sys.chooseSystemMenuItem(h, IDM_TOPWINDOW));
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(menu.size(), kStandardItems + kMenuWithoutTopWindow.size());
    EXPECT_EQ(Tail(menu, kMenuWithoutTopWindow.size()), kMenuWithoutTopWindow);
    EXPECT_FALSE(topmost);
    EXPECT_EQ(top, 0);
    EXPECT_TRUE(s.lines(EventKind::Topmost).empty());
}

// Off 3.10 the command is nothing. On 3.10 it flips Top even when SetWindowPos fails and the item
// is missing, since neither result is looked at; the icon and its menu stay as they were.
TEST_P(ProgramNoTopWindowTest, TheCommandPostedChangesNothingOnScreen) {
    // The command is sent twice, once posted through the message queue and once straight to
    // WndProc, because only the direct call gives back a return value to check.
    Scenario s(Config(GetParam()));
    std::size_t mark = 0;
    Strings menuBefore, menuAfter, sinceDirect;
    LRESULT direct = -1;
    BOOL top = -1;
    bool topmost = true;
    s.then([&](layer::System& sys, HWND h) {
        menuBefore = MenuLines(sys, h);
        // The mark is the number of events so far. It is taken before the post, so the lines read
        // later cover both the posted and the direct command.
        mark = s.events().size();
        sys.post(h, WM_SYSCOMMAND, IDM_TOPWINDOW, 0);
    });
    s.then([&](layer::System& sys, HWND h) {
        menuAfter = MenuLines(sys, h);
        // Top must be read before the direct call below, which flips it once more. On 3.10 it goes
        // from 0 to 1 with the posted command, is read as 1, and the direct call then turns it
        // again.
        top = Top;
        topmost = sys.window(h)->topmost;
        direct = WndProc(h, WM_SYSCOMMAND, IDM_TOPWINDOW, 0);
        sinceDirect = s.linesSince(mark);
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(direct, 0);
    EXPECT_EQ(sinceDirect, Strings{});
    EXPECT_EQ(menuAfter, menuBefore);
    EXPECT_EQ(top, GetParam().topAfterCommand);
    EXPECT_FALSE(topmost);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramWithoutTopWindow, ProgramNoTopWindowTest,
    testing::Values(NoTopWindowCase{"Windows3_0", 0, false, 0},
                    NoTopWindowCase{"Windows3_11", 11, false, 0},
                    NoTopWindowCase{"Windows3_10WithoutSetWindowPos", 10, true, 1}),
    [](const testing::TestParamInfo<NoTopWindowCase>& p) { return p.param.name; });

// ---- Other system commands, and the icon that stays one ----

TEST(ProgramSystemCommand, OthersAreTheDefaultWindowProceduresOwn) {
    // The order is the rule being checked: the arrow is put back and redrawn while the window
    // still exists, and only then is the window destroyed.
    const Strings closing = {"cursor hidden", "arrow redrawn", "window destroyed"};
    // Windows uses the low four bits of a system command for itself, so SC_MOVE | 2 must still
    // move and SC_CLOSE | 1 must still close. The other way round, 0x0103, 0xF001 and 0xF002 end
    // in the digits of the program's items 3, 1 and 2 but must not be taken for them, and 4 lies
    // just past those items.
    struct Case {
        const char* name;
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
            mark = s.events().size();
            sys.post(h, WM_SYSCOMMAND, c.value, 0);
        });
        // This action runs only if the window outlives the command. It takes the lines here, since
        // after the run they would also hold those of the program's normal end.
        s.then([&](layer::System& sys, HWND h) {
            laterActionRan = true;
            since = s.linesSince(mark);
            menuAfter = MenuLines(sys, h);
            iconic = sys.window(h)->iconic();
            topmost = sys.window(h)->topmost;
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(laterActionRan, !c.ends);
        // When the command closed the program the second action never ran and since is still
        // empty, so the lines are read from the mark once the run is over.
        if (c.ends) {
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
        // A plain function pointer is enough because the lambdas below capture nothing.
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
        LRESULT queryOpen = -1;
        Strings since;
        s.then([&](layer::System& sys, HWND h) {
            mark = s.events().size();
            // The action itself must be accepted. Otherwise the icon could stay closed merely
            // because nothing had been asked of it.
            EXPECT_TRUE(c.act(sys, h));
        });
        s.then([&](layer::System& sys, HWND h) {
            iconic = sys.window(h)->iconic();
            since = s.linesSince(mark);
            // Windows asks WM_QUERYOPEN before it opens an icon, and 0 means no. Calling WndProc
            // directly shows that the refusal is the program's own answer.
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
    // Searching backwards from position 0 can match only at the start, so this tests whether the
    // box begins with the prefix. The substr below depends on it, and on the closing quote checked
    // next.
    ASSERT_EQ(box.rfind(prefix, 0), 0u) << box;
    ASSERT_EQ(box.back(), '"');
    // The 1 taken off is the closing quote, which leaves only the text of the box.
    std::string text = box.substr(prefix.size(), box.size() - prefix.size() - 1);
    Strings textLines;
    // An event line writes a line break as a backslash and the letter n, two characters, so the
    // search goes on at at + 2. At the last piece nothing is found, and substr with npos takes the
    // rest. A text with two breaks gives three pieces, empty ones included, which the checks below
    // would catch.
    for (std::size_t from = 0;;) {
        std::size_t at = text.find("\\n", from);
        textLines.push_back(text.substr(from, at == std::string::npos ? at : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    ASSERT_EQ(textLines.size(), 3u) << box;
    for (const std::string& line : textLines) EXPECT_FALSE(line.empty()) << box;
    EXPECT_TRUE(s.lines(EventKind::OpenDialog).empty());
    EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 1u);  // the restore at the end only
}

// ---- File ----

TEST(ProgramFile, CancelledChangesNothing) {
    Scenario s;
    // Answers are queued before the run and handed out in order, one for each dialog that opens.
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Cancelled, "", 0});
    std::vector<BYTE> arrowAfter;
    s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
    s.then([&](layer::System&, HWND) { arrowAfter = s.arrow(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.lines(EventKind::OpenDialog), Strings{kFirstDialog});
    EXPECT_TRUE(s.boxes().empty());
    EXPECT_EQ(arrowAfter, s.initialArrow);
    EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 1u);  // the restore at the end only
}

TEST(ProgramFile, AFailedDialogShowsItsCode) {
    // The codes are given by name and their digits as decimal text: FNERR_BUFFERTOOSMALL is
    // 0x3003, which is 12291. 65535 is the largest 16-bit value and would show as -1 if it were
    // formatted as a signed 16-bit number.
    struct Case {
        DWORD code;
        const char* digits;
    } cases[] = {{FNERR_BUFFERTOOSMALL, "12291"}, {CDERR_DIALOGFAILURE, "65535"},
                 {CDERR_STRUCTSIZE, "1"}, {FNERR_INVALIDFILENAME, "12290"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        Scenario s;
        s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Failed, "", c.code});
        s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.boxes(), Strings{DialogFailure(c.digits)});
        EXPECT_EQ(s.arrow(), s.initialArrow);
        EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 1u);
    }
}

// A long code is followed by a short one on purpose. If the digits were put into a kept buffer
// without being ended properly, the second box could read 25535 where it should read 2.
TEST(ProgramFile, TwoFailedDialogsEachShowOnlyTheirOwnCode) {
    Scenario s;
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Failed, "", 65535});
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Failed, "", 2});
    for (int i = 0; i < 2; ++i)
        s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.boxes(), (Strings{DialogFailure("65535"), DialogFailure("2")}));
}

TEST(ProgramFile, AChosenCursorFileBecomesTheArrow) {
    Scenario s;
    std::string path = s.cursorFile("pattern.cur", Pattern(2));
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Chosen, path, 0});
    std::size_t mark = 0;
    // It starts empty, which equals no pattern, so the check fails if the second action never
    // runs.
    std::optional<cursorart::Art> art;
    std::vector<sim::Event> applied;
    s.then([&](layer::System& sys, HWND h) {
        mark = s.events().size();
        EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE));
    });
    s.then([&](layer::System&, HWND) {
        art = s.arrowArt();
        // The events are copied now because the end of the run adds its own hiding and redrawing.
        // These are only the ones the choice caused.
        applied.assign(s.events().begin() + static_cast<long>(mark), s.events().end());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(art, Pattern(2));
    // Exactly three events are allowed, and the count is asserted before they are indexed. The
    // redraw must already carry the new shape, so the arrow has to be written before it is drawn.
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].line, kFirstDialog);
    EXPECT_EQ(applied[1].kind, EventKind::CursorHidden);
    EXPECT_EQ(applied[2].kind, EventKind::ArrowRedrawn);
    EXPECT_EQ(cursorart::FromShape(applied[2].shape), Pattern(2));
    EXPECT_TRUE(s.boxes().empty());
}

// The name decides, not the contents. The one redraw counted at the end is the restore when the
// program leaves, so the refused file caused none.
TEST(ProgramFile, AChosenFileOfAnotherNameIsNotACursor) {
    Scenario s;
    std::string path = s.cursorFile("pattern.txt", Pattern(2));  // a cursor's bytes, not its name
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Chosen, path, 0});
    std::vector<BYTE> arrowAfter;
    s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
    s.then([&](layer::System&, HWND) { arrowAfter = s.arrow(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.boxes(), Strings{kNotCursor});
    EXPECT_EQ(arrowAfter, s.initialArrow);
    EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 1u);
}

// The dialog and the drop must not share the remembered path. The file is chosen first and another
// dropped after it; the drop does change the arrow, yet the second dialog still opens on the
// chosen path.
TEST(ProgramFile, TheNextDialogOpensOnTheLastChosenPathEvenAfterADrop) {
    Scenario s;
    std::string chosen = s.cursorFile("chosen.cur", Pattern(1));
    std::string dropped = s.cursorFile("dropped.cur", Pattern(3));
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Chosen, chosen, 0});
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Cancelled, "", 0});
    std::optional<cursorart::Art> afterDrop;
    s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
    s.then([&](layer::System& sys, HWND h) { EXPECT_TRUE(sys.dropFiles(h, {dropped})); });
    s.then([&](layer::System& sys, HWND h) {
        afterDrop = s.arrowArt();
        EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE));
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(afterDrop, Pattern(3));
    EXPECT_EQ(s.lines(EventKind::OpenDialog),
              (Strings{kFirstDialog, "dialog \"OpenCursorFile\" \"" + chosen + "\" filter=1"}));
    EXPECT_TRUE(s.boxes().empty());
}

TEST(ProgramFile, AsksForExistingCursorFiles) {
    Scenario s;
    std::vector<layer::OpenDialogRequest> requests;
    // The callback keeps the whole request, of which the event line shows only a part. It answers
    // Cancelled so that nothing follows from the dialog.
    s.machine.desktop.setDialogAnswerer([&](const layer::OpenDialogRequest& request) {
        requests.push_back(request);
        return OpenDialogAnswer{OpenDialogAnswer::Kind::Cancelled, "", 0};
    });
    HWND window = 0;
    s.then([&](layer::System& sys, HWND h) {
        window = h;
        EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE));
    });
    EXPECT_EQ(s.run(), 0);
    ASSERT_EQ(requests.size(), 1u);
    const layer::OpenDialogRequest& r = requests[0];
    EXPECT_EQ(r.owner, window);
    EXPECT_EQ(r.title, "OpenCursorFile");
    EXPECT_EQ(r.initialName, "");
    // The flags are compared as a whole, so one too many fails just like one missing.
    EXPECT_EQ(r.flags, DWORD{OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST});
    // Filters are counted from 1, so this selects the first pair, Cursor Files.
    EXPECT_EQ(r.filterIndex, 1u);
    using Filters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(r.filters,
              (Filters{{"Cursor Files (*.cur)", "*.cur"}, {"All Files (*.*)", "*.*"}}));
}

// ---- Drops ----

TEST(ProgramDrop, OnlyTheLastFileIsApplied) {
    // In the second case the earlier files are one that does not exist and one with a wrong name.
    // Had the program tried either of them, a message box or another redraw would give it away.
    struct Case {
        const char* name;
        bool firstTwoAreCursors;
    } cases[] = {{"three cursors", true}, {"two that are not", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::string first = c.firstTwoAreCursors ? s.cursorFile("one.cur", Pattern(1))
                                                 : (s.dir.path() / "missing.cur").string();
        std::string second = c.firstTwoAreCursors ? s.cursorFile("two.cur", Pattern(2))
                                                  : s.cursorFile("two.txt", Pattern(2));
        std::string last = s.cursorFile("three.cur", Pattern(3));
        // The two heap figures start out different, and dropsLeft starts above zero, so the checks
        // below hold only if both actions ran. Equal figures before and after the drop mean that
        // the memory for the file's name was given back.
        std::size_t heapBefore = 1, heapAfter = 0, dropsLeft = 1;
        std::optional<cursorart::Art> art;
        s.then([&](layer::System& sys, HWND h) {
            heapBefore = sys.localHeap.bytesInUse();
            EXPECT_TRUE(sys.dropFiles(h, {first, second, last}));
        });
        s.then([&](layer::System& sys, HWND) {
            art = s.arrowArt();
            heapAfter = sys.localHeap.bytesInUse();
            dropsLeft = sys.drops.size();
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(art, Pattern(3));
        EXPECT_TRUE(s.boxes().empty());
        EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 2u);  // the drop's, then the restore
        EXPECT_EQ(heapAfter, heapBefore);
        EXPECT_EQ(dropsLeft, 0u);
    }
}

// The drop is still delivered and must still be finished, so that no drop stays behind, even
// though there is no last file to apply.
TEST(ProgramDrop, ADropOfNoFileDoesNothing) {
    Scenario s;
    std::size_t mark = 0, dropsLeft = 1;
    Strings since;
    s.then([&](layer::System& sys, HWND h) {
        mark = s.events().size();
        EXPECT_TRUE(sys.dropFiles(h, {}));
    });
    s.then([&](layer::System& sys, HWND) {
        since = s.linesSince(mark);
        dropsLeft = sys.drops.size();
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(since, Strings{});
    EXPECT_EQ(dropsLeft, 0u);
    EXPECT_EQ(s.arrow(), s.initialArrow);
}

TEST(ProgramDrop, ANameWithoutRoomIsInsufficientMemory) {
    // There are three ways for the name to find no room: a heap made with 64 for a name of 100, a
    // name of 5000 on the usual heap, and a LocalAlloc that fails whatever the length.
    struct Case {
        const char* name;
        layer::Machine config = sim::SimMachine();
        std::size_t nameLength;
    } cases[] = {
        {"a small heap", program::WithHeap(64), 100},
        {"a name longer than the heap", sim::SimMachine(), 5000},
        {"LocalAlloc failing", fixtures::Failing(Service::LocalAlloc), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(c.config);
        // The slash and ".cur" take 5 characters, so a length of 20 needs 15 times n between them.
        // The name ends in .cur so that the box about a wrong name cannot come up in place of the
        // one expected.
        std::string path = "/" + std::string(c.nameLength - 5, 'n') + ".cur";
        ASSERT_EQ(path.size(), c.nameLength);
        std::size_t heapBefore = 1, heapAfter = 0, dropsLeft = 1;
        std::vector<BYTE> arrowAfter;
        s.then([&](layer::System& sys, HWND h) {
            heapBefore = sys.localHeap.bytesInUse();
            EXPECT_TRUE(sys.dropFiles(h, {path}));
        });
        s.then([&](layer::System& sys, HWND) {
            heapAfter = sys.localHeap.bytesInUse();
            dropsLeft = sys.drops.size();
            arrowAfter = s.arrow();
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.boxes(), Strings{kNoMemory});
        EXPECT_EQ(heapAfter, heapBefore);
        // The drop must be finished on this path too, though no name was ever read from it into a
        // buffer.
        EXPECT_EQ(dropsLeft, 0u);
        EXPECT_EQ(arrowAfter, s.initialArrow);
    }
}

// Refusing the file must clean up as fully as applying it does: the heap returns to its earlier
// level and the drop is gone.
TEST(ProgramDrop, AWrongNameIsToldAndItsBufferFreed) {
    Scenario s;
    std::string path = s.cursorFile("pattern.ico", Pattern(1));
    std::size_t heapBefore = 1, heapAfter = 0, dropsLeft = 1;
    s.then([&](layer::System& sys, HWND h) {
        heapBefore = sys.localHeap.bytesInUse();
        EXPECT_TRUE(sys.dropFiles(h, {path}));
    });
    s.then([&](layer::System& sys, HWND) {
        heapAfter = sys.localHeap.bytesInUse();
        dropsLeft = sys.drops.size();
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.boxes(), Strings{kNotCursor});
    EXPECT_EQ(heapAfter, heapBefore);
    EXPECT_EQ(dropsLeft, 0u);
}

// ---- The arrow saved at start and put back at the end ----

TEST(ProgramArrow, SavesTheWholeDefaultArrow) {
    Scenario s;
    WORD saved = 0;
    std::vector<BYTE> savedBytes;
    int locks = -1;
    // size and tmp are the program's own globals, so they are read while it runs.
    s.then([&](layer::System& sys, HWND) {
        saved = size;
        // The length is capped at the buffer, so a wrong size makes the comparison fail and does
        // not let the test read past tmp.
        savedBytes.assign(tmp, tmp + std::min<std::size_t>(size, sizeof tmp));
        locks = sys.arrowLocks;
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(saved, 268u);
    EXPECT_EQ(savedBytes, s.initialArrow);
    // Saving locks the arrow's memory for a while. A count other than 0 here would mean that it
    // was left locked.
    EXPECT_EQ(locks, 0);
}

TEST(ProgramArrow, TheOriginalIsPutBackAndDrawnAtTheEnd) {
    // The arrow is replaced twice, by a drop and then by a chosen file. Were the saved copy taken
    // anew at each change, the end would bring back Pattern(1) and not the original.
    struct Case {
        const char* name;
        bool closeFromTheMenu;
    } cases[] = {{"the user leaves", false}, {"Close chosen", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::string dropped = s.cursorFile("dropped.cur", Pattern(1));
        std::string chosen = s.cursorFile("chosen.cur", Pattern(2));
        s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Chosen, chosen, 0});
        std::optional<cursorart::Art> afterDrop, afterChoice;
        s.then([&](layer::System& sys, HWND h) { EXPECT_TRUE(sys.dropFiles(h, {dropped})); });
        s.then([&](layer::System& sys, HWND h) {
            afterDrop = s.arrowArt();
            EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE));
        });
        s.then([&](layer::System& sys, HWND h) {
            afterChoice = s.arrowArt();
            if (c.closeFromTheMenu) {
                EXPECT_TRUE(sys.chooseSystemMenuItem(h, SC_CLOSE));
            }
        });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(afterDrop, Pattern(1));
        EXPECT_EQ(afterChoice, Pattern(2));
        EXPECT_EQ(s.arrow(), s.initialArrow);
        EXPECT_EQ(s.machine.system.arrowLocks, 0);
        const auto& events = s.events();
        ASSERT_GE(events.size(), 3u);
        // This points at the third event from the end, and the assertion before it keeps the
        // subtraction from wrapping round. The last three must be hiding, redrawing with the
        // original shape, and the window's end, in that order.
        const auto* end = &events[events.size() - 3];
        EXPECT_EQ(end[0].kind, EventKind::CursorHidden);
        EXPECT_EQ(end[1].kind, EventKind::ArrowRedrawn);
        EXPECT_EQ(end[1].shape, s.initialArrow);
        EXPECT_EQ(end[2].kind, EventKind::WindowDestroyed);
        EXPECT_TRUE(s.boxes().empty());
    }
}

// ---- When the program cannot start ----

TEST(ProgramCannotStart, SaysWhyAndLeavesTheArrow) {
    // When the arrow cannot be reached or is too large, its own box comes first and the one about
    // the window follows, because creating the window then fails too. A failed RegisterClass is
    // silent: no box and, as the last check says, no event at all.
    struct Case {
        const char* name;
        layer::Machine config = sim::SimMachine();
        Strings boxes;
    } cases[] = {
        {"LoadCursor failing", fixtures::Failing(Service::LoadCursor), {kNoArrow, kNoWindow}},
        {"GlobalLock failing", fixtures::Failing(Service::GlobalLock), {kNoArrow, kNoWindow}},
        {"a 64 x 64 arrow", program::WithArrowSize(64, 64), {kTooLarge, kNoWindow}},
        {"CreateWindow failing", fixtures::Failing(Service::CreateWindow), {kNoWindow}},
        {"RegisterClass failing", fixtures::Failing(Service::RegisterClass), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(c.config);
        bool actionRan = false;
        // This action takes the user and no window handle, since there is never a window here. It
        // must not run, because the program has to end before it waits for input.
        s.machine.desktop.addUserAction([&](layer::User&) { actionRan = true; });
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.boxes(), c.boxes);
        EXPECT_FALSE(actionRan);
        EXPECT_TRUE(s.machine.system.windows().empty());
        EXPECT_EQ(s.arrow(), s.initialArrow);
        // A start that failed has changed nothing, so the arrow must be neither hidden nor redrawn
        // on the way out. Equal bytes alone would not show a needless restore.
        EXPECT_TRUE(s.lines(EventKind::CursorHidden).empty());
        EXPECT_TRUE(s.lines(EventKind::ArrowRedrawn).empty());
        EXPECT_EQ(s.machine.system.arrowLocks, 0);
        if (c.boxes.empty()) {
            EXPECT_TRUE(s.events().empty());
        }
    }
}

// ---- A second instance ----

TEST(ProgramSecondInstance, SaysSoOnceAndEnds) {
    Scenario s;
    bool actionRan = false;
    s.machine.desktop.addUserAction([&](layer::User&) { actionRan = true; });
    // The run ends with 0 here as well, so the box is the only sign to the user. The list is
    // compared whole, so a second box would fail.
    EXPECT_EQ(s.run(/*pretendPrevious=*/true), 0);
    EXPECT_EQ(s.boxes(), Strings{kAlready});
    EXPECT_FALSE(actionRan);
    EXPECT_TRUE(s.lines(EventKind::WindowShown).empty());
    EXPECT_EQ(s.arrow(), s.initialArrow);
}

// Each event, as the process that saw it: the instance run apart writes from its own process.
struct SeenLine {
    // True when the line was written under a process id other than the test's own.
    bool apart;
    std::string line;
};

std::vector<SeenLine> ReadSeen(const std::string& path) {
    std::vector<SeenLine> out;
    std::ifstream in(path);
    std::string pid = std::to_string(::getpid());
    for (std::string line; std::getline(in, line);) {
        // Only the first space separates: "1234 messagebox ..." gives the id 1234 and leaves the
        // spaces in the event alone. A line without a space is skipped.
        std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        out.push_back({line.substr(0, space) != pid, line.substr(space + 1)});
    }
    return out;
}

TEST(ProgramSecondInstance, RunApartLeavesTheFirstAsItWas) {
    Scenario s;
    std::string seenPath = (s.dir.path() / "seen.txt").string();
    // A file is used because what another process adds to its own memory is not seen here. It is
    // opened for appending and closed again for every event, so the lines of both processes are
    // written out at once, one after the other.
    s.machine.desktop.onEvent([seenPath](const sim::Event& e) {
        std::ofstream(seenPath, std::ios::app) << ::getpid() << ' ' << e.line << '\n';
    });
    std::string dropped = s.cursorFile("dropped.cur", Pattern(1));
    Strings menuBefore, menuAfter;
    int apartCode = -1;
    BOOL topBefore = -1, topAfter = -1;
    WORD sizeAfter = 0;
    std::vector<BYTE> savedAfter;
    std::optional<cursorart::Art> arrowBefore, arrowAfter;
    std::size_t windowsAfter = 0;
    s.then([&](layer::System& sys, HWND h) { EXPECT_TRUE(sys.dropFiles(h, {dropped})); });
    s.then([&](layer::System& sys, HWND h) {
        menuBefore = MenuLines(sys, h);
        topBefore = Top;
        arrowBefore = s.arrowArt();
        // The second instance runs to its end inside this action, while the first is still up.
        // What is read before and after the call therefore shows what the second did to the first.
        apartCode = s.machine.platform->runInstanceApart();
        menuAfter = MenuLines(sys, h);
        topAfter = Top;
        arrowAfter = s.arrowArt();
        windowsAfter = sys.windows().size();
        sizeAfter = size;
        // The saved copy matters most here. Had the second instance saved the arrow into it, it
        // would hold Pattern(1), and the first would put that back at its end.
        savedAfter.assign(tmp, tmp + std::min<std::size_t>(size, sizeof tmp));
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(apartCode, 0);

    EXPECT_EQ(arrowBefore, Pattern(1));
    EXPECT_EQ(arrowAfter, Pattern(1));
    EXPECT_EQ(menuAfter, menuBefore);
    EXPECT_EQ(Tail(menuAfter, kMenuWithTopWindow.size()), kMenuWithTopWindow);
    EXPECT_EQ(topBefore, 1);
    EXPECT_EQ(topAfter, 1);
    EXPECT_EQ(windowsAfter, 1u);
    EXPECT_EQ(sizeAfter, 268u);
    EXPECT_EQ(savedAfter, s.initialArrow);  // the first instance still keeps the original
    EXPECT_EQ(s.arrow(), s.initialArrow);
    EXPECT_EQ(s.machine.system.arrowLocks, 0);

    Strings apartBoxes, ownBoxes;
    // Only the message boxes are compared, sorted by the process that showed them: one from the
    // instance run apart and none from the first.
    for (const SeenLine& seen : ReadSeen(seenPath))
        if (seen.line.rfind("messagebox ", 0) == 0)
            (seen.apart ? apartBoxes : ownBoxes).push_back(seen.line);
    EXPECT_EQ(apartBoxes, Strings{kAlready});
    EXPECT_EQ(ownBoxes, Strings{});
    EXPECT_EQ(s.boxes(), Strings{});
}

// ---- The entry point ----

TEST(ProgramEntry, TheCommandLineIsIgnored) {
    // The files belong to the test and not to a Scenario, so their paths are the same in every
    // run. The second dialog's event line contains the chosen path, and would differ between runs
    // otherwise.
    fixtures::TempDir files;
    std::string chosen = files.file("chosen.cur", cursorart::ToCurFile(Pattern(2)));
    std::string dropped = files.file("dropped.cur", cursorart::ToCurFile(Pattern(3)));

    // The same user each time: About, a drop, a file chosen, then the dialog cancelled.
    auto script = [&](Scenario& s) {
        // Only one answer is queued although the script opens the dialog twice. The second dialog
        // finds none left and counts as cancelled.
        s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Chosen, chosen, 0});
        s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_ABOUT)); });
        s.then([&](layer::System& sys, HWND h) { EXPECT_TRUE(sys.dropFiles(h, {dropped})); });
        s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
        s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
    };
    std::vector<sim::Event> reference;
    {
        Scenario s;
        script(s);
        EXPECT_EQ(s.run(), 0);
        // The events are copied out because the Scenario they belong to ends with this block.
        reference = s.events();
    }
    ASSERT_FALSE(reference.empty());

    // Neither a file name, nor words that look like options, nor blanks may change anything. The
    // show value varies too, and since the window events must match as well, it has to be ignored
    // in the same way.
    struct Case {
        const char* commandLine;
        int show;
    } cases[] = {{"C:\\CURSORS\\HAND.CUR", SW_SHOWNORMAL}, {"/about /file", SW_SHOWMAXIMIZED},
                 {"   ", SW_HIDE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        Scenario s;
        script(s);
        // WinMain takes a writable char pointer, so the literal is copied into a string first.
        std::string commandLine = c.commandLine;
        // WinMain is called directly because the command line and the show value are what is being
        // varied. The 0 says that there is no previous instance.
        EXPECT_EQ(WinMain(s.machine.system.newHandle(), 0, commandLine.data(), c.show), 0);
        // Unequal counts stop the test here, so that the loop does not index past the shorter
        // list. The shapes are compared as well as the lines, so that the arrows drawn must agree
        // too.
        ASSERT_EQ(s.events().size(), reference.size());
        for (std::size_t i = 0; i < reference.size(); ++i) {
            EXPECT_EQ(s.events()[i].line, reference[i].line) << i;
            EXPECT_EQ(s.events()[i].shape, reference[i].shape) << i;
        }
    }
}

}  // namespace
