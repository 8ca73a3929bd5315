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
    std::vector<std::optional<CursorImage>> before;
    for (const Spot& spot : spots) {
        if (spot.name.find("root") == std::string::npos) {
            ASSERT_NE(spot.window, 0u) << "no window for " << spot.name;
        }
        before.push_back(desktop.readUntil(spot, [](const CursorImage&) { return true; }));
        ASSERT_TRUE(before.back()) << "before the drop, nothing read over " << spot.name;
    }

    ASSERT_EQ(desktop.drop("hand"), "");
    const cursorart::Art hand = xtest::SampleArt("hand");
    auto showsHand = [&](const CursorImage& image) { return xtest::ShowsArt(image, hand); };
    for (const Spot& spot : spots) {
        auto seen = desktop.readUntil(spot, showsHand);
        EXPECT_TRUE(seen && showsHand(*seen))
            << "after the drop, over " << spot.name << ": " << xtest::Describe(seen);
    }

    ASSERT_EQ(desktop.end(GetParam().end), "");
    // What a root had cannot be read back: under a window manager it gets the theme's arrow, as
    // window managers set it (Openbox 3.6 sets it on screen 0's root only).
    const auto theme = xtest::ThemeImage("left_ptr", "Adwaita", 24);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        if (GetParam().windowManagers && spots[i].window == 0) before[i] = theme;
        auto seen = desktop.readUntil(spots[i], [&](const CursorImage& image) {
            return image == before[i];
        });
        EXPECT_TRUE(seen == before[i]) << "after the end, over " << spots[i].name << " now "
                                       << xtest::Describe(seen) << "before "
                                       << xtest::Describe(before[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoScreens,
                         testing::Values(ScreensCase{"bare_close", false, End::Close},
                                         ScreensCase{"bare_sigkill", false, End::Killed},
                                         ScreensCase{"openbox_close", true, End::Close},
                                         ScreensCase{"openbox_sigterm", true, End::Terminated},
                                         ScreensCase{"openbox_sigkill", true, End::Killed}),
                         named_cases::ByName());

}  // namespace
