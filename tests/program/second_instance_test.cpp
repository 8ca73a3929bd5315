// A second instance: it says so once and ends, and leaves the first as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "moxel.h"
#include "platform.h"
#include "scenario.h"

namespace {

using namespace program;
using fixtures::Pattern;
using sim::EventKind;

// The user action is queued before the run, so its flag staying false shows that the program ended
// before it came to wait for its user.
TEST(ProgramSecondInstance, SaysSoOnceAndEnds) {
    Scenario s;
    bool actionRan = false;
    s.machine.desktop.addUserAction([&](layer::User&) { actionRan = true; });
    EXPECT_EQ(s.run(/*pretendPrevious=*/true), 0);
    EXPECT_EQ(s.boxes(), Strings{kAlready});
    EXPECT_FALSE(actionRan);
    EXPECT_TRUE(s.lines(EventKind::WindowShown).empty());
    EXPECT_EQ(s.arrow(), s.initialArrow);
}

// Each event, as the process that saw it: the instance run apart writes from its own process.
struct SeenLine {
    bool apart;
    std::string line;
};

// Splits each line at its first space: the writer's process number before it, the event after it,
// later spaces kept. Read by process 100, "101 messagebox x" gives apart true and "messagebox x".
// A file that cannot be opened gives an empty list.
std::vector<SeenLine> ReadSeen(const std::string& path) {
    std::vector<SeenLine> out;
    std::ifstream in(path);
    std::string pid = std::to_string(::getpid());
    for (std::string line; std::getline(in, line);) {
        std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        out.push_back({line.substr(0, space) != pid, line.substr(space + 1)});
    }
    return out;
}

TEST(ProgramSecondInstance, RunApartLeavesTheFirstAsItWas) {
    if (!layer::Platform::CanRunInstanceApart())
        GTEST_SKIP() << "no instance can be run apart here (Windows has no fork); "
                        "RunApartIsRefusedWhereItCannotBe holds instead";
    Scenario s;
    std::string seenPath = (s.dir.path() / "seen.txt").string();
    // Events go to a file because what a forked process adds to its own memory does not reach this
    // one. The path is captured by value, since seenPath is destroyed before the scenario that
    // holds the callback.
    s.machine.desktop.onEvent([seenPath](const sim::Event& e) {
        // getpid is asked as each event happens, so it names the process that wrote it. The
        // temporary stream closes at the end of the statement, and append mode puts each line
        // after the other process's lines instead of over them.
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
    // Both snapshots are taken in one action, around the call, so no other user action can account
    // for a difference between them.
    s.then([&](layer::System& sys, HWND h) {
        menuBefore = MenuLines(sys, h);
        topBefore = Top;
        arrowBefore = s.arrowArt();
        apartCode = s.machine.platform->runInstanceApart();
        menuAfter = MenuLines(sys, h);
        topAfter = Top;
        arrowAfter = s.arrowArt();
        windowsAfter = sys.windows().size();
        sizeAfter = size;
        // The bound keeps a wrong size from reading past tmp; the checks below then report it.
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
    // Read after the run: the arrow that was Pattern(1) inside the second action is the original
    // again once the program has ended.
    EXPECT_EQ(s.arrow(), s.initialArrow);
    EXPECT_EQ(s.machine.system.arrowLocks, 0);

    Strings apartBoxes, ownBoxes;
    // rfind from position 0 tests for a prefix only.
    for (const SeenLine& seen : ReadSeen(seenPath))
        if (seen.line.rfind("messagebox ", 0) == 0)
            (seen.apart ? apartBoxes : ownBoxes).push_back(seen.line);
    EXPECT_EQ(apartBoxes, Strings{kAlready});
    EXPECT_EQ(ownBoxes, Strings{});
    EXPECT_EQ(s.boxes(), Strings{});
}

// Where no copy of the machine can be made, nothing runs, and the first instance goes on as it was.
TEST(ProgramSecondInstance, RunApartIsRefusedWhereItCannotBe) {
    if (layer::Platform::CanRunInstanceApart()) GTEST_SKIP() << "instances run apart here";
    Scenario s;
    std::string dropped = s.cursorFile("dropped.cur", Pattern(1));
    // Starts at 0 because a refusal is -1, so an action that was not run fails the check too.
    int apartCode = 0;
    std::size_t windowsAfter = 0;
    s.then([&](layer::System& sys, HWND h) { EXPECT_TRUE(sys.dropFiles(h, {dropped})); });
    s.then([&](layer::System& sys, HWND) {
        apartCode = s.machine.platform->runInstanceApart();
        windowsAfter = sys.windows().size();
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(apartCode, -1);
    EXPECT_EQ(windowsAfter, 1u);
    EXPECT_EQ(s.boxes(), Strings{});
    EXPECT_EQ(s.arrow(), s.initialArrow);
}

}  // namespace
