// moxel in a sway 1.7 session: sway's own cursor and Xwayland's clients show MOXEL's arrow at once,
// a GTK 3 Wayland window when the pointer next enters it (through GNOME's setting, where the
// session has its schema), a Qt 5 Wayland window that sway starts afterwards from its start, while
// one it started before keeps its own;
// after each ending (SIGTERM, SIGINT, and SIGKILL through the guardian) everything shows what it
// showed before, sway hands out the theme it had, dconf holds exactly what it held (a value set,
// or none), and nothing of MOXEL's is left in the home.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "guardian_processes.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "process.h"
#include "sway_session.h"
#include "xdotool.h"

namespace {

namespace fs = std::filesystem;
using waylandtest::Screenshot;
using waylandtest::SwaySession;

// Over the output's bare background, where sway draws its own cursor, over xlogo on Xwayland, and
// inside the GTK and Qt windows.
constexpr int kBareX = 260, kBareY = 300;
constexpr int kXlogoX = waylandtest::kXClientX + 100, kXlogoY = waylandtest::kXClientY + 100;
constexpr int kGtkX = waylandtest::kGtkX + 100, kGtkY = waylandtest::kGtkY + 100;
constexpr int kQtX = waylandtest::kQtX + 100, kQtY = waylandtest::kQtY + 100;
constexpr int kEarlyQtX = waylandtest::kEarlyQtX + 100, kEarlyQtY = waylandtest::kEarlyQtY + 100;
constexpr int kSide = 48;  // the square around the pointer compared with what it showed before
// sway draws a cursor that a client sets (Xwayland's, GTK's, Qt's) one row above where it draws
// its own for the same pointer: such a cursor is looked for a pixel off either way.
constexpr int kClientSlack = 1;

enum class Gnome {
    SwayAlone,  // no GNOME schema: sway's setting alone
    Unset,  // the schema, and nothing set in dconf
    Set,    // the schema, and the theme set in dconf
};

struct Case {
    const char* name;
    int signal;
    Gnome gnome;
};

class SwayArrow : public ::testing::TestWithParam<Case> {};

TEST_P(SwayArrow, ShowsMoxelsArrowAndPutsTheSessionBack) {
    if (const auto missing = SwaySession::Missing()) GTEST_SKIP() << *missing;
    const Gnome gnome = GetParam().gnome;
    SwaySession session(gnome != Gnome::SwayAlone);
    ASSERT_EQ(session.problem(), "");
    if (gnome == Gnome::Set) {
        auto set = session.start({"gsettings", "set", "org.gnome.desktop.interface", "cursor-theme", "Adwaita"});
        ASSERT_EQ(set->wait(std::chrono::seconds(30)), 0) << set->output();
    }
    const std::string dconfBefore = gnome == Gnome::SwayAlone ? "" : session.dconfDump();
    if (gnome == Gnome::Unset) {
        EXPECT_EQ(dconfBefore, "");
    }
    if (gnome == Gnome::Set) {
        EXPECT_NE(dconfBefore.find("cursor-theme='Adwaita'"), std::string::npos);
    }

    xtest::Process xlogo({"xlogo"}, {"DISPLAY=" + session.xDisplay(), "XAUTHORITY"});
    ASSERT_TRUE(session.awaitWindow("XLogo")) << "xlogo was never mapped: " << xlogo.output();
    std::unique_ptr<xtest::Process> gtk;
    if (gnome != Gnome::SwayAlone) {
        gtk = session.start({"/usr/bin/python3", GTK3_WINDOW, waylandtest::kGtkTitle, "0", "0", "200", "200"},
                            {"GDK_BACKEND=wayland"});
        ASSERT_TRUE(session.awaitTitle(waylandtest::kGtkTitle)) << "the GTK window was never mapped: "
                                                                << gtk->output();
    }

    session.launch(std::string("env QT_QPA_PLATFORM=wayland /usr/bin/python3 ") + QT5_WINDOW + " " +
                   waylandtest::kEarlyQtTitle + " 0 0 200 200");
    ASSERT_TRUE(session.awaitTitle(waylandtest::kEarlyQtTitle)) << "the first Qt window was never mapped";
    // Mapped is not yet drawn: its inside, away from the pointer, no longer the bare background.
    ASSERT_TRUE(session.awaitShot("the first Qt window drawn", [](const Screenshot& shot) {
        return shot.region(kEarlyQtX + 60, kEarlyQtY + 60, 1) != shot.region(kBareX + 40, kBareY + 40, 1);
    }));

    const cursorart::Art art = xtest::SampleArt("hand");
    auto regionAt = [&](int x, int y) {
        session.pointerAt(kBareX, kBareY);  // from outside, as a person's pointer comes in
        session.pointerAt(x, y);
        Screenshot shot = session.screenshot();
        return shot.region(x - kSide / 2, y - kSide / 2, kSide);
    };
    const auto bareBefore = regionAt(kBareX, kBareY);
    const auto xlogoBefore = regionAt(kXlogoX, kXlogoY);
    const auto gtkBefore = regionAt(kGtkX, kGtkY);
    const auto earlyQtBefore = regionAt(kEarlyQtX, kEarlyQtY);
    ASSERT_NE(ArtMissesNear(session.screenshot(), art, kGtkX, kGtkY, kClientSlack), 0)
        << "the theme's arrow already looks like the hand: the test would prove nothing";
    const std::string themeBefore = session.launchedVariable("XCURSOR_THEME");
    EXPECT_EQ(themeBefore, "Adwaita");

    xtest::Process moxel({MOXEL_X11, xtest::SamplePath("hand.cur")}, session.environment());
    auto shows = [&](int slack) {
        return [&art, &session, slack](const Screenshot& shot) {
            return ArtMissesNear(shot, art, session.pointerX(), session.pointerY(), slack) == 0;
        };
    };
    auto comeInto = [&](int x, int y) {
        return [&session, x, y] {
            session.pointerAt(kBareX, kBareY);
            session.pointerAt(x, y);
        };
    };
    ASSERT_TRUE(session.awaitShot("sway's own cursor as MOXEL's hand", shows(0), comeInto(kBareX, kBareY)))
        << moxel.output();
    EXPECT_TRUE(session.awaitShot("xlogo's cursor as MOXEL's hand", shows(kClientSlack),
                                  comeInto(kXlogoX, kXlogoY)))
        << moxel.output();
    if (gtk) {
        EXPECT_TRUE(session.awaitShot("the GTK window's cursor as MOXEL's hand, on re-entering",
                                      shows(kClientSlack), comeInto(kGtkX, kGtkY)))
            << moxel.output();
    }
    // What a program started through the compositor now loads its arrow from.
    const std::string themeDuring = session.launchedVariable("XCURSOR_THEME");
    EXPECT_TRUE(themeDuring.starts_with("moxel-arrow-")) << themeDuring;
    EXPECT_TRUE(fs::exists(session.home() + "/.icons/" + themeDuring + "/cursors/left_ptr"));
    session.launch(std::string("env QT_QPA_PLATFORM=wayland /usr/bin/python3 ") + QT5_WINDOW + " " +
                   waylandtest::kQtTitle + " 0 0 200 200");
    ASSERT_TRUE(session.awaitTitle(waylandtest::kQtTitle)) << "the Qt window was never mapped";
    EXPECT_TRUE(session.awaitShot("the Qt window started after as MOXEL's hand", shows(kClientSlack),
                                  comeInto(kQtX, kQtY)));

    // Shown after the later one's, the first Qt window's arrow has had every chance to change:
    // Qt reads its theme at its start only.
    EXPECT_EQ(regionAt(kEarlyQtX, kEarlyQtY), earlyQtBefore)
        << "a Qt window open before the change shows another arrow";

    ASSERT_TRUE(moxel.signal(GetParam().signal));
    if (GetParam().signal == SIGKILL)
        EXPECT_EQ(xtest::AwaitGuardiansOf(session.xDisplay(), std::chrono::seconds(30)),
                  std::vector<pid_t>{})
            << "the guardian did not end";
    else
        EXPECT_EQ(moxel.wait(std::chrono::seconds(30)), 0) << moxel.output();

    auto showsAgain = [&](const std::vector<unsigned char>& before) {
        return [&before, &session](const Screenshot& shot) {
            return shot.region(session.pointerX() - kSide / 2, session.pointerY() - kSide / 2, kSide) ==
                   before;
        };
    };
    EXPECT_TRUE(session.awaitShot("sway's cursor as before", showsAgain(bareBefore),
                                  comeInto(kBareX, kBareY)))
        << moxel.output();
    EXPECT_TRUE(session.awaitShot("xlogo's cursor as before", showsAgain(xlogoBefore),
                                  comeInto(kXlogoX, kXlogoY)))
        << moxel.output();
    if (gtk) {
        EXPECT_TRUE(session.awaitShot("the GTK window's cursor as before, on re-entering",
                                      showsAgain(gtkBefore), comeInto(kGtkX, kGtkY)))
            << moxel.output();
    }
    EXPECT_TRUE(session.awaitShot("the first Qt window's cursor as before", showsAgain(earlyQtBefore),
                                  comeInto(kEarlyQtX, kEarlyQtY)));
    EXPECT_EQ(session.launchedVariable("XCURSOR_THEME"), themeBefore);
    EXPECT_EQ(session.launchedVariable("XCURSOR_SIZE"), "32");
    if (gnome != Gnome::SwayAlone) {
        EXPECT_EQ(session.dconfDump(), dconfBefore);
    }
    for (const char* left : {"/.icons/moxel-arrow-a", "/.icons/moxel-arrow-b",
                             "/.local/state/moxel/session-arrow"})
        EXPECT_FALSE(fs::exists(session.home() + left)) << left << " is left";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SwayArrow,
    ::testing::Values(Case{"SIGTERM_SwayAlone", SIGTERM, Gnome::SwayAlone},
                      Case{"SIGKILL_SwayAlone", SIGKILL, Gnome::SwayAlone},
                      Case{"SIGTERM_GsettingsUnset", SIGTERM, Gnome::Unset},
                      Case{"SIGINT_GsettingsSet", SIGINT, Gnome::Set},
                      Case{"SIGKILL_GsettingsUnset", SIGKILL, Gnome::Unset},
                      Case{"SIGKILL_GsettingsSet", SIGKILL, Gnome::Set}),
    named_cases::ByName());

}  // namespace

