// moxel on a server of two screens, each with a root of its own: screen 1's root, an xlogo and a
// zenity window there show moxel's arrow while it runs and what they showed before once it has
// ended, with no window manager and with Openbox on each screen, through each ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live_desktop.h"
#include "named_cases.h"

namespace {

using named_cases::PrintTo;
using xtest::CursorImage;
using xtest::End;
using xtest::Spot;

struct ScreensCase {
    const char* name;
    bool windowManagers;
    End end;
};

class TwoScreens : public testing::TestWithParam<ScreensCase> {
protected:
    xtest::LiveDesktop desktop{{"-screen", "1", "1024x768x24"}};
};

TEST_P(TwoScreens, ShowTheArrowOnEachScreenAndWhatEachShowedOnceMoxelEnds) {
    ASSERT_EQ(desktop.ready(), "");
    if (GetParam().windowManagers) {
        for (int screen : {0, 1}) ASSERT_EQ(desktop.startOpenbox(screen), "");
    }
    // On screen 1: none of them sets a cursor of its own where it is looked at.
    desktop.start({"xlogo", "-geometry", "200x200+40+40"}, 1);
    desktop.start({"zenity", "--info", "--title", "xtest zenity", "--text", "hello"}, 1);
    ASSERT_EQ(desktop.startMoxel(), "");
    std::vector<Spot> spots{desktop.spot("screen 0's root", ""), desktop.spot("screen 1's root", "", 1),
                            desktop.spot("xlogo on screen 1", "xlogo", 1),
                            desktop.spot("zenity on screen 1", "xtest zenity", 1)};
    for (const Spot& spot : spots) {
        if (spot.name.find("root") == std::string::npos) {
            ASSERT_NE(spot.window, 0u) << "no window for " << spot.name;
        }
    }
    std::string missing;
    std::vector<std::optional<CursorImage>> before = desktop.readEach(spots, missing);
    ASSERT_EQ(missing, "") << "before the drop, nothing read over these";

    ASSERT_EQ(desktop.drop("hand"), "");
    EXPECT_EQ(desktop.showEach(spots, xtest::SampleArt("hand"), "after the drop"), "");

    ASSERT_EQ(desktop.end(GetParam().end), "");
    // What a root had cannot be read back: under a window manager it gets the theme's arrow, as
    // window managers set it (Openbox 3.6 sets it on screen 0's root only).
    const auto theme = xtest::ThemeImage("left_ptr", "Adwaita", 24);
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (GetParam().windowManagers && spots[i].window == 0) before[i] = theme;
    EXPECT_EQ(desktop.showEachAgain(spots, before, "after the end"), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoScreens,
                         testing::Values(ScreensCase{"bare_close", false, End::Close},
                                         ScreensCase{"bare_sigkill", false, End::Killed},
                                         ScreensCase{"openbox_close", true, End::Close},
                                         ScreensCase{"openbox_sigterm", true, End::Terminated},
                                         ScreensCase{"openbox_sigkill", true, End::Killed}),
                         named_cases::ByName());

}  // namespace
