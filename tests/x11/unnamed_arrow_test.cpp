// moxel under i3 4.22, which sets an arrow with no name (through libxcb-cursor) on its frames and
// its bar: over xlogo, a zenity window and moxel's icon, which show i3's, over i3bar, and over
// windows with an arrow of their own by name (a GTK 3 window, Qt 5), moxel's arrow while it runs,
// and once it ends, through each ending, exactly what each showed before.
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

struct EndCase {
    const char* name;
    End end;
};

class UnderI3 : public testing::TestWithParam<EndCase> {
protected:
    xtest::LiveDesktop desktop;
};

TEST_P(UnderI3, EveryArrowIsMoxelsWhileItRunsAndWhatItWasOnceItEnds) {
    ASSERT_EQ(desktop.ready(), "");
    ASSERT_EQ(desktop.startI3(), "");
    desktop.start({"xlogo"});
    desktop.start({"zenity", "--info", "--title", "xtest zenity", "--text", "hello"});
    desktop.start({"/usr/bin/python3", GTK3_WINDOW, "xtest gtk3", "0", "0", "200", "200", "left_ptr"});
    desktop.start({"/usr/bin/python3", QT5_WINDOW, "xtest qt5", "0", "0", "200", "150"});
    std::vector<Spot> spots{desktop.spot("xlogo", "xlogo"), desktop.spot("zenity", "xtest zenity"),
                            desktop.spot("a GTK 3 window's own left_ptr", "xtest gtk3"),
                            desktop.spot("a Qt 5 window", "xtest qt5"),
                            desktop.spot("i3bar", "i3bar for output screen")};
    ASSERT_EQ(desktop.startMoxel(), "");
    spots.push_back(desktop.spot("moxel's icon", xtest::kTitle));
    for (const Spot& spot : spots) ASSERT_NE(spot.window, 0u) << "no window for " << spot.name;
    std::string missing;
    std::vector<std::optional<CursorImage>> before = desktop.readEach(spots, missing);
    ASSERT_EQ(missing, "") << "before the drop, nothing read over these";
    // What i3 sets: the theme's arrow, with no name.
    auto unnamed = xtest::ThemeImage("left_ptr", "Adwaita", 24);
    ASSERT_TRUE(unnamed);
    unnamed->name.clear();
    EXPECT_EQ(before.front(), unnamed) << "over xlogo, i3's own arrow";

    ASSERT_EQ(desktop.drop("hand"), "");
    EXPECT_EQ(desktop.showEach(spots, xtest::SampleArt("hand"), "after the drop"), "");

    ASSERT_EQ(desktop.end(GetParam().end), "");
    before.back().reset();  // moxel's icon, gone with moxel
    EXPECT_EQ(desktop.showEachAgain(spots, before, "after the end"), "");
    // What the end put back stays in place, and nothing else of moxel's: one generation.
    xtest::DisplayPtr dpy = xtest::OpenDisplay(desktop.display());
    ASSERT_TRUE(dpy);
    EXPECT_EQ(xtest::RetainedGenerations(dpy.get()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnderI3,
                         testing::Values(EndCase{"close", End::Close},
                                         EndCase{"sigterm", End::Terminated},
                                         EndCase{"sigkill", End::Killed}),
                         named_cases::ByName());

}  // namespace
