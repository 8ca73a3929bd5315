// The replacement operation: a cursor file's name checked, its prefix read, the arrow rewritten.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cursors.h"
#include "expected_lines.h"
#include "test_machine.h"
#include "moxel.h"
#include "named_cases.h"
#include "temp_dir.h"

namespace {

using named_cases::PrintTo;
using program::kCanNotOpen;
using program::kNotCursor;
using program::kWarningPrefix;
using sim::EventKind;

// A picture that looks different when mirrored or turned upside down: its left edge is # and its
// right edge O, and the top row differs from the bottom one. The hotspot's two numbers differ as
// well, so exchanging them would also show. It uses all four kinds of pixel, which puts every
// combination of the two masks to the test.
const char kCrossArt[] =
    "###############################O\n"
    "#..............................O\n"
    "#.~~~~~~~~~~~~~~~~~~~~~~~~~~~~.O\n"
    "#.~..........................~.O\n"
    "#.~.OOOOOOOOOOOOOOOOOOOOOOOO.~.O\n"
    "#.~.O######################O.~.O\n"
    "#.~.O#....................#O.~.O\n"
    "#.~.O#.~~~~~~~~~~~~~~~~~~.#O.~.O\n"
    "#.~.O#.~................~.#O.~.O\n"
    "#.~.O#.~.OOOOOOOOOOOOOO.~.#O.~.O\n"
    "#.~.O#.~.O############O.~.#O.~.O\n"
    "#.~.O#.~.O#..........#O.~.#O.~.O\n"
    "#.~.O#.~.O#.~~~~~~~~.#O.~.#O.~.O\n"
    "#.~.O#.~.O#.~OOOOOO~.#O.~.#O.~.O\n"
    "#.~.O#.~.O#.~O####O~.#O.~.#O.~.O\n"
    "#.~.O#.~.O#.~O#..#O~.#O.~.#O.~.O\n"
    "#.~.O#.~.O#.~O#..#O~.#O.~.#O.~.O\n"
    "#.~.O#.~.O#.~O####O~.#O.~.#O.~.O\n"
    "#.~.O#.~.O#.~OOOOOO~.#O.~.#O.~.O\n"
    "#.~.O#.~.O#.~~~~~~~~.#O.~.#O.~.O\n"
    "#.~.O#.~.O#..........#O.~.#O.~.O\n"
    "#.~.O#.~.O############O.~.#O.~.O\n"
    "#.~.O#.~.OOOOOOOOOOOOOO.~.#O.~.O\n"
    "#.~.O#.~................~.#O.~.O\n"
    "#.~.O#.~~~~~~~~~~~~~~~~~~.#O.~.O\n"
    "#.~.O#....................#O.~.O\n"
    "#.~.O######################O.~.O\n"
    "#.~.OOOOOOOOOOOOOOOOOOOOOOOO.~.O\n"
    "#.~..........................~.O\n"
    "#.~~~~~~~~~~~~~~~~~~~~~~~~~~~~.O\n"
    "#..............................O\n"
    "~OOOOOOOOOOOOOOOOOOOOOOOOOOOOOO.\n"
    "hotspot 16 15\n";

// Parsed anew on each call, with the parser's message reported if the text above is ever edited
// into something it does not accept.
cursorart::Art CrossArt() {
    std::string error;
    auto art = cursorart::Parse(kCrossArt, error);
    EXPECT_TRUE(art) << error;
    return *art;
}

// The program's data is as loaded: the tests' main puts it back before each test.
class MoxelTest : public testing::Test {
protected:
    // The order matters: the machine is built first, then the arrow's handle is loaded from it
    // into the program's global, and only then is the shape saved for later comparison. Derived
    // fixtures pass another machine here to make a service fail or to change the arrow.
    explicit MoxelTest(layer::Machine config = sim::SimMachine()) : machine_(std::move(config)) {
        hCurArrow = LoadCursor(NULL, IDC_ARROW);
        initial_ = arrow();
    }

    // Returns a copy, so a shape kept by a test stays as it was when moxel rewrites the arrow
    // afterwards.
    std::vector<BYTE> arrow() const {
        auto shape = machine_.system.arrowShape();
        return {shape.begin(), shape.end()};
    }
    const std::vector<sim::Event>& events() const { return machine_.desktop.events(); }
    std::vector<std::string> boxes() const { return machine_.desktop.lines(EventKind::MessageBox); }

