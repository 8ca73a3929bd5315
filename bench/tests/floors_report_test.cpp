// The section on the floors shows what was measured and says, from those numbers alone, what each
// target moxel misses is up against; a target met gets no sentence.
#include <gtest/gtest.h>

#include <string>

#include "floors_report.h"

namespace {

// Every spread claims 31 values, so none is taken for one not measured, which has count 0.
bench::Spread At(double median, double p10, double p90) { return {median, p10, p90, 31}; }

// moxel missing all three targets, the floors under them.
bench::Results Missing() {
    // Times are in milliseconds. Memory is in KiB, written as MiB × 1024 so that the figures here
    // can be compared with the MiB the section prints.
    bench::Results r;
    r.startToMapped = At(11.8, 11.2, 12.9);
    r.moxelRss = At(6.72 * 1024, 6.70 * 1024, 6.75 * 1024);
    r.moxelDirty = At(0.89 * 1024, 0.88 * 1024, 0.90 * 1024);
    bench::Floors& f = r.floors;
    f.moxelHelpExit = At(5.7, 5.5, 6.1);
    f.libcExit = At(0.8, 0.7, 0.9);
    f.xlibMapped = At(2.1, 2.0, 2.3);
    f.fltkMapped = At(6.5, 6.2, 7.0);
    f.xlibRss = At(3.0 * 1024, 3.0 * 1024, 3.0 * 1024);
    f.xlibDirty = At(0.25 * 1024, 0.25 * 1024, 0.25 * 1024);
    f.fltkRss = At(5.5 * 1024, 5.4 * 1024, 5.6 * 1024);
    f.fltkDirty = At(0.8 * 1024, 0.8 * 1024, 0.8 * 1024);
    // Appears in the label of moxel's drop row, "after a 100 ms hover".
    r.hoverMs = 100;
    r.dropToArrow = At(0.58, 0.52, 0.66);
    f.dropOneCursor = At(0.28, 0.26, 0.31);
    f.dropFiveCursors = At(0.38, 0.35, 0.41);
    return r;
}

// Plain substring search: a part that ends in "\n" also pins the end of its line, and one that
// begins with "|" need not be at the start of a row.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Columns a program has no figure for stay empty, but their bars must be there. `moxel --help` and
// the libc program end without a window, so they fill only the first column.
TEST(FloorsSection, ShowsEachFloorWithItsSpread) {
    const std::string s = bench::FloorsSection(Missing());
    EXPECT_TRUE(Has(s, "## What the targets not met are up against\n")) << s;
    EXPECT_TRUE(Has(s, "| moxel | | 11.80 ms (11.20–12.90) | 6.72 MiB (6.70–6.75) | "
                       "0.89 MiB (0.88–0.90) |\n"))
        << s;
    EXPECT_TRUE(Has(s, "| `moxel --help` | 5.70 ms (5.50–6.10) | | | |\n")) << s;
    EXPECT_TRUE(Has(s, "| a program of libc alone | 0.80 ms (0.70–0.90) | | | |\n")) << s;
    EXPECT_TRUE(Has(s, "| a bare Xlib 32 × 32 window | | 2.10 ms (2.00–2.30) | 3.00 MiB (3.00–3.00) "
                       "| 0.25 MiB (0.25–0.25) |\n"))
        << s;
    // Matches the FLTK row by its last three figures alone, leaving its label free to change.
    EXPECT_TRUE(Has(s, "| 6.50 ms (6.20–7.00) | 5.50 MiB (5.40–5.60) | 0.80 MiB (0.80–0.80) |\n"))
        << s;
}

// Each missed target is checked by its arithmetic: what the target leaves over the bare FLTK
// window, and what moxel takes over that same window. When the window alone exceeds the target,
// the sentence says by how much instead of giving a negative remainder.
TEST(FloorsSection, SaysWhatTheFloorsLeaveOfEachTargetMissed) {
    const std::string s = bench::FloorsSection(Missing());
    // Start-up: 8 ms less the bare FLTK window's 6.5 ms; moxel's 11.8 less 6.5.
    EXPECT_TRUE(Has(s, "- **spawn → icon mapped** (11.80 ms, wanted ≤ 8.00 ms): 5.70 ms of it pass "
                       "in `moxel --help` alone"))
        << s;
    EXPECT_TRUE(Has(s, "against 0.80 ms for a program of libc alone")) << s;
    EXPECT_TRUE(Has(s, "The target leaves 1.50 ms over a bare FLTK window; moxel takes 5.30 ms "
                       "over it.\n"))
        << s;
    // Resident: 6.0 less 5.5; FLTK's share is 5.5 less Xlib's 3.0.
    EXPECT_TRUE(Has(s, "FLTK and what it loads add 2.50 MiB to Xlib's. The target leaves 0.50 MiB "
                       "over a bare FLTK window; moxel takes 1.22 MiB over it.\n"))
        << s;
    // Private dirty: the bare FLTK window's 0.8 MiB is already over 0.7.
    EXPECT_TRUE(Has(s, "A bare FLTK window alone is 0.10 MiB over the target, before anything of "
                       "moxel's own.\n"))
        << s;
}

// The drop's figures have a table of their own with a single column of times, so these rows carry
// no empty cells.
TEST(FloorsSection, ShowsTheDropStandInBesideMoxelsDrop) {
    const std::string s = bench::FloorsSection(Missing());
    EXPECT_TRUE(Has(s, "| moxel, XdndDrop → arrow after a 100 ms hover | 0.58 ms (0.52–0.66) |\n"))
        << s;
    EXPECT_TRUE(Has(s, "| the stand-in, one cursor (left_ptr) | 0.28 ms (0.26–0.31) |\n")) << s;
    EXPECT_TRUE(Has(s, "| the stand-in, five cursors as moxel names them | 0.38 ms (0.35–0.41) "
                       "|\n"))
        << s;
}

TEST(FloorsSection, SaysWhatTheDropStandInLeavesOfTheDropTarget) {
    bench::Results r = Missing();
    // The stand-in's 0.38 ms alone is over 0.3; moxel's 0.58 is 0.20 more.
    EXPECT_TRUE(Has(bench::FloorsSection(r),
                    "- **XdndDrop → arrow** (0.58 ms, wanted ≤ 0.30 ms): a bare client doing only "
                    "the change moxel must make takes 0.38 ms from the message (0.28 ms with one "
                    "cursor); moxel takes 0.20 ms more. The stand-in with five cursors alone is "
                    "0.08 ms over the target, before anything of moxel's own.\n"));
    // Under the target, the floor leaves moxel the difference.
    r.floors.dropFiveCursors = At(0.25, 0.24, 0.27);
    // With the five cursors at 0.25 ms, the target of 0.30 leaves 0.05, and moxel's 0.58 is 0.33
    // more. The same 0.33 appears twice, once as the difference and once against the remainder.
    EXPECT_TRUE(Has(bench::FloorsSection(r),
                    "moxel takes 0.33 ms more. The target leaves 0.05 ms over the stand-in with "
                    "five cursors; moxel takes 0.33 ms over it.\n"));
}

TEST(FloorsSection, ADropMetOrAStandInNotRunGetsNoDropSentence) {
    bench::Results r = Missing();
    // The median decides: 0.29 meets the 0.30 target although the 90th percentile, 0.31, is over
    // it.
    r.dropToArrow = At(0.29, 0.27, 0.31);
    std::string s = bench::FloorsSection(r);
    // The closing "**" is found only in the sentence's heading. The table's row also has "XdndDrop
    // → arrow", and it stays when the target is met.
    EXPECT_FALSE(Has(s, "XdndDrop → arrow**")) << s;
    EXPECT_TRUE(Has(s, "| the stand-in, five cursors")) << s;

    r = Missing();
    r.floors.dropOneCursor = r.floors.dropFiveCursors = bench::Spread{};
    s = bench::FloorsSection(r);
    EXPECT_FALSE(Has(s, "XdndDrop → arrow**")) << s;
    EXPECT_FALSE(Has(s, "the stand-in")) << s;
}

TEST(FloorsSection, ATargetMetGetsNoSentence) {
    bench::Results r = Missing();
    // Two of the three medians are brought under their targets, 7.5 of 8 ms and 0.6 of 0.7 MiB,
    // while resident memory stays over. So a met target must drop its own sentence without taking
    // the others along.
    r.startToMapped = At(7.5, 7.0, 8.2);
    r.moxelDirty = At(0.6 * 1024, 0.6 * 1024, 0.6 * 1024);
    const std::string s = bench::FloorsSection(r);
    EXPECT_FALSE(Has(s, "spawn → icon mapped**")) << s;
    EXPECT_FALSE(Has(s, "private dirty at rest**")) << s;
    EXPECT_TRUE(Has(s, "- **resident at rest** (6.72 MiB, wanted ≤ 6.00 MiB)")) << s;

    // Now all three are met and one closing line replaces the sentences. The drop is still at 0.58
    // ms, over its target, which this line does not speak of.
    r.moxelRss = At(5.9 * 1024, 5.8 * 1024, 6.0 * 1024);
    EXPECT_TRUE(Has(bench::FloorsSection(r), "Moxel meets its start-up and memory targets.\n"));
}

TEST(FloorsSection, FloorsNotMeasuredAreSaidSoAndExplainNothing) {
    bench::Results r = Missing();
    // Clears the drop's floors as well, while every target of moxel's stays missed.
    r.floors = bench::Floors{};
    const std::string s = bench::FloorsSection(r);
    EXPECT_TRUE(Has(s, "| `moxel --help` | not measured | | | |\n")) << s;
    // Each explanation starts with "- **", so none of them may be left, whichever target it is
    // for.
    EXPECT_FALSE(Has(s, "- **")) << s;
}

}  // namespace
