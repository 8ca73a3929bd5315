// The file a desktop's moxel is started with: dropped on the icon once it shows, as a user's
// drop, once, and never by a second instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cursor_files.h"
#include "expected_lines.h"
#include "moxel.h"
#include "named_cases.h"
#include "scenario.h"

namespace {

using namespace program;
using fixtures::Pattern;
using named_cases::PrintTo;
using sim::EventKind;

// Where the first event matching `wanted` is; past the end when none is.
template <typename Wanted>
std::size_t FirstOf(const std::vector<sim::Event>& events, Wanted wanted) {
    return static_cast<std::size_t>(std::find_if(events.begin(), events.end(), wanted) - events.begin());
}

TEST(ProgramStartFile, IsDroppedOnceTheIconShowsAndBecomesTheArrow) {
    Scenario s;
    s.machine.platform->dropAtStart(s.cursorFile("start.cur", Pattern(2)));
    std::optional<cursorart::Art> atFirstWait;
    s.then([&](layer::System&, HWND) { atFirstWait = s.arrowArt(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(atFirstWait, Pattern(2)) << "the user found the start file's arrow in place";
    EXPECT_TRUE(s.boxes().empty());
    const std::size_t iconShown =
        FirstOf(s.events(), [](const sim::Event& e) { return e.line == kIconShown; });
    const std::size_t arrowChanged =
        FirstOf(s.events(), [](const sim::Event& e) { return e.kind == EventKind::ArrowRedrawn; });
    ASSERT_LT(iconShown, s.events().size());
    ASSERT_LT(arrowChanged, s.events().size());
    EXPECT_LT(iconShown, arrowChanged) << "the arrow changed before the icon showed";
}

// A later drop of the user's is the user's alone: the start file does not come again.
TEST(ProgramStartFile, IsDroppedOnceOnly) {
    Scenario s;
    s.machine.platform->dropAtStart(s.cursorFile("start.cur", Pattern(2)));
    const std::string dropped = s.cursorFile("dropped.cur", Pattern(3));
    std::optional<cursorart::Art> afterDrop, later;
    s.then([&](layer::System& sys, HWND h) { EXPECT_TRUE(sys.dropFiles(h, {dropped})); });
    s.then([&](layer::System&, HWND) { afterDrop = s.arrowArt(); });
    s.then([&](layer::System&, HWND) { later = s.arrowArt(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(afterDrop, Pattern(3));
    EXPECT_EQ(later, Pattern(3));
    EXPECT_TRUE(s.boxes().empty());
    // The start file's, the user's drop, and the restore at the end.
    EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 3u);
    EXPECT_EQ(s.arrow(), s.initialArrow);
}

// Whatever the file, the user sees what a drop of it shows: the same events, box for box.
struct SameAsADropCase {
    const char* name;
    std::string (*make)(const Scenario&);  // the file's path
    Strings boxes;
    bool arrowChanges;
};

class StartFileAsADrop : public testing::TestWithParam<SameAsADropCase> {};

TEST_P(StartFileAsADrop, ShowsExactlyWhatTheSameFileDroppedShows) {
    const SameAsADropCase& c = GetParam();
    Scenario started;
    started.machine.platform->dropAtStart(c.make(started));
    std::vector<BYTE> startedArrow;
    started.then([&](layer::System&, HWND) { startedArrow = started.arrow(); });
    EXPECT_EQ(started.run(), 0);

    Scenario dropped;
    const std::string path = c.make(dropped);
    std::vector<BYTE> droppedArrow;
    dropped.then([&](layer::System& sys, HWND h) { EXPECT_TRUE(sys.dropFiles(h, {path})); });
    dropped.then([&](layer::System&, HWND) { droppedArrow = dropped.arrow(); });
    EXPECT_EQ(dropped.run(), 0);

    EXPECT_EQ(started.boxes(), c.boxes);
    EXPECT_EQ(dropped.boxes(), c.boxes);
    ASSERT_EQ(started.events().size(), dropped.events().size());
    for (std::size_t i = 0; i < started.events().size(); ++i) {
        EXPECT_EQ(started.events()[i].line, dropped.events()[i].line) << i;
        EXPECT_EQ(started.events()[i].shape, dropped.events()[i].shape) << i;
    }
    EXPECT_EQ(startedArrow, droppedArrow);
    EXPECT_EQ(startedArrow != started.initialArrow, c.arrowChanges);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StartFileAsADrop,
    testing::Values(
        SameAsADropCase{"missing",
                        [](const Scenario& s) { return (s.dir.path() / "missing.cur").string(); },
                        {kCanNotOpen}, false},
        SameAsADropCase{"notACursor",
                        [](const Scenario& s) {
                            return s.dir.file("notes.cur", {'n', 'o', 't', 'e', 's', '\n'});
                        },
                        {kNotCursor}, false},
        SameAsADropCase{"notNamedCur",
                        [](const Scenario& s) { return s.cursorFile("pattern.ico", Pattern(1)); },
                        {kNotCursor}, false},
        SameAsADropCase{"colourCursor",
                        [](const Scenario& s) {
                            return s.dir.file("colour.cur",
                                              fixtures::CursorFile(Pattern(4), {{fixtures::Store::Bits24, 48}}));
                        },
                        {}, true},
        SameAsADropCase{"classicCursor",
                        [](const Scenario& s) { return s.cursorFile("classic.cur", Pattern(5)); },
                        {}, true}),
    named_cases::ByName());

TEST(ProgramStartFile, ARelativeNameIsTakenFromTheFolderItWasGivenIn) {
    Scenario s;
    s.cursorFile("relative.cur", Pattern(6));
    {
        fixtures::InFolder in(s.dir.path());
        s.machine.platform->dropAtStart("relative.cur");
    }
    fixtures::TempDir elsewhere;
    fixtures::InFolder in(elsewhere.path());
    std::optional<cursorart::Art> art;
    s.then([&](layer::System&, HWND) { art = s.arrowArt(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(art, Pattern(6));
    EXPECT_TRUE(s.boxes().empty());
}

// A second instance says "Already rxists!" and ends: the file is not applied, by it or by the
// instance run after it.
TEST(ProgramStartFile, ASecondInstanceDoesNotApplyIt) {
    Scenario s;
    s.machine.platform->dropAtStart(s.cursorFile("start.cur", Pattern(2)));
    EXPECT_EQ(s.run(/*pretendPrevious=*/true), 0);
    EXPECT_EQ(s.boxes(), Strings{kAlready});
    EXPECT_TRUE(s.lines(EventKind::ArrowRedrawn).empty());
    EXPECT_EQ(s.arrow(), s.initialArrow);

    std::vector<BYTE> arrowThen;
    s.then([&](layer::System&, HWND) { arrowThen = s.arrow(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(arrowThen, s.initialArrow);
    EXPECT_EQ(s.boxes(), Strings{kAlready});
    EXPECT_EQ(s.lines(EventKind::ArrowRedrawn).size(), 1u) << "the restore at the end only";
}

// On Windows 3.0 the window takes no drops: nothing is dropped, nothing told.
TEST(ProgramStartFile, WhereTheWindowTakesNoDropsNothingHappens) {
    Scenario s(fixtures::OnWindows(3, 0));
    s.machine.platform->dropAtStart(s.cursorFile("start.cur", Pattern(2)));
    std::vector<BYTE> arrowThen;
    s.then([&](layer::System&, HWND) { arrowThen = s.arrow(); });
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(arrowThen, s.initialArrow);
    EXPECT_TRUE(s.boxes().empty());
    EXPECT_TRUE(s.machine.system.drops.empty());
}

}  // namespace
