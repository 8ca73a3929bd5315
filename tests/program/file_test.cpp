// File: the Open dialog asked for cursor files, and what comes of its answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expected_lines.h"
#include "moxel.h"
#include "scenario.h"

namespace {

using namespace program;
using fixtures::Pattern;
using layer::OpenDialogAnswer;
using sim::EventKind;

TEST(ProgramFile, CancelledChangesNothing) {
    Scenario s;
    // The answer is queued before the run, because the dialog is asked for it as soon as the menu
    // step chooses File.
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Cancelled, "", 0});
    std::vector<BYTE> arrowAfter;
    s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
    // The arrow is copied in a step of its own, after the dialog and before the restore, which
    // would otherwise make this check pass whatever the dialog had done.
    s.then([&](layer::System&, HWND) { arrowAfter = s.arrow(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.lines(EventKind::OpenDialog), Strings{kFirstDialog});
    EXPECT_TRUE(s.boxes().empty());
    EXPECT_EQ(arrowAfter, s.initialArrow);
    EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 1u);  // the restore at the end only
}

// The code is shown as an unsigned decimal number: FNERR_BUFFERTOOSMALL is 0x3003, hence 12291,
// and CDERR_DIALOGFAILURE is 0xFFFF, hence 65535 and not -1. The cases run from one digit to five,
// the most a 16-bit code can need.
TEST(ProgramFile, AFailedDialogShowsItsCode) {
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
        // The single redraw is the restore at the end, so the failed dialog caused none.
        EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 1u);
    }
}

// The long code comes first on purpose: digits left over from 65535 would show behind the 2 if the
// second text were built on top of the first.
TEST(ProgramFile, TwoFailedDialogsEachShowOnlyTheirOwnCode) {
    Scenario s;
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Failed, "", 65535});
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Failed, "", 2});
    for (int i = 0; i < 2; ++i)
        s.then([](layer::System& sys, HWND h) { EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE)); });
    EXPECT_EQ(s.run(), 0);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments.
    EXPECT_EQ(s.boxes(), (Strings{DialogFailure("65535"), DialogFailure("2")}));
}

TEST(ProgramFile, AChosenCursorFileBecomesTheArrow) {
    Scenario s;
    std::string path = s.cursorFile("pattern.cur", Pattern(2));
    s.machine.desktop.addDialogAnswer({OpenDialogAnswer::Kind::Chosen, path, 0});
    std::size_t mark = 0;
    std::optional<cursorart::Art> art;
    std::vector<sim::Event> applied;
    s.then([&](layer::System& sys, HWND h) {
        // Everything recorded from here on belongs to the choice of File, so the first event after
        // the mark has to be the dialog.
        mark = s.events().size();
        EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE));
    });
    s.then([&](layer::System&, HWND) {
        art = s.arrowArt();
        // Copied before the program ends, since the restore adds a redraw of its own and the count
        // of three below would no longer hold.
        applied.assign(s.events().begin() + static_cast<long>(mark), s.events().end());
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(art, Pattern(2));
    // An assertion that stops the test, because the next lines index the three events.
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].line, kFirstDialog);
    EXPECT_EQ(applied[1].kind, EventKind::CursorHidden);
    EXPECT_EQ(applied[2].kind, EventKind::ArrowRedrawn);
    // The shape recorded with the redraw already holds the new picture, so the arrow was rewritten
    // before it was drawn.
    EXPECT_EQ(cursorart::FromShape(applied[2].shape), Pattern(2));
    EXPECT_TRUE(s.boxes().empty());
}

// The dialog also offers all files, so a choice made there must pass the same name check as a
// dropped file.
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

// The dialog starts from the last path chosen in it, and a drop must not replace that path. The
// first request therefore carries an empty name and the second carries chosen.cur, although
// dropped.cur was applied in between.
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
        // Taken before the second dialog, to prove that the drop really was applied and the
        // remembered path was not kept merely because the drop failed.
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
    // An answerer in place of a queued answer gives the test the whole request, whose owner, flags
    // and filters the event line does not show.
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
    // Stops the test if no request arrived, as the reference below needs a first element.
    ASSERT_EQ(requests.size(), 1u);
    const layer::OpenDialogRequest& r = requests[0];
    EXPECT_EQ(r.owner, window);
    EXPECT_EQ(r.title, "OpenCursorFile");
    EXPECT_EQ(r.initialName, "");
    EXPECT_EQ(r.flags, DWORD{OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST});
    // The index counts from 1, so this preselects the first pair, the cursor files, and not the
    // second.
    EXPECT_EQ(r.filterIndex, 1u);
    using Filters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(r.filters,
              (Filters{{"Cursor Files (*.cur)", "*.cur"}, {"All Files (*.*)", "*.*"}}));
}

}  // namespace