    // The arrow is as it was, nothing was redrawn and the shape is not left locked.
    void ExpectUntouched() {
        EXPECT_EQ(arrow(), initial_);
        EXPECT_TRUE(machine_.desktop.lines(EventKind::CursorHidden).empty());
        EXPECT_TRUE(machine_.desktop.lines(EventKind::ArrowRedrawn).empty());
        EXPECT_EQ(machine_.system.arrowLocks, 0);
    }

    fixtures::Machine machine_;
    fixtures::TempDir dir_;
    std::vector<BYTE> initial_;
};

// The normal course from file to screen: the picture read back equals the one written, and the
// cursor is hidden before it is redrawn.
TEST_F(MoxelTest, AppliesACursorFileAndRedrawsOnce) {
    std::string path = dir_.file("cross.cur", cursorart::ToCurFile(CrossArt()));
    moxel(0, path.c_str());

    auto art = cursorart::FromShape(machine_.system.arrowShape());
    ASSERT_TRUE(art);
    EXPECT_EQ(*art, CrossArt());
    // Exactly two events also means that no message box was shown.
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[0].kind, EventKind::CursorHidden);
    EXPECT_EQ(events()[1].kind, EventKind::ArrowRedrawn);
    EXPECT_EQ(events()[1].shape, arrow());  // drawn from the new shape, not the old one
    EXPECT_EQ(machine_.system.arrowLocks, 0);
}

// Compares bytes where the test above compares pictures, so a mask in the wrong place or row is
// reported with its row and column.
TEST_F(MoxelTest, WritesEveryByteOfADistinctFileInPlace) {
    auto file = fixtures::DistinctMaskFile(0x0105, 0x021F);
    moxel(0, dir_.file("distinct.cur", file).c_str());
    auto shape = arrow();
    // The hotspot is given as 0x0105 and 0x021F, but only the low bytes arrive; the high byte of
    // each word in the arrow is 0.
    EXPECT_EQ(shape[0], 0x05); EXPECT_EQ(shape[1], 0);
    EXPECT_EQ(shape[2], 0x1F); EXPECT_EQ(shape[3], 0);
    // Header bytes 4 to 11 describe the shape itself, not the file's picture, and must survive the
    // write.
    for (int i = 4; i < 12; ++i) EXPECT_EQ(shape[i], initial_[i]) << "header byte " << i;
    for (int r = 0; r < 32; ++r)
        for (int b = 0; b < 4; ++b) {
            // Rows run from the bottom up in the file: the arrow's last row, r = 31, reads 198 to
            // 201 and is written to 136 to 139, just before the second mask starts at 140.
            EXPECT_EQ(shape[12 + 4 * r + b], file[198 + 4 * (31 - r) + b]) << r << "," << b;
            EXPECT_EQ(shape[140 + 4 * r + b], file[70 + 4 * (31 - r) + b]) << r << "," << b;
        }
    EXPECT_EQ(shape.size(), initial_.size());
}

// A cursor's masks hold any byte, 0x1A among them (which stops a text read on Windows), and its
// name any letter: both reach the arrow as they are.
TEST_F(MoxelTest, AppliesAFileHolding0x1ABytesByANameBeyondAscii) {
    auto file = fixtures::DistinctMaskFile(0x011A, 0x021A);
    // A step of 5 against rows of 4 bytes moves one column further each time (70 is column 0, 75
    // is column 1 of the next row), so the byte turns up in every column of both masks.
    for (std::size_t i = 70; i < file.size(); i += 5) file[i] = 0x1A;
    moxel(0, dir_.file("Fl\u00e4che \u00e4\u00f6\u00fc.cur", file).c_str());
    EXPECT_TRUE(boxes().empty());
    auto shape = arrow();
    EXPECT_EQ(shape[0], 0x1A);
    EXPECT_EQ(shape[2], 0x1A);
    for (int r = 0; r < 32; ++r)
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(shape[12 + 4 * r + b], file[198 + 4 * (31 - r) + b]) << r << "," << b;
            EXPECT_EQ(shape[140 + 4 * r + b], file[70 + 4 * (31 - r) + b]) << r << "," << b;
        }
}

