// moxel's arrow at the size of the session's cursors (Xcursor.size in the server's resources, as
// xrdb merges it), under Openbox with xlogo: the classic 32 x 32 at 32 and below, scaled by whole
// pixels above it, its hot spot with it; a size changed while moxel runs is followed, by the arrow
// in place and by the next one dropped; and every ending puts back the theme's arrow at the size
// the session has then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cursor_scale.h"
#include "live_desktop.h"
#include "named_cases.h"

namespace {

using named_cases::PrintTo;
using xtest::End;
using xtest::Spot;

struct SizeCase {
    const char* name;
    int size;       // the session's at moxel's start
    int changedTo;  // and while it runs; 0 for no change
    End end;
};

std::string Resources(int size) { return "Xcursor.size: " + std::to_string(size) + "\n"; }

class ArrowSize : public testing::TestWithParam<SizeCase> {
protected:
    xtest::LiveDesktop desktop;
};

TEST_P(ArrowSize, IsTheSessionsCursorSizeAndTheThemesComesBackAtTheSizeOfTheEnd) {
    const SizeCase& c = GetParam();
    ASSERT_EQ(desktop.ready(), "");
    ASSERT_EQ(desktop.mergeResources(Resources(c.size)), "");
    ASSERT_EQ(desktop.startOpenbox(), "");
    desktop.start({"xlogo", "-geometry", "200x200+40+40"});
    const std::vector<Spot> spots{desktop.spot("the root", ""), desktop.spot("xlogo", "xlogo")};
    ASSERT_NE(spots[1].window, 0u) << "xlogo did not show";
    ASSERT_EQ(desktop.startMoxel({"hand.cur"}), "");
    const cursorart::Art hand = xtest::SampleArt("hand");
    const cursorart::Art shown = cursor::ScaleArrow(hand, c.size);
    ASSERT_EQ(shown.width(), cursor::ArrowSide(c.size));
    ASSERT_EQ(desktop.showEach(spots, shown, "at the start"), "");

    int last = c.size;
    if (c.changedTo != 0) {
        ASSERT_EQ(desktop.mergeResources(Resources(c.changedTo)), "");
        EXPECT_EQ(desktop.showEach(spots, cursor::ScaleArrow(hand, c.changedTo), "after the change"),
                  "");
        ASSERT_EQ(desktop.drop("crosshair"), "");
        EXPECT_EQ(desktop.showEach(spots,
                                   cursor::ScaleArrow(xtest::SampleArt("crosshair"), c.changedTo),
                                   "dropped after the change"),
                  "");
        last = c.changedTo;
    }

    ASSERT_EQ(desktop.end(c.end), "");
    const auto theme = xtest::ThemeImage("left_ptr", "Adwaita", last);
    ASSERT_TRUE(theme);
    EXPECT_EQ(desktop.showEachAgain(spots, std::vector(spots.size(), theme), "after the end"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowSize,
    testing::Values(SizeCase{"size24_close", 24, 0, End::Close},
                    SizeCase{"size32_close", 32, 0, End::Close},
                    SizeCase{"size48_close", 48, 0, End::Close},
                    SizeCase{"size64_close", 64, 0, End::Close},
                    SizeCase{"size24to64_close", 24, 64, End::Close},
                    SizeCase{"size64to48_sigterm", 64, 48, End::Terminated},
                    SizeCase{"size48to32_sigkill", 48, 32, End::Killed},
                    SizeCase{"size32to96_sigkill", 32, 96, End::Killed}),
    named_cases::ByName());

}  // namespace
