// The watch of arrows that come into view after a change: a client started later, loading the
// arrow afresh by any of its names, shows ours as soon as its cursor is in view; so does a root
// whose cursor a window manager sets anew. Nothing goes round, and the watch uses no generation's
// cursors but the one in place.

// Before Xlib, whose None macro would clash with gtest's own None.
#include <gtest/gtest.h>

#include <poll.h>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "arrow_replace.h"
#include "arrow_watch.h"
#include "cursorart.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "probe.h"
#include "root_cursor.h"
#include "server_process.h"
#include "wm_stand_in.h"
#include "xerror_trap.h"
#include "xserver.h"

namespace {

using named_cases::PrintTo;

using namespace std::chrono_literals;
using xtest::CursorImage;

constexpr auto kBound = 5s;

// Lets the watch handle what arrives while `read` is retried, until what it reads is wanted.
using Reading = std::optional<CursorImage>;
Reading ReadWatched(x11::ArrowWatch& watch, const std::function<Reading()>& read,
                    const std::function<bool(const Reading&)>& wanted,
                    std::chrono::milliseconds bound = kBound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        Reading image = read();
        if (wanted(image) || std::chrono::steady_clock::now() >= deadline) return image;
        pollfd ready{watch.fd(), POLLIN, 0};
        ::poll(&ready, 1, 10);
        if (!watch.handle()) return image;
    }
}

// How many cursors come into view, as another client is told, while the watch handles what
// arrives for `span` with nothing else going on.
int CursorsIntoView(x11::ArrowWatch& watch, const std::string& display,
                    std::chrono::milliseconds span) {
    xtest::DisplayPtr observer = xtest::OpenDisplay(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!observer || !XFixesQueryExtension(observer.get(), &eventBase, &errorBase) ||
        !XFixesQueryVersion(observer.get(), &major, &minor))
        return -1;
    XFixesSelectCursorInput(observer.get(), DefaultRootWindow(observer.get()),
                            XFixesDisplayCursorNotifyMask);
    XSync(observer.get(), False);
    int told = 0;
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch.fd(), POLLIN, 0};
        ::poll(&ready, 1, 10);
        watch.handle();
        XSync(observer.get(), False);
        while (XPending(observer.get()) > 0) {
            XEvent event;
            XNextEvent(observer.get(), &event);
            told += event.type == eventBase + XFixesCursorNotify;
        }
    }
    return told;
}

class WatchOnServer : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XCURSOR_THEME", "Adwaita", 1);
        ::setenv("XCURSOR_SIZE", "24", 1);
        ASSERT_TRUE(server_.ok()) << server_.error();
        watch_ = x11::ArrowWatch::Start(server_.display());
        ASSERT_TRUE(watch_);
    }

    // The ring in place, and the watch following it.
    void applyRing() {
        ASSERT_EQ(replacer_.apply(cursorart::ToShape(xtest::RingArt())), x11::ArrowChange::Made);
        ASSERT_TRUE(replacer_.inPlace());
        watch_->follow(replacer_.inPlace());
    }

    const std::string& display() const { return server_.display(); }

    xtest::IoErrorsReturn ioErrors_;  // a replacer another generation took over finds it lost
    xtest::XServer server_;
    std::unique_ptr<x11::ArrowWatch> watch_;
    x11::ArrowReplacer replacer_{server_.display()};
};

struct LaterCase {
    const char* name;
    const char* cursorName;
    bool fontCursor;
};

class ALaterClient : public WatchOnServer, public testing::WithParamInterface<LaterCase> {};

