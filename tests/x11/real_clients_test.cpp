// moxel among clients nobody here wrote (x11-apps' xlogo and xman, a zenity window, a Qt 5
// window), with and without a window manager (Openbox): the cursor the server shows over each, over
// moxel's own icon and over the bare root, read as a person sees it, before a drop, after it, and
// after each way moxel ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "moxel_session.h"
#include "named_cases.h"
#include "xdnd_source.h"
#include "xdotool.h"

namespace {

using named_cases::PrintTo;

using namespace std::chrono_literals;
using xtest::CursorImage;
using xtest::MoxelSession;
using xtest::Process;

constexpr auto kBound = 10s;
constexpr const char* kZenityTitle = "xtest zenity";
constexpr const char* kQtTitle = "xtest qt5";

enum class End { Close, Terminated, Killed, ConnectionLost };

struct DesktopCase {
    const char* name;
    bool windowManager;
    End end;
};

// Where a person looks: a window, or the bare root (window 0).
struct Spot {
    std::string name;
    unsigned long window = 0;
};

class RealDesktop : public testing::Test {
protected:
    // The desktop, then moxel: up to its icon, with a spot to look at for each.
    void startDesktop(bool withWindowManager) {
        ASSERT_TRUE(session.server.ok()) << session.server.error();
        ASSERT_TRUE(viewer.ok());
        if (withWindowManager) startWindowManager();
        if (HasFatalFailure()) return;
        // None of them sets a cursor of its own where it is looked at: they show the root's.
        xlogo = session.startClient({"xlogo", "-geometry", "200x200+40+40"}, xtest::Output::Combined);
        zenity = session.startClient({"zenity", "--info", "--title", kZenityTitle, "--text", "hello"},
                                     xtest::Output::Combined);
        ASSERT_TRUE(xlogo->started() && zenity->started());
        moxel = session.startMoxel();
        ASSERT_TRUE(moxel->started()) << moxel->error();
        icon = session.waitForIcon();
        ASSERT_NE(icon, 0u) << "no icon appeared; moxel said: " << moxel->output();
        spots.push_back(Spot{"root", 0});
        for (auto [name, title, program] : {std::tuple{"icon", xtest::kTitle, moxel.get()},
                                            std::tuple{"xlogo", "xlogo", xlogo.get()},
                                            std::tuple{"zenity", kZenityTitle, zenity.get()}}) {
            addSpot(name, title, *program);
            if (HasFatalFailure()) return;
        }
    }

    void startWindowManager() {
        windowManager = session.startClient({"openbox", "--sm-disable"});
        ASSERT_TRUE(windowManager->started()) << windowManager->error();
        ASSERT_TRUE(session.windowManagerServes(kBound)) << "the window manager did not start";
    }

    // The window of that title, which `program` shows, as a spot: a fatal failure, said at once
    // with what the program wrote when it ends without showing it.
    void addSpot(const std::string& name, const std::string& title, Process& program) {
        const unsigned long window = xtest::WaitForWindow(session.server.display(), title, kBound,
                                                          [&] { return program.running(); });
        ASSERT_NE(window, 0u) << "no window \"" << title << "\" "
                              << (program.running() ? "within 10 s" : "before its program ended")
                              << "; its output:\n"
                              << program.output();
        spots.push_back(Spot{name, window});
    }

    // Inside the window near its top left corner, where it is now (a window manager may move it
    // into a frame), which shows what it has of its own, or the root's. The root is looked at in
    // the screen's lower right corner, where no window is.
    std::optional<CursorImage> read(const Spot& spot) {
        if (spot.window == 0) return viewer.readAt(1000, 740, 0);
        const auto where = session.geometryOf(spot.window);
        if (!where) return std::nullopt;
        return viewer.readAt(where->x + 8, where->y + 8, spot.window);
    }
    std::optional<CursorImage> readUntil(const Spot& spot,
                                         const std::function<bool(const CursorImage&)>& wanted) {
        std::optional<CursorImage> seen;
        xtest::Eventually([&] { return (seen = read(spot)) && wanted(*seen); }, kBound,
                          session.clients);
        return seen;
    }

    void dropSample(const std::string& name) {
        std::string error;
        ASSERT_TRUE(xtest::DropUris(session.server.display(), icon,
                                    {xtest::FileUri(xtest::SamplePath(name + ".cur"))}, error))
            << error;
    }

    // Ends moxel, and checks how it ended.
    void end(End how) {
        switch (how) {
            case End::Close:
                ASSERT_TRUE(session.pickFromMenu(icon, "c"));
                EXPECT_EQ(moxel->wait(kBound), 0) << moxel->output();
                break;
            case End::Terminated:
                ASSERT_TRUE(moxel->signal(SIGTERM));
                EXPECT_EQ(moxel->wait(kBound), 0) << moxel->output();
                break;
            case End::Killed:
                ASSERT_TRUE(moxel->signal(SIGKILL));
                EXPECT_EQ(moxel->wait(kBound), 128 + SIGKILL);
                break;
            case End::ConnectionLost:
                ASSERT_TRUE(session.killClientOf(icon));
                EXPECT_EQ(moxel->wait(kBound), 1) << moxel->output();
                break;
        }
    }

