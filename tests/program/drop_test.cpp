// Files dropped on the icon: the last one applied, its name held in the local heap meanwhile.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "moxel.h"
#include "scenario.h"

namespace {

using namespace program;
using fixtures::Pattern;
using layer::Service;
using sim::EventKind;

// Every case drops three names in one call and expects only the third one's pattern. In the second
// case the first two names would each bring a box if tried, a missing .cur the one for a failed
// open and a .txt the one for a wrong name, so the empty box list shows they were passed over.
TEST(ProgramDrop, OnlyTheLastFileIsApplied) {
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
        // The start values contradict what is expected below (1 against 0, and one drop left), so
        // a step that never runs fails the test instead of passing by default.
        std::size_t heapBefore = 1, heapAfter = 0, dropsLeft = 1;
        std::optional<cursorart::Art> art;
        // The drop is made in one step and its effect read in the next. The heap is measured
        // before the drop, since the name's buffer must be gone again by the second reading.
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

TEST(ProgramDrop, ADropOfNoFileDoesNothing) {
    Scenario s;
    std::size_t mark = 0, dropsLeft = 1;
    Strings since;
    s.then([&](layer::System& sys, HWND h) {
        // Marks the end of the event list just before the drop, so that start-up lines such as the
        // icon stay out of the comparison.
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

// Three ways to find no local memory for the name: a heap smaller than the name, a name larger
// than an ordinary heap, and an allocation that fails although the name has only 20 characters.
TEST(ProgramDrop, ANameWithoutRoomIsInsufficientMemory) {
    struct Case {
        const char* name;
        layer::Machine config = sim::SimMachine();
        std::size_t nameLength;
    } cases[] = {
        {"a small heap", fixtures::WithHeap(64), 100},
        {"a name longer than the heap", sim::SimMachine(), 5000},
        {"LocalAlloc failing", fixtures::Failing(Service::LocalAlloc), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s(c.config);
        // The slash and ".cur" take 5 characters, so a length of 100 gets 95 letters between them.
        // A length below 5 would wrap the unsigned subtraction.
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
            // Read while the program still runs: the restore at its end would hide a wrong change.
            arrowAfter = s.arrow();
        });
        EXPECT_EQ(s.run(), 0);
        // Exactly one box: the name is not tried after the memory warning, which would add a
        // second one.
        EXPECT_EQ(s.boxes(), Strings{kNoMemory});
        EXPECT_EQ(heapAfter, heapBefore);
        EXPECT_EQ(dropsLeft, 0u);
        EXPECT_EQ(arrowAfter, s.initialArrow);
    }
}

// The file exists and holds a cursor's bytes, so its name alone brings the refusal. The buffer and
// the drop must be released on this path as well as after a success.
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
