// Files dropped on the icon: the last one applied, its name held in the local heap meanwhile.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "long_path.h"
#include "moxel.h"
#include "named_cases.h"
#include "scenario.h"

namespace {

using namespace program;
using fixtures::Pattern;
using layer::Service;
using sim::EventKind;

// Steps given to s.then() run in turn while the program runs: the first drops the files, the
// second looks at what the drop left. The arrow has to be read in the second step, because by the
// end of the run the program has restored it.
TEST(ProgramDrop, OnlyTheLastFileIsApplied) {
    struct Case {
        const char* name;
        // When false, the first path names no file and the second holds a cursor under a .txt
        // name. Opening either would put up a box, so the empty list of boxes shows that neither
        // was tried.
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
        // The starting values contradict the expectations below (1 against 0), so a step that
        // never ran fails the test.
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
        // Had all three files been applied, there would be four lines: three replacements and the
        // restore.
        EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 2u);  // the drop's, then the restore
        EXPECT_EQ(heapAfter, heapBefore);
        EXPECT_EQ(dropsLeft, 0u);
    }
}

TEST(ProgramDrop, ADropOfNoFileDoesNothing) {
    Scenario s;
    // An empty `since` would also be what a step that never ran leaves; dropsLeft starting at 1
    // rules that out.
    std::size_t mark = 0, dropsLeft = 1;
    Strings since;
    s.then([&](layer::System& sys, HWND h) {
        // Marked before the drop, so that `since` holds just the lines between the drop and the
        // next step, without those of the start or the end.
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

// What one path dropped on the icon left: the heap as it was before and after, the drops left
// unfinished, the arrow.
struct DroppedOne {
    // Heap figures that differ from the outset and a drop counted as left make the callers' checks
    // fail if the steps did not run.
    std::size_t heapBefore = 1, heapAfter = 0, dropsLeft = 1;
    std::vector<BYTE> arrowAfter;
};

// Runs the scenario to its end, so `s` should be one not yet run. The steps write to `seen` by
// reference, which holds because run() comes before the return.
DroppedOne DropOne(Scenario& s, const std::string& path) {
    DroppedOne seen;
    s.then([&](layer::System& sys, HWND h) {
        seen.heapBefore = sys.localHeap.bytesInUse();
        EXPECT_TRUE(sys.dropFiles(h, {path}));
    });
    s.then([&](layer::System& sys, HWND) {
        seen.heapAfter = sys.localHeap.bytesInUse();
        seen.dropsLeft = sys.drops.size();
        // Taken inside the step: after run() the arrow would be the restored one, whatever the
        // drop had done.
        seen.arrowAfter = s.arrow();
    });
    EXPECT_EQ(s.run(), 0);
    return seen;
}

TEST(ProgramDrop, ANameWithoutRoomIsInsufficientMemory) {
    struct Case {
        const char* name;
        layer::Machine config = sim::SimMachine();
        // Bytes of the whole path, its slash and ".cur" included, without the terminator.
        std::size_t nameLength;
    } cases[] = {
        {"a small heap", fixtures::WithHeap(64), 100},
        {"a name longer than the heap", fixtures::WithHeap(4096), 5000},
        {"a name longer than any heap", sim::SimMachine(), 70000},
        {"LocalAlloc failing", fixtures::Failing(Service::LocalAlloc), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(c.config);
        // The slash and ".cur" take 5 bytes, so a length of 100 needs 95 letters: 1 + 95 + 4. No
        // file has this name; a name that got its buffer would end in "Can not open", which tells
        // the two failures apart.
        std::string path = "/" + std::string(c.nameLength - 5, 'n') + ".cur";
        ASSERT_EQ(path.size(), c.nameLength);
        const DroppedOne seen = DropOne(s, path);
        EXPECT_EQ(s.boxes(), Strings{kNoMemory});
        EXPECT_EQ(seen.heapAfter, seen.heapBefore);
        EXPECT_EQ(seen.dropsLeft, 0u);
        EXPECT_EQ(seen.arrowAfter, s.initialArrow);
    }
}

class TheLongestNames : public testing::TestWithParam<std::size_t> {};

// The longest paths Linux names, up to 4095 bytes (PATH_MAX less its terminator), fit the local
// heap: such a name reaches the open, which says what it found, and the file it names applies.
TEST_P(TheLongestNames, ReachTheFileTheyName) {
    const std::size_t length = GetParam();
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "a file there" : "no file there");
        Scenario s;
        // For 4095 the missing path is one component of 4090 letters, far above the 255 bytes
        // Linux file systems commonly allow, so it cannot be there by chance.
        const std::string path =
            exists ? fixtures::FileAtPathOf(s.dir.path(), length, cursorart::ToCurFile(Pattern(2)))
                   : "/" + std::string(length - 5, 'm') + ".cur";
        // The skip leaves the whole test, but the pass without a file comes first in the loop and
        // has been checked by then.
        if (path.empty()) GTEST_SKIP() << "no path of " << length << " bytes here";
        ASSERT_EQ(path.size(), length);
        const DroppedOne seen = DropOne(s, path);
        EXPECT_EQ(seen.heapAfter, seen.heapBefore);
        EXPECT_EQ(seen.dropsLeft, 0u);
        if (exists) {
            EXPECT_EQ(s.boxes(), Strings{});
            EXPECT_EQ(cursorart::FromShape(seen.arrowAfter), Pattern(2));
        } else {
            EXPECT_EQ(s.boxes(), Strings{kCanNotOpen});
            EXPECT_EQ(seen.arrowAfter, s.initialArrow);
        }
    }
}

// At 4095 the name and its terminator take 4096 bytes.
INSTANTIATE_TEST_SUITE_P(Bytes, TheLongestNames, testing::Values(4092, 4093, 4094, 4095),
                         named_cases::Numbered{"Bytes"});

// The content is a proper cursor, so the name's ending alone brings the refusal. The equal heap
// figures show that this early way out frees the name too.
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

}  // namespace