    MoxelSession session;
    xtest::Viewer viewer{session.server.display()};
    std::unique_ptr<Process> windowManager, xlogo, zenity, xman, qt, moxel;
    unsigned long icon = 0;
    std::vector<Spot> spots;
};

class RealClients : public RealDesktop, public testing::WithParamInterface<DesktopCase> {
protected:
    void SetUp() override { startDesktop(GetParam().windowManager); }
};

// Clients × states: each spot is read before the drop, after it and after the end.
TEST_P(RealClients, ShowTheDroppedArrowEverywhereAndWhatTheyShowedBeforeOnceMoxelEnds) {
    std::vector<std::optional<CursorImage>> before;
    for (const Spot& spot : spots) {
        before.push_back(readUntil(spot, [](const CursorImage&) { return true; }));
        ASSERT_TRUE(before.back()) << "before the drop, nothing read over " << spot.name;
    }

    dropSample("hand");
    const cursorart::Art hand = xtest::SampleArt("hand");
    auto showsHand = [&](const CursorImage& image) { return xtest::ShowsArt(image, hand); };
    // Started after the drop, each loads an arrow of its own afresh from the theme.
    xman = session.startClient({"xman", "-geometry", "300x200+650+40"}, xtest::Output::Combined);
    // Debian's own interpreter, which has python3-pyqt5.
    qt = session.startClient({"/usr/bin/python3", QT5_WINDOW, kQtTitle, "80", "450", "200", "150"},
                             xtest::Output::Combined);
    ASSERT_TRUE(xman->started() && qt->started());
    for (auto [name, title, program] :
         {std::tuple{"xman, started after the drop", "xman", xman.get()},
          std::tuple{"a Qt 5 window, started after the drop", kQtTitle, qt.get()}}) {
        addSpot(name, title, *program);
        if (HasFatalFailure()) return;
    }
    for (const Spot& spot : spots) {
        auto seen = readUntil(spot, showsHand);
        EXPECT_TRUE(seen && showsHand(*seen))
            << "after the drop, over " << spot.name << ": " << xtest::Describe(seen);
    }

    end(GetParam().end);
    if (HasFatalFailure()) return;
    const auto theme = xtest::ThemeImage("left_ptr", "Adwaita", 24);
    before.insert(before.end(), {theme, theme});  // what xman and Qt loaded
    for (std::size_t i = 0; i < spots.size(); ++i) {
        if (spots[i].name == "icon") continue;  // gone with moxel
        auto seen =
            readUntil(spots[i], [&](const CursorImage& image) { return image == before[i]; });
        EXPECT_TRUE(seen == before[i]) << "after the end, over " << spots[i].name << " now "
                                       << xtest::Describe(seen) << "before "
                                       << xtest::Describe(before[i]);
    }
    // What the end put back stays in place, and nothing else of moxel's: one generation.
    xtest::DisplayPtr dpy = xtest::OpenDisplay(session.server.display());
    ASSERT_TRUE(dpy);
    EXPECT_EQ(xtest::WaitForOneRetainedGeneration(dpy.get()), 1)
        << xtest::DescribeRetainedGenerations(dpy.get());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealClients,
    testing::Values(DesktopCase{"bare_close", false, End::Close},
                    DesktopCase{"bare_sigterm", false, End::Terminated},
                    DesktopCase{"bare_sigkill", false, End::Killed},
                    DesktopCase{"bare_connectionLost", false, End::ConnectionLost},
                    DesktopCase{"openbox_close", true, End::Close},
                    DesktopCase{"openbox_sigterm", true, End::Terminated},
                    DesktopCase{"openbox_sigkill", true, End::Killed},
                    DesktopCase{"openbox_connectionLost", true, End::ConnectionLost}),
    named_cases::ByName());

// Openbox, started once the arrow is ours, sets the root's cursor for the pointer device anew.
TEST_F(RealDesktop, AWindowManagerStartedAfterTheDropFindsOursOnTheRootAndTheEndLeavesItsArrow) {
    startDesktop(false);
    if (HasFatalFailure()) return;
    dropSample("crosshair");
    const cursorart::Art crosshair = xtest::SampleArt("crosshair");
    auto showsCrosshair = [&](const CursorImage& image) {
        return xtest::ShowsArt(image, crosshair);
    };
    auto seen = readUntil(spots.front(), showsCrosshair);
    ASSERT_TRUE(seen && showsCrosshair(*seen)) << xtest::Describe(seen);

    startWindowManager();
    if (HasFatalFailure()) return;
    for (const Spot& spot : spots) {
        seen = readUntil(spot, showsCrosshair);
        EXPECT_TRUE(seen && showsCrosshair(*seen))
            << "under the window manager, over " << spot.name << ": " << xtest::Describe(seen);
    }

    end(End::Close);
    if (HasFatalFailure()) return;
    // A window manager runs now: the root gets the theme's arrow, as window managers set it.
    const auto theme = xtest::ThemeImage("left_ptr", "Adwaita", 24);
    for (const Spot& spot : spots) {
        if (spot.name == "icon") continue;
        seen = readUntil(spot, [&](const CursorImage& image) { return image == theme; });
        EXPECT_EQ(seen, theme) << "after the end, over " << spot.name;
    }
}

}  // namespace