// The box tells how far each name got. All the paths lead into a directory that does not exist, so
// a name that passes the check ends in the box for a failed open, and one that does not pass ends
// in the box for a wrong name.
TEST_F(MoxelTest, ChecksTheNameBeforeOpening) {
    // The last names aim at careless case folding: 0x0E with the bit 0x20 set is 0x2E, the dot,
    // and 0xE3, 0xF5, 0xF2 are the letters c, u, r with the top bit set.
    struct Case { const char* name; bool passes; } cases[] = {
        {"a.cur", true}, {"a.Cur", true}, {"A.CUR", true}, {"a.cUr", true},
        {".cur", true}, {"dir.x/b.c.cur", true},
        {"a.CURX", false}, {"a.ICO", false}, {"aCUR", false}, {"a.cu", false},
        {"cur", false}, {"", false}, {"a.cur ", false},
        {"a\x0E" "cur", false},       // only letters fold: not the dot
        {"a.\xE3\xF5\xF2", false},    // nor bytes above the ASCII letters
        {"a.c\xDCr", false},
    };
    for (const Case& c : cases) {
        // Without this the boxes of earlier names would still be in the list, and the comparison
        // with a single box would fail from the second name on.
        machine_.desktop.clearEvents();
        std::string path = (dir_.path() / "missing" / c.name).string();
        // Behind a directory even an empty name makes a long path. Given bare, "cur" and "" are
        // shorter than the extension itself, which tests that the check does not reach in front of
        // the text.
        if (!c.passes && std::string(c.name).size() < 4) path = c.name;  // short names as given
        moxel(0, path.c_str());
        EXPECT_EQ(boxes(), std::vector<std::string>{c.passes ? kCanNotOpen : kNotCursor})
            << "name " << testing::PrintToString(std::string(c.name));
        ExpectUntouched();
    }
}

// The content would be accepted under a .cur name, so the refusal can only come from the
// extension.
TEST_F(MoxelTest, AWrongNameIsNeverRead) {
    std::string path = dir_.file("cross.ico", cursorart::ToCurFile(CrossArt()));
    moxel(0, path.c_str());
    EXPECT_EQ(boxes(), std::vector<std::string>{kNotCursor});
    ExpectUntouched();
}

// All of these pass the name check and then fail to open as a file: a missing name, a missing
// directory, a directory that is itself called x.cur and, where there are any, a pipe.
TEST_F(MoxelTest, WhatCannotBeOpenedSaysSoWithoutWaiting) {
    std::vector<std::string> paths = {
        (dir_.path() / "no-such.cur").string(),
        (dir_.path() / "no-dir" / "x.cur").string(),
        dir_.dir("x.cur"),
    };
#ifndef _WIN32
    // A FIFO without a writer would hold a blocking open forever (Windows has no FIFO).
    paths.push_back(dir_.fifo("pipe.cur"));
#endif
    for (const std::string& path : paths) {
        machine_.desktop.clearEvents();
        moxel(0, path.c_str());
        EXPECT_EQ(boxes(), std::vector<std::string>{kCanNotOpen}) << path;
        ExpectUntouched();
    }
}

TEST_F(MoxelTest, AShortFileIsNotApplied) {
    auto whole = fixtures::DistinctMaskFile();
    // The prefix needs 70 + 128 + 128 = 326 bytes, so 325 is the longest file that is still too
    // short, and 0 covers the empty one.
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{325}}) {
        machine_.desktop.clearEvents();
        std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(length));
        moxel(0, dir_.file("short" + std::to_string(length) + ".cur", bytes).c_str());
        EXPECT_EQ(boxes(), std::vector<std::string>{kNotCursor}) << length << " bytes";
        ExpectUntouched();
    }
}

// The short file must not clear or partly overwrite what the good one left. The one redraw belongs
// to the first call.
TEST_F(MoxelTest, AShortFileAfterAGoodOneLeavesTheGoodOne) {
    moxel(0, dir_.file("cross.cur", cursorart::ToCurFile(CrossArt())).c_str());
    auto applied = arrow();
    std::vector<std::uint8_t> shortFile(100, 0xFF);
    moxel(0, dir_.file("short.cur", shortFile).c_str());
    EXPECT_EQ(arrow(), applied);
    EXPECT_EQ(machine_.desktop.lines(EventKind::ArrowRedrawn).size(), 1u);
}