TEST_P(ALaterClient, ShowsOursOnceItsArrowIsInViewAndNothingGoesRound) {
    applyRing();
    if (HasFatalFailure()) return;
    xtest::Probe later(display(), GetParam().cursorName, GetParam().fontCursor);
    ASSERT_TRUE(later.ok()) << later.error();

    auto seen = ReadWatched(*watch_, [&] { return later.read(); }, xtest::ShowsRing);
    EXPECT_TRUE(xtest::ShowsRing(seen)) << xtest::Describe(seen);
    // With the pointer still, no cursor comes into view unless someone changes one.
    EXPECT_EQ(CursorsIntoView(*watch_, display(), 300ms), 0);

    // Once the theme's are back, the watch follows nothing: a client started then keeps its own.
    ASSERT_EQ(replacer_.restoreOriginal(), x11::ArrowChange::Made);
    watch_->follow(replacer_.inPlace());
    xtest::Probe afterwards(display(), GetParam().cursorName, GetParam().fontCursor, 100, 100);
    ASSERT_TRUE(afterwards.ok());
    const auto own = afterwards.read();
    auto kept = ReadWatched(*watch_, [&] { return afterwards.read(); },
                            [&](const auto&) { return false; }, 300ms);
    EXPECT_TRUE(kept && !xtest::ShowsRing(kept) && kept == own) << xtest::Describe(kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, ALaterClient,
                         testing::Values(LaterCase{"leftPtr", "left_ptr", false},
                                         LaterCase{"default", "default", false},
                                         LaterCase{"topLeftArrow", "top_left_arrow", false},
                                         LaterCase{"arrow", "arrow", false},
                                         LaterCase{"fontCursor", "", true}),
                         named_cases::ByName());

TEST_F(WatchOnServer, ARootCursorAWindowManagerSetsAnewShowsOurs) {
    xtest::WindowManagerStandIn manager(display(), xtest::WindowManagerStandIn::Root::DeviceCursor);
    ASSERT_TRUE(manager.ok());
    applyRing();
    if (HasFatalFailure()) return;
    xtest::Viewer viewer(display());
    auto readRoot = [&] { return viewer.readAt(1000, 740, 0); };
    ASSERT_TRUE(xtest::ShowsRing(readRoot())) << xtest::Describe(readRoot());

    // Restarted, it sets the root's cursor for the device again, where no name reaches.
    ASSERT_TRUE(manager.setRootCursor());
    auto seen = ReadWatched(*watch_, readRoot, xtest::ShowsRing);
    EXPECT_TRUE(xtest::ShowsRing(seen)) << xtest::Describe(seen);
    EXPECT_EQ(CursorsIntoView(*watch_, display(), 300ms), 0);
}

// A cursor a client sets for a pointer device on a window of its own is reached neither by name
// nor through the root: the watch tries once, leaves it, and goes quiet.
TEST_F(WatchOnServer, ADeviceCursorOfAClientsOwnWindowIsLeftAsItIs) {
    applyRing();
    if (HasFatalFailure()) return;
    xtest::Probe client(display());
    ASSERT_TRUE(client.ok());
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display());
    ASSERT_TRUE(dpy);
    {
        x11::ErrorTrap trap(dpy.get());
        const Cursor own = XcursorLibraryLoadCursor(dpy.get(), "left_ptr");
        for (int pointer : x11::MasterPointers(dpy.get()))
            XIDefineCursor(dpy.get(), pointer, client.window(), own);
        ASSERT_FALSE(trap.failed());
    }
    auto seen = ReadWatched(*watch_, [&] { return client.read(); },
                            [&](const auto&) { return false; }, 300ms);
    EXPECT_EQ(seen, xtest::ThemeImage("left_ptr", "Adwaita", 24));
    EXPECT_EQ(CursorsIntoView(*watch_, display(), 300ms), 0);
}

TEST_F(WatchOnServer, UsesNoCursorsOfAGenerationThatIsNoLongerInPlace) {
    applyRing();
    if (HasFatalFailure()) return;
    // Another generation takes its place unknown to the watch, and frees the ring's cursors.
    ASSERT_EQ(x11::ArrowReplacer(display()).restoreOriginal(), x11::ArrowChange::Made);
    xtest::Probe later(display());
    ASSERT_TRUE(later.ok());
    const auto own = later.read();
    ASSERT_TRUE(own);
    auto seen = ReadWatched(*watch_, [&] { return later.read(); },
                            [&](const auto&) { return false; }, 300ms);
    EXPECT_EQ(seen, own);
    EXPECT_EQ(seen, xtest::ThemeImage("left_ptr", "Adwaita", 24));
}

int Unmoved(Display*) { return 0; }

// As moxel's own handler does for connections other than FLTK's, the process's handler of lost
// connections returns (Xlib's default would end the process): the watch's own takes it from there.
TEST_F(WatchOnServer, EndsWhenItsServerDoes) {
    applyRing();
    if (HasFatalFailure()) return;
    auto* before = XSetIOErrorHandler(Unmoved);
    server_.stop();
    pollfd ready{watch_->fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 5000), 1);
    EXPECT_FALSE(watch_->handle());
    EXPECT_FALSE(watch_->handle()) << "and stays so";
    watch_.reset();
    XSetIOErrorHandler(before);
}

// Told the server its arrows are on, the watch starts on no other that answers at the name it is
// given, as one started at the display's number once the first has ended would: what it would put
// in place there are cursors of the first. Without a server, it starts on whichever answers.
TEST(WatchOfAServer, StartsOnThatServerOnly) {
    xtest::XServer ours, other;
    ASSERT_TRUE(ours.ok()) << ours.error();
    ASSERT_TRUE(other.ok()) << other.error();
    xtest::DisplayPtr dpy = xtest::OpenDisplay(ours.display());
    ASSERT_TRUE(dpy);
    const std::optional<x11::ServerProcess> server = x11::ServerOf(ConnectionNumber(dpy.get()));
    ASSERT_TRUE(server);
    EXPECT_TRUE(x11::ArrowWatch::Start(ours.display(), server)) << "not on its own server";
    EXPECT_FALSE(x11::ArrowWatch::Start(other.display(), server)) << "on another server";
    EXPECT_TRUE(x11::ArrowWatch::Start(other.display())) << "on none, told no server";
}

}  // namespace
