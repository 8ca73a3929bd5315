// moxel in a sway 1.7 session: the compositor's own cursor and Xwayland's clients show MOXEL's
// arrow at once, programs sway starts later are handed MOXEL's theme, and after each ending
// (SIGTERM, SIGINT, and SIGKILL through the guardian) everything shows what it showed before,
// sway hands out the theme it had, and nothing of MOXEL's is left in the home.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "guardian_processes.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "process.h"
#include "sway_session.h"

namespace {

namespace fs = std::filesystem;
using waylandtest::Screenshot;
using waylandtest::SwaySession;

// Over the output's bare background, where sway draws its own cursor, and over xlogo on Xwayland.
constexpr int kBareX = 100, kBareY = 300;
constexpr int kXlogoX = waylandtest::kXClientX + 100, kXlogoY = waylandtest::kXClientY + 100;
constexpr int kSide = 48;
constexpr int kXwaylandSlack = 1;  // the square around the pointer compared with what it showed before

struct Ending {
    const char* name;
    int signal;
};

class SwayArrow : public ::testing::TestWithParam<Ending> {};

TEST_P(SwayArrow, ShowsMoxelsArrowAndPutsTheSessionBack) {
    if (const auto missing = SwaySession::Missing()) GTEST_SKIP() << *missing;
    SwaySession session;
    ASSERT_EQ(session.problem(), "");
    xtest::Process xlogo({"xlogo"}, {"DISPLAY=" + session.xDisplay(), "XAUTHORITY"});
    ASSERT_TRUE(session.awaitWindow("XLogo")) << "xlogo was never mapped: " << xlogo.output();

    const cursorart::Art art = xtest::SampleArt("hand");
    auto regionAt = [&](int x, int y) {
        session.pointerAt(x, y);
        Screenshot shot = session.screenshot();
        return shot.region(x - kSide / 2, y - kSide / 2, kSide);
    };
    const auto bareBefore = regionAt(kBareX, kBareY);
    const auto xlogoBefore = regionAt(kXlogoX, kXlogoY);
    ASSERT_NE(ArtMissesNear(session.screenshot(), art, kXlogoX, kXlogoY, kXwaylandSlack), 0)
        << "the theme's arrow already looks like the hand: the test would prove nothing";
    const std::string themeBefore = session.launchedVariable("XCURSOR_THEME");
    EXPECT_EQ(themeBefore, "Adwaita");

    xtest::Process moxel({MOXEL_X11, xtest::SamplePath("hand.cur")}, session.environment());
    auto shows = [&](int x, int y, int slack) {
        session.pointerAt(x, y);
        return [&art, x, y, slack](const Screenshot& shot) {
            return ArtMissesNear(shot, art, x, y, slack) == 0;
        };
    };
    ASSERT_TRUE(session.awaitShot("sway's own cursor as MOXEL's hand", shows(kBareX, kBareY, 0)))
        << moxel.output();
    ASSERT_TRUE(session.awaitShot("xlogo's cursor as MOXEL's hand",
                                  shows(kXlogoX, kXlogoY, kXwaylandSlack)))
        << moxel.output();
    // What a program started through the compositor now loads its arrow from.
    const std::string themeDuring = session.launchedVariable("XCURSOR_THEME");
    EXPECT_TRUE(themeDuring.starts_with("moxel-arrow-")) << themeDuring;
    EXPECT_TRUE(fs::exists(session.home() + "/.icons/" + themeDuring + "/cursors/left_ptr"));

    ASSERT_TRUE(moxel.signal(GetParam().signal));
    if (GetParam().signal == SIGKILL)
        EXPECT_EQ(xtest::AwaitGuardiansOf(session.xDisplay(), std::chrono::seconds(30)),
                  std::vector<pid_t>{})
            << "the guardian did not end";
    else
        EXPECT_EQ(moxel.wait(std::chrono::seconds(30)), 0) << moxel.output();

    auto showsAgain = [&](int x, int y, const std::vector<unsigned char>& before) {
        session.pointerAt(x, y);
        return [&before, x, y](const Screenshot& shot) {
            return shot.region(x - kSide / 2, y - kSide / 2, kSide) == before;
        };
    };
    EXPECT_TRUE(session.awaitShot("sway's cursor as before", showsAgain(kBareX, kBareY, bareBefore)))
        << moxel.output();
    EXPECT_TRUE(session.awaitShot("xlogo's cursor as before", showsAgain(kXlogoX, kXlogoY, xlogoBefore)))
        << moxel.output();
    EXPECT_EQ(session.launchedVariable("XCURSOR_THEME"), themeBefore);
    EXPECT_EQ(session.launchedVariable("XCURSOR_SIZE"), "32");
    for (const char* left : {"/.icons/moxel-arrow-a", "/.icons/moxel-arrow-b",
                             "/.local/state/moxel/session-arrow"})
        EXPECT_FALSE(fs::exists(session.home() + left)) << left << " is left";
}

INSTANTIATE_TEST_SUITE_P(Endings, SwayArrow,
                         ::testing::Values(Ending{"SIGTERM", SIGTERM}, Ending{"SIGINT", SIGINT},
                                           Ending{"SIGKILL", SIGKILL}),
                         named_cases::ByName());

}  // namespace
