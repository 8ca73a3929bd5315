// The program started by the layer: as an icon with its menu on each version, with its own
// class and icon, saying why when it cannot start, and whatever its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "moxel.h"
#include "named_cases.h"
#include "resource_table.h"
#include "resources.h"
#include "scenario.h"

namespace {

using namespace program;
using fixtures::Pattern;
using layer::OpenDialogAnswer;
using layer::Service;
using named_cases::PrintTo;
using sim::EventKind;

// ---- Starting, on each version ----

struct VersionCase {
    const char* name;
    // The major version is 3 in each case; only this part varies.
    int minor;
    // True for minor 10 alone: 3.11 is expected to behave as 3.0 does, without the item, the
    // topmost state or the drops.
    bool win310;
};

class ProgramVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(ProgramVersionTest, StartsAsAnIconWithItsMenuAndDropTarget) {
    const VersionCase& v = GetParam();
    Scenario s(fixtures::OnWindows(3, v.minor));
    std::string path = s.cursorFile("pattern.cur", Pattern(1));
    Strings menu;
    // Each flag starts as the opposite of what is expected, so the checks fail if the action is
    // not run. On 3.10 topmost starts false and must become true; on 3.0 it starts true and must
    // become false.
    bool topmost = !v.win310, accepts = !v.win310, iconic = false, dropTaken = !v.win310;
    BOOL topAtStart = -1;
    std::vector<BYTE> arrowAfterDrop;
    s.then([&](layer::System& sys, HWND h) {
        menu = MenuLines(sys, h);
        const layer::Window* w = sys.window(h);
        // Inside a lambda, ASSERT leaves only the lambda. The test goes on, and the starting
        // values above make the later checks fail as well.
        ASSERT_NE(w, nullptr);
        topmost = w->topmost;
        accepts = w->acceptsFiles();
        iconic = w->iconic();
        topAtStart = Top;
        // Dropped last, so the menu and window state above are those of the start. What the drop
        // did to the arrow is read in the next action.
        dropTaken = sys.dropFiles(h, {path});
    });
    // Read while the program still runs, because ending it puts the original arrow back and would
    // hide the drop.
    s.then([&](layer::System&, HWND) { arrowAfterDrop = s.arrow(); });
    EXPECT_EQ(s.run(), 0);

    const Strings& ours = v.win310 ? kMenuWithTopWindow : kMenuWithoutTopWindow;
    // The total and the tail together say that the program's items come last and that nothing else
    // was added to the standard ones.
    EXPECT_EQ(menu.size(), kStandardItems + ours.size());
    EXPECT_EQ(Tail(menu, ours.size()), ours);
    Strings appended;
    // An append event is the menu line with "menu append " before it, so the expected events
    // follow from the same list, in the same order.
    for (const std::string& line : ours) appended.push_back("menu append " + line);
    EXPECT_EQ(s.lines(EventKind::MenuAppended), appended);

    EXPECT_EQ(topmost, v.win310);
    EXPECT_EQ(topAtStart, v.win310 ? 1 : 0);
    EXPECT_EQ(s.lines(EventKind::Topmost), v.win310 ? Strings{"topmost on"} : Strings{});
    EXPECT_EQ(accepts, v.win310);
    EXPECT_EQ(s.lines(EventKind::AcceptsDrops), v.win310 ? Strings{"accepts drops"} : Strings{});
    EXPECT_EQ(dropTaken, v.win310);
    if (v.win310) {
        EXPECT_EQ(cursorart::FromShape(arrowAfterDrop), Pattern(1));
    } else {
        EXPECT_EQ(arrowAfterDrop, s.initialArrow);
    }