namespace {

// A Wayland session whose setting MOXEL does not know (sway's socket out of reach, no GNOME
// schema): X applications show MOXEL's arrow all the same, the compositor's own cursor stays, no
// file is written, and a box tells the user so.
TEST(SwayWithoutItsSocket, ChangesXApplicationsAndSaysWaylandOnesKeepTheirArrow) {
    if (const auto missing = SwaySession::Missing()) GTEST_SKIP() << *missing;
    SwaySession session;
    ASSERT_EQ(session.problem(), "");
    xtest::Process xlogo({"xlogo"}, {"DISPLAY=" + session.xDisplay(), "XAUTHORITY"});
    ASSERT_TRUE(session.awaitWindow("XLogo")) << "xlogo was never mapped: " << xlogo.output();
    // Bare output away from where the box comes, centred, and from MOXEL's icon at the lower left.
    constexpr int kFarX = 560, kFarY = 420;
    session.pointerAt(kFarX, kFarY);
    const auto bareBefore = session.screenshot().region(kFarX - kSide / 2, kFarY - kSide / 2, kSide);

    std::vector<std::string> env;
    for (const std::string& entry : session.environment())
        if (!entry.starts_with("SWAYSOCK=")) env.push_back(entry);
    env.emplace_back("SWAYSOCK");
    xtest::Process moxel({MOXEL_X11, xtest::SamplePath("hand.cur")}, env);
    const cursorart::Art art = xtest::SampleArt("hand");
    EXPECT_TRUE(session.awaitShot(
        "xlogo's cursor as MOXEL's hand",
        [&](const Screenshot& shot) { return ArtMissesNear(shot, art, kXlogoX, kXlogoY, kClientSlack) == 0; },
        [&] {
            session.pointerAt(kBareX, kBareY);
            session.pointerAt(kXlogoX, kXlogoY);
        }))
        << moxel.output();
    EXPECT_NE(xtest::WaitForWindow(session.xDisplay(), "MOXEL", std::chrono::seconds(30),
                                   [&] { return moxel.running(); }),
              0ul)
        << "no box told that Wayland applications keep their arrow: " << moxel.output();
    session.pointerAt(kFarX, kFarY);
    EXPECT_EQ(session.screenshot().region(kFarX - kSide / 2, kFarY - kSide / 2, kSide), bareBefore)
        << "sway's own cursor changed, with no setting to change it by";
    EXPECT_FALSE(fs::exists(session.home() + "/.icons/moxel-arrow-a"));
    ASSERT_TRUE(moxel.signal(SIGTERM));
    EXPECT_EQ(moxel.wait(std::chrono::seconds(30)), 0) << moxel.output();
}

}  // namespace
