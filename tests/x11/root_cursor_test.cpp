// The root window's cursor, which most windows show: each change sets it, for the core pointer
// and for each master pointer, whatever a window manager set there; the restore puts back the
// theme's arrow when a window manager runs and the server's own when none does.

// Before Xlib, whose None macro would clash with gtest's own None.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "arrow_replace.h"
#include "cursorart.h"
#include "named_cases.h"
#include "probe.h"
#include "root_cursor.h"
#include "wm_stand_in.h"
#include "xserver.h"

#include <X11/Xcursor/Xcursor.h>

namespace {

using named_cases::PrintTo;

using namespace std::chrono_literals;
using xtest::CursorImage;
using xtest::WindowManagerStandIn;

constexpr auto kBound = 5s;
// A spot of the bare root: no window is there.
constexpr int kRootX = 1000, kRootY = 740;

cursorart::Art Square(int side, int hot) {
    cursorart::Art art;
    art.rows.assign(32, std::string(32, '.'));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) art.rows[y][x] = (x + y) % 2 ? 'O' : '#';
    art.hotX = art.hotY = hot;
    return art;
}

bool Shows(const std::optional<CursorImage>& image, const cursorart::Art& art) {
    const auto seen = image ? xtest::ToArt(*image) : std::nullopt;
    return seen && *seen == art;
}

struct RootCase {
    const char* name;
    bool windowManager;
    WindowManagerStandIn::Root root;
};

class RootOf : public testing::TestWithParam<RootCase> {
protected:
    void SetUp() override {
        ::setenv("XCURSOR_THEME", "Adwaita", 1);
        ::setenv("XCURSOR_SIZE", "24", 1);
        ASSERT_TRUE(server_.ok()) << server_.error();
        ASSERT_TRUE(viewer_.ok());
        if (GetParam().windowManager) {
            manager_ = std::make_unique<WindowManagerStandIn>(server_.display(), GetParam().root);
            ASSERT_TRUE(manager_->ok());
        }
    }

    std::optional<CursorImage> readRootUntil(
        const std::function<bool(const CursorImage&)>& wanted) {
        return viewer_.readAtUntil(kRootX, kRootY, 0, wanted, kBound);
    }

    xtest::XServer server_;
    xtest::Viewer viewer_{server_.display()};
    std::unique_ptr<WindowManagerStandIn> manager_;
};

TEST_P(RootOf, ShowsEachChangeAndThenWhatADesktopLikeItShowsWithoutMoxel) {
    const std::optional<CursorImage> before = viewer_.readAt(kRootX, kRootY, 0);
    ASSERT_TRUE(before);
    if (GetParam().windowManager && GetParam().root != WindowManagerStandIn::Root::Untouched) {
        EXPECT_EQ(before, xtest::ThemeImage("left_ptr", "Adwaita", 24));
    }

    x11::ArrowReplacer replacer(server_.display());
    // A second change too: a cursor set for a device is not reached by the next change's names.
    for (const cursorart::Art& art : {Square(8, 2), Square(12, 5)}) {
        ASSERT_EQ(replacer.apply(cursorart::ToShape(art)), x11::ArrowChange::Made);
        auto seen = readRootUntil([&](const CursorImage& image) { return Shows(image, art); });
        EXPECT_TRUE(Shows(seen, art)) << xtest::Describe(seen);
    }

    ASSERT_EQ(replacer.restoreOriginal(), x11::ArrowChange::Made);
    // With a window manager, the theme's arrow, as window managers set it; without, the server's
    // own cursor, which is what the root had.
    const std::optional<CursorImage> wanted =
        GetParam().windowManager ? xtest::ThemeImage("left_ptr", "Adwaita", 24) : before;
    auto after = readRootUntil([&](const CursorImage& image) { return image == wanted; });
    EXPECT_EQ(after, wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RootOf,
    testing::Values(RootCase{"bareServer", false, WindowManagerStandIn::Root::Untouched},
                    RootCase{"managerSettingTheCoreCursor", true,
                             WindowManagerStandIn::Root::CoreCursor},
                    RootCase{"managerSettingADeviceCursor", true,
                             WindowManagerStandIn::Root::DeviceCursor},
                    RootCase{"managerLeavingTheRootAlone", true,
                             WindowManagerStandIn::Root::Untouched}),
    named_cases::ByName());

// XInput 2 cannot take a device's cursor off the root once set: undefined, it becomes the
// server's own, for the device, ahead of the root's core cursor for good. So on a server whose
// root has none, none is set, and a root cursor set after MOXEL (as xsetroot sets it) shows.
TEST(BareRoot, IsLeftWithNoCursorForADeviceAndTakesTheCoreCursorSetAfter) {
    ::setenv("XCURSOR_THEME", "Adwaita", 1);
    ::setenv("XCURSOR_SIZE", "24", 1);
    xtest::XServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    xtest::Viewer viewer(server.display());
    ASSERT_TRUE(viewer.ok());
    x11::ArrowReplacer replacer(server.display());
    ASSERT_EQ(replacer.apply(cursorart::ToShape(Square(8, 2))), x11::ArrowChange::Made);
    ASSERT_EQ(replacer.restoreOriginal(), x11::ArrowChange::Made);

    xtest::DisplayPtr later = xtest::OpenDisplay(server.display());
    ASSERT_TRUE(later);
    const Cursor crosshair = XcursorLibraryLoadCursor(later.get(), "crosshair");
    ASSERT_NE(crosshair, 0u);
    XDefineCursor(later.get(), DefaultRootWindow(later.get()), crosshair);
    XSync(later.get(), False);
    const auto wanted = xtest::ThemeImage("crosshair", "Adwaita", 24);
    ASSERT_TRUE(wanted);
    auto sameImage = [&](const CursorImage& image) { return image.argb == wanted->argb; };
    auto seen = viewer.readAtUntil(kRootX, kRootY, 0, sameImage, kBound);
    EXPECT_TRUE(seen && seen->argb == wanted->argb) << xtest::Describe(seen);
}

TEST(MasterPointers, AreTheServersOnePointerOnXvfb) {
    xtest::XServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    xtest::DisplayPtr dpy = xtest::OpenDisplay(server.display());
    ASSERT_TRUE(dpy);
    EXPECT_EQ(x11::MasterPointers(dpy.get()).size(), 1u);
}

TEST(WindowManagerRuns, OnlyWhenTheRootNamesACheckWindowThatNamesItself) {
    xtest::XServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    xtest::DisplayPtr dpy = xtest::OpenDisplay(server.display());
    ASSERT_TRUE(dpy);
    EXPECT_FALSE(x11::WindowManagerRuns(dpy.get()));
    {
        WindowManagerStandIn manager(server.display(), WindowManagerStandIn::Root::Untouched);
        ASSERT_TRUE(manager.ok());
        EXPECT_TRUE(x11::WindowManagerRuns(dpy.get()));
    }
    // Its check window went with its connection: what the root still names is no manager's.
    EXPECT_FALSE(x11::WindowManagerRuns(dpy.get()));
}

}  // namespace