    EXPECT_TRUE(iconic);
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(s.lines(EventKind::WindowShown).empty());
    EXPECT_EQ(s.lines(EventKind::WindowShown).back(), kIconShown);
    EXPECT_TRUE(s.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(ProgramOnEachVersion, ProgramVersionTest,
                         testing::Values(VersionCase{"Windows3_10", 10, true},
                                         VersionCase{"Windows3_0", 0, false},
                                         VersionCase{"Windows3_11", 11, false}),
                         named_cases::ByName());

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

    std::string key = appName;
    // The class table is keyed by the upper-case name, while the entry keeps the name as it was
    // registered. The cast to unsigned char is needed because toupper is undefined for negative
    // values.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto entry = s.machine.system.classes.find(key);
    ASSERT_NE(entry, s.machine.system.classes.end());
    const WNDCLASS& wc = entry->second.wc;
    EXPECT_EQ(entry->second.name, appName);
    EXPECT_EQ(wc.lpfnWndProc, &WndProc);

    // Loaded again after the run: the comparison relies on the same instance and name giving the
    // same handle.
    HICON icon = LoadIcon(wc.hInstance, "ICON_1");
    EXPECT_NE(icon, 0);
    EXPECT_EQ(wc.hIcon, icon);
    const layer::IconResource* resource = layer::IconOf(wc.hIcon);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->width, 32);
    EXPECT_EQ(resource->height, 32);
    // One byte for each pixel, 32 x 32 = 1024 of them, and each must be below 16, as in a
    // 16-colour icon.
    ASSERT_EQ(resource->pixels.size(), 32u * 32u);
    EXPECT_TRUE(std::all_of(resource->pixels.begin(), resource->pixels.end(),
                            [](BYTE p) { return p < 16; }));
}

// ---- When the program cannot start ----

TEST(ProgramCannotStart, SaysWhyAndLeavesTheArrow) {
    struct Case {
        const char* name;
        layer::Machine config = sim::SimMachine();
        // The boxes in the order they are shown. A failure over the arrow is followed by the box
        // about the window, so those cases expect two. An empty list means that the program ends
        // without a word.
        Strings boxes;
    } cases[] = {
        {"LoadCursor failing", fixtures::Failing(Service::LoadCursor), {kNoArrow, kNoWindow}},
        {"GlobalLock failing", fixtures::Failing(Service::GlobalLock), {kNoArrow, kNoWindow}},
        {"a 64 x 64 arrow", fixtures::WithArrow(64, 64), {kTooLarge, kNoWindow}},
        {"CreateWindow failing", fixtures::Failing(Service::CreateWindow), {kNoWindow}},
        {"RegisterClass failing", fixtures::Failing(Service::RegisterClass), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(c.config);
        bool actionRan = false;
        s.machine.desktop.addUserAction([&](layer::User&) { actionRan = true; });
        // The exit code is 0 even when the start fails, so the boxes are what tells the cases
        // apart.
        EXPECT_EQ(s.run(), 0);
        EXPECT_EQ(s.boxes(), c.boxes);
        EXPECT_FALSE(actionRan);
        EXPECT_TRUE(s.machine.system.windows().empty());
        EXPECT_EQ(s.arrow(), s.initialArrow);
        EXPECT_TRUE(s.lines(EventKind::CursorHidden).empty());
        EXPECT_TRUE(s.lines(EventKind::ArrowRedrawn).empty());
        // A start that fails midway must not leave the arrow locked.
        EXPECT_EQ(s.machine.system.arrowLocks, 0);
        // With RegisterClass failing there is no box, and nothing else may have been recorded
        // either.
        if (c.boxes.empty()) {
            EXPECT_TRUE(s.events().empty());
        }
    }
}

// ---- The entry point ----

TEST(ProgramEntry, TheCommandLineIsIgnored) {
    // The files live outside the scenarios, so their paths are the same in each run and an event
    // line that names one can be compared between runs.
    fixtures::TempDir files;
    std::string chosen = files.file("chosen.cur", cursorart::ToCurFile(Pattern(2)));
    std::string dropped = files.file("dropped.cur", cursorart::ToCurFile(Pattern(3)));

    // The same user each time: About, a drop, a file chosen, then the dialog cancelled.
    auto script = [&](Scenario& s) {
        // One answer is queued for two choices of the file item. The first takes it, and the
        // second finds none left, which is the cancelled dialog.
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
        reference = s.events();
    }
    ASSERT_FALSE(reference.empty());

    struct Case {
        const char* commandLine;
        // Varied along with the command line: even SW_HIDE must give the same events as the
        // reference, so the way the window shows does not depend on it.
        int show;
    } cases[] = {{"C:\\CURSORS\\HAND.CUR", SW_SHOWNORMAL}, {"/about /file", SW_SHOWMAXIMIZED},
                 {"   ", SW_HIDE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        Scenario s;
        script(s);
        // WinMain takes a writable string, so the literal is copied first.
        std::string commandLine = c.commandLine;
        // Called directly, not through run, to choose the last two arguments. The 0 for the
        // previous instance makes this a first instance.
        EXPECT_EQ(WinMain(s.machine.system.newHandle(), 0, commandLine.data(), c.show), 0);
        // ASSERT, not EXPECT, because the loop indexes both lists by the reference's length.
        ASSERT_EQ(s.events().size(), reference.size());
        for (std::size_t i = 0; i < reference.size(); ++i) {
            EXPECT_EQ(s.events()[i].line, reference[i].line) << i;
            EXPECT_EQ(s.events()[i].shape, reference[i].shape) << i;
        }
    }
}

}  // namespace
