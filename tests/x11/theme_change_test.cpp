// The session's cursor theme or size changed while moxel runs, under Openbox with xlogo, zenity,
// a GTK 3 window with an arrow of its own by name and Qt 5: by the settings daemon (xsettingsd,
// which GDK follows at once, changing the cursors it loaded) or in the server's resources (xrdb).
// moxel's arrow is back everywhere within a moment, at the new size, in windows started after the change too; and
// once moxel ends, through each ending, every arrow is the theme's at the size the session has then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cursor_scale.h"
#include "live_desktop.h"
#include "named_cases.h"

namespace {

using named_cases::PrintTo;
using xtest::CursorImage;
using xtest::End;
using xtest::Spot;

struct ThemeCase {
    const char* name;
    bool settingsDaemon;  // changed in xsettingsd's XSETTINGS; else merged into the resources
    const char* resources;
    const char* theme;  // the session's after the change
    int size;
    End end;
};

class ThemeChanged : public testing::TestWithParam<ThemeCase> {
protected:
    xtest::LiveDesktop desktop;

    std::string change() {
        if (GetParam().settingsDaemon) return desktop.changeSettings(GetParam().theme, GetParam().size);
        return desktop.mergeResources(GetParam().resources);
    }
};

TEST_P(ThemeChanged, MoxelsArrowComesBackAtOnceAndTheThemeOfTheEndAtTheEnd) {
    ASSERT_EQ(desktop.ready(), "");
    ASSERT_EQ(desktop.startOpenbox(), "");
    if (GetParam().settingsDaemon) {
        ASSERT_EQ(desktop.startSettings("Adwaita", 24), "");
    }
    desktop.start({"xlogo", "-geometry", "200x200+40+40"});
    desktop.start({"zenity", "--info", "--title", "xtest zenity", "--text", "hello"});
    desktop.start({"/usr/bin/python3", GTK3_WINDOW, "xtest gtk3", "300", "40", "200", "150",
                   "left_ptr"});
    desktop.start({"/usr/bin/python3", QT5_WINDOW, "xtest qt5", "550", "40", "200", "150"});
    std::vector<Spot> spots{desktop.spot("the root", ""), desktop.spot("xlogo", "xlogo"),
                            desktop.spot("zenity", "xtest zenity"),
                            desktop.spot("a GTK 3 window's own left_ptr", "xtest gtk3"),
                            desktop.spot("a Qt 5 window", "xtest qt5")};
    for (const Spot& spot : spots)
        ASSERT_TRUE(spot.name == "the root" || spot.window != 0) << "no window for " << spot.name;
    ASSERT_EQ(desktop.startMoxel({"hand.cur"}), "");
    const cursorart::Art hand = xtest::SampleArt("hand");
    ASSERT_EQ(desktop.showEach(spots, hand, "before the change"), "");

    ASSERT_EQ(change(), "");
    desktop.start({"/usr/bin/python3", GTK3_WINDOW, "xtest gtk3 later", "800", "150", "200", "150",
                   "left_ptr"});
    desktop.start({"/usr/bin/python3", QT5_WINDOW, "xtest qt5 later", "800", "400", "200", "150"});
    spots.push_back(desktop.spot("a GTK 3 window started after the change", "xtest gtk3 later"));
    spots.push_back(desktop.spot("a Qt 5 window started after the change", "xtest qt5 later"));
    for (const Spot& spot : spots)
        ASSERT_TRUE(spot.name == "the root" || spot.window != 0) << "no window for " << spot.name;
    // At the session's cursor size now, by whole pixels (the classic 32 x 32 at 32 and below).
    EXPECT_EQ(desktop.showEach(spots, cursor::ScaleArrow(hand, GetParam().size), "after the change"),
              "");

    ASSERT_EQ(desktop.end(GetParam().end), "");
    const auto theme = xtest::ThemeImage("left_ptr", GetParam().theme, GetParam().size);
    ASSERT_TRUE(theme);
    EXPECT_EQ(desktop.showEachAgain(spots, std::vector(spots.size(), theme), "after the end"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeChanged,
    testing::Values(ThemeCase{"settings_close", true, "", "DMZ-White", 24, End::Close},
                    ThemeCase{"settings_sigkill", true, "", "DMZ-White", 32, End::Killed},
                    ThemeCase{"settingsSize_close", true, "", "Adwaita", 64, End::Close},
                    ThemeCase{"resources_close", false, "Xcursor.theme: DMZ-White\nXcursor.size: 48\n",
                              "DMZ-White", 48, End::Close},
                    ThemeCase{"resourcesSize_sigterm", false, "Xcursor.size: 48\n", "Adwaita", 48,
                              End::Terminated},
                    ThemeCase{"resourcesSize_sigkill", false, "Xcursor.size: 48\n", "Adwaita", 48,
                              End::Killed}),
    named_cases::ByName());

}  // namespace