TEST_F(MoxelTest, ReadsOnlyThePrefixOfALongerFile) {
    auto file = cursorart::ToCurFile(CrossArt());
    auto longer = file;
    // The bytes after 326 are filler that would spoil the picture if any of them were taken for
    // mask data.
    longer.resize(4000, 0xC3);
    moxel(0, dir_.file("long.cur", longer).c_str());
    auto art = cursorart::FromShape(machine_.system.arrowShape());
    ASSERT_TRUE(art);
    EXPECT_EQ(*art, CrossArt());
    EXPECT_TRUE(boxes().empty());
}

// No state may build up between calls: the same file gives the same bytes again, even after
// another one. Each of the four calls redraws, including the second, which changes nothing.
TEST_F(MoxelTest, TheLastFileAppliedWinsAndApplyingTwiceChangesNothingMore) {
    std::string cross = dir_.file("cross.cur", cursorart::ToCurFile(CrossArt()));
    std::string distinct = dir_.file("distinct.cur", fixtures::DistinctMaskFile());
    moxel(0, cross.c_str());
    auto once = arrow();
    moxel(0, cross.c_str());
    EXPECT_EQ(arrow(), once);
    moxel(0, distinct.c_str());
    moxel(0, cross.c_str());
    EXPECT_EQ(arrow(), once);
    EXPECT_EQ(machine_.desktop.lines(EventKind::ArrowRedrawn).size(), 4u);
}

// The file is good and only the handle is absent, so the failure shows up when the arrow is to be
// reached, not while the file is read.
TEST_F(MoxelTest, NoArrowHandleWritesNothing) {
    hCurArrow = 0;
    moxel(0, dir_.file("cross.cur", cursorart::ToCurFile(CrossArt())).c_str());
    ASSERT_EQ(boxes().size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the box begins with the prefix. The rest of its wording is left open.
    EXPECT_EQ(boxes()[0].rfind(kWarningPrefix, 0), 0u) << boxes()[0];
    ExpectUntouched();
}

// The same fixture on a machine where GlobalLock fails, which keeps the arrow's shape out of reach
// although its handle is valid.
class MoxelLockFailsTest : public MoxelTest {
protected:
    MoxelLockFailsTest() : MoxelTest(fixtures::Failing(layer::Service::GlobalLock)) {}
};

TEST_F(MoxelLockFailsTest, ALockThatFailsWritesNothing) {
    moxel(0, dir_.file("cross.cur", cursorart::ToCurFile(CrossArt())).c_str());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind(kWarningPrefix, 0), 0u) << boxes()[0];
    // Includes the lock count: a lock that failed must not be counted as held, nor be released
    // once too often.
    ExpectUntouched();
}

struct ArrowKind {
    int width, height;
    BYTE planes, bits;

    // Serves as the test's name, where only letters, digits and underscores are allowed; an
    // example is "32x16planes1bits1". The BYTE values are widened to int here and so appear as
    // numbers, not as characters.
    std::string name() const {
        return std::to_string(width) + "x" + std::to_string(height) + "planes" +
               std::to_string(planes) + "bits" + std::to_string(bits);
    }
};

class MoxelOtherArrowTest : public MoxelTest, public testing::WithParamInterface<ArrowKind> {
protected:
    // GetParam is a static function, so it can be called here although the parameter base is
    // constructed after MoxelTest.
    MoxelOtherArrowTest()
        : MoxelTest(fixtures::WithArrow(GetParam().width, GetParam().height, GetParam().planes,
                                        GetParam().bits)) {}
};

// The file's 256 mask bytes fit no other arrow: nothing may be written, least of all past a
// smaller shape's end.
TEST_P(MoxelOtherArrowTest, IsLeftAsItIs) {
    moxel(0, dir_.file("cross.cur", cursorart::ToCurFile(CrossArt())).c_str());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind(kWarningPrefix, 0), 0u) << boxes()[0];
    ExpectUntouched();
}

// Each arrow departs from 32x32 with one plane and one bit in some respect, and the last two only
// in planes or bits, so checking the size alone would not do. A 16x16 arrow has masks of 2 * 16 =
// 32 bytes, 64 together, where the file brings 256.
INSTANTIATE_TEST_SUITE_P(Arrows, MoxelOtherArrowTest,
                         testing::Values(ArrowKind{16, 16, 1, 1}, ArrowKind{64, 64, 1, 1},
                                         ArrowKind{32, 16, 1, 1}, ArrowKind{32, 32, 4, 1},
                                         ArrowKind{32, 32, 1, 4}),
                         named_cases::ByName());

}  // namespace
