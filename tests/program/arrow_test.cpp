// The arrow as the program keeps it: saved whole at start, put back and drawn at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "moxel.h"
#include "scenario.h"

namespace {

using namespace program;
using fixtures::Pattern;
using layer::OpenDialogAnswer;
using sim::EventKind;

// The program's saved size and buffer are read in a step that runs while the program is alive. The
// expected 268 bytes are a 12-byte header and two masks of 32 rows of 4 bytes: 12 + 128 + 128.
TEST(ProgramArrow, SavesTheWholeDefaultArrow) {
    Scenario s;
    WORD saved = 0;
    std::vector<BYTE> savedBytes;
    // Starts at -1 so that a step that never ran cannot pass for a lock count of 0.
    int locks = -1;
    s.then([&](layer::System& sys, HWND) {
        saved = size;
        // The copy is capped at the buffer's length, so a wrong size fails a check below instead
        // of reading past tmp.
        savedBytes.assign(tmp, tmp + std::min<std::size_t>(size, sizeof tmp));
        locks = sys.arrowLocks;
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(saved, 268u);
    EXPECT_EQ(savedBytes, s.initialArrow);
    EXPECT_EQ(locks, 0);
}

TEST(ProgramArrow, TheOriginalIsPutBackAndDrawnAtTheEnd) {
    struct Case {
        const char* name;
        bool closeFromTheMenu;
    } cases[] = {{"the user leaves", false}, {"Close chosen", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::string dropped = s.cursorFile("dropped.cur", Pattern(1));
        std::string chosen = s.cursorFile("chosen.cur", Pattern(2));
        // Queued before the run, ready for the dialog that IDM_FILE opens in the second step.
        s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Chosen, chosen, 0});
        std::optional<cursorart::Art> afterDrop, afterChoice;
        s.then([&](layer::System& sys, HWND h) { EXPECT_TRUE(sys.dropFiles(h, {dropped})); });
        // Each step reads the arrow left by the step before it, since the program handles a drop
        // or a menu choice only after the step has made it.
        s.then([&](layer::System& sys, HWND h) {
            afterDrop = s.arrowArt();
            EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE));
        });
        s.then([&](layer::System& sys, HWND h) {
            afterChoice = s.arrowArt();
            // Otherwise the step does nothing more, and the run ends because no user action is
            // left.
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
        // Without three events the unsigned subtraction below would wrap round and point far
        // outside the list.
        ASSERT_GE(events.size(), 3u);
        const auto* end = &events[events.size() - 3];
        // The order matters: the original shape has to be back before the redraw, or the last
        // arrow drawn would still be the chosen one.
        EXPECT_EQ(end[0].kind, EventKind::CursorHidden);
        EXPECT_EQ(end[1].kind, EventKind::ArrowRedrawn);
        EXPECT_EQ(end[1].shape, s.initialArrow);
        EXPECT_EQ(end[2].kind, EventKind::WindowDestroyed);
        EXPECT_TRUE(s.boxes().empty());
    }
}

}  // namespace
