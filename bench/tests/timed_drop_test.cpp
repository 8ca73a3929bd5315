// A timed drop ends at the probe's notification of the dropped arrow, and fails where the arrow
// changes before XdndDrop or the target refuses. The target is a stand-in for moxel, in a child
// process: an XdndAware window that puts the sample in place of left_ptr, by name.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <sys/wait.h>
#include <unistd.h>

#include "probe.h"
#include "drag_source.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "timed_drop.h"
#include "xdnd_source.h"
#include "xserver.h"

namespace {

using named_cases::PrintTo;
using namespace std::chrono_literals;

enum class Change {
    AfterTheData,      // asks for the data at XdndDrop, changes the arrow once it has it
    PrefetchedAtDrop,  // asks for the data at XdndPosition, changes the arrow at XdndDrop
    AtPosition,        // changes the arrow at XdndPosition, before any drop
    Never,             // refuses the drop
};

// The art as a cursor of the stand-in's, named left_ptr, so that a change by name finds it.
Cursor ArtCursor(Display* dpy, const cursorart::Art& art) {
    XcursorImage* image = XcursorImageCreate(art.width(), art.height());
    image->xhot = static_cast<XcursorDim>(art.hotX);
    image->yhot = static_cast<XcursorDim>(art.hotY);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) {
            const char c = art.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            image->pixels[y * art.width() + x] = c == '.'   ? 0u
                                                 : c == 'O' ? 0xFFFFFFFFu
                                                            : 0xFF000000u;
        }
    const Cursor cursor = XcursorImageLoadCursor(dpy, image);
    XcursorImageDestroy(image);
    return cursor;
}

void Send(Display* dpy, Window to, const char* type, long l0, long l1, long l4 = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom(dpy, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[4] = l4;
    XSendEvent(dpy, to, False, NoEventMask, &event);
    XFlush(dpy);
}

// The cursors put in place break when their client's connection closes: it stays until the test
// kills it.
[[noreturn]] void KeepTheArrow() {
    for (;;) ::pause();
}

// The stand-in: writes its window's id to `ready`, serves one drop as `change` says, then waits.
[[noreturn]] void StandIn(const std::string& display, Change change, int ready) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (dpy == nullptr) ::_exit(2);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    XFixesQueryExtension(dpy, &eventBase, &errorBase);
    XFixesQueryVersion(dpy, &major, &minor);
    const Cursor cursor = ArtCursor(dpy, xtest::SampleArt("crosshair"));
    const Window window =
        XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 100, 100, 50, 50, 0, 0, 0);
    const Atom aware = XInternAtom(dpy, "XdndAware", False), version = 5;
    XChangeProperty(dpy, window, aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XMapWindow(dpy, window);
    XSync(dpy, False);
    const unsigned long id = window;
    if (::write(ready, &id, sizeof id) != sizeof id) ::_exit(2);
    const Atom position = XInternAtom(dpy, "XdndPosition", False),
               drop = XInternAtom(dpy, "XdndDrop", False),
               selection = XInternAtom(dpy, "XdndSelection", False),
               uriList = XInternAtom(dpy, "text/uri-list", False),
               copy = XInternAtom(dpy, "XdndActionCopy", False),
               property = XInternAtom(dpy, "BENCH_DROPPED", False);
    const auto putInPlace = [&] {
        XFixesChangeCursorByName(dpy, cursor, "left_ptr");
        XFlush(dpy);
    };
    Window source = None;
    bool haveData = false, dropped = false;
    for (;;) {
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == SelectionNotify) {
            haveData = true;
            if (!dropped) continue;
            putInPlace();
            Send(dpy, source, "XdndFinished", static_cast<long>(window), 1,
                 static_cast<long>(copy));
            KeepTheArrow();
        }
        if (event.type != ClientMessage) continue;
        const long* data = event.xclient.data.l;
        if (event.xclient.message_type == position) {
            source = static_cast<Window>(data[0]);
            const bool accept = change != Change::Never;
            Send(dpy, source, "XdndStatus", static_cast<long>(window), accept ? 1 : 0,
                 accept ? static_cast<long>(copy) : 0);
            if (change == Change::PrefetchedAtDrop)
                XConvertSelection(dpy, selection, uriList, property, window,
                                  static_cast<Time>(data[3]));
            if (change == Change::AtPosition) putInPlace();
            XFlush(dpy);
        } else if (event.xclient.message_type == drop) {
            dropped = true;
            if (haveData) {
                putInPlace();
                Send(dpy, source, "XdndFinished", static_cast<long>(window), 1,
                     static_cast<long>(copy));
                KeepTheArrow();
            }
            XConvertSelection(dpy, selection, uriList, property, window,
                              static_cast<Time>(data[2]));
            XFlush(dpy);
        }
    }
}

struct DropCase {
    std::string name;
    Change change;
    std::chrono::milliseconds hover;
    std::string fails;  // what the failure says; empty when the drop is timed
};

class TimedDrop : public testing::TestWithParam<DropCase> {
protected:
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    // The stand-in's window, once it is there.
    Window startStandIn(Change change) {
        int fds[2];
        if (::pipe(fds) != 0) return None;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(fds[0]);
            StandIn(server.display(), change, fds[1]);
        }
        ::close(fds[1]);
        unsigned long id = 0;
        const bool read = child_ > 0 && ::read(fds[0], &id, sizeof id) == sizeof id;
        ::close(fds[0]);
        return read ? id : None;
    }

    xtest::XServer server;
    pid_t child_ = -1;
};

TEST_P(TimedDrop, EndsAtTheNotificationOfTheArrowOrFailsSayingWhy) {
    const DropCase& c = GetParam();
    ASSERT_TRUE(server.ok()) << server.error();
    xtest::Probe probe(server.display());
    ASSERT_TRUE(probe.ok() && probe.watchChanges()) << probe.error();
    const Window target = startStandIn(c.change);
    ASSERT_NE(target, None);
    bench::DragSource source(server.display(), target);
    ASSERT_TRUE(source.ok()) << source.error();

    const std::string list = bench::UriList(
        {xtest::FileUri("/nowhere/first.cur"), xtest::FileUri(xtest::SamplePath("crosshair.cur"))});
    std::string why;
    const auto began = std::chrono::steady_clock::now();
    const auto times =
        bench::TimeDrop(source, probe, list, xtest::SampleArt("crosshair"), c.hover, why);
    const double bound =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (!c.fails.empty()) {
        EXPECT_FALSE(times);
        EXPECT_NE(why.find(c.fails), std::string::npos) << why;
        return;
    }
    ASSERT_TRUE(times) << why;
    // The arrow came after the drop, within the drop, and the hover lies between XdndEnter and
    // XdndDrop.
    EXPECT_GT(times->dropMs, 0);
    EXPECT_GE(times->enterMs, times->dropMs + static_cast<double>(c.hover.count()));
    EXPECT_LT(times->enterMs, bound);
    EXPECT_EQ(times->dataBeforeDrop, c.change == Change::PrefetchedAtDrop);
    EXPECT_EQ(source.dataRequests(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimedDrop,
    testing::Values(
        DropCase{"the data asked for at the drop", Change::AfterTheData, 0ms, ""},
        DropCase{"the data asked for at the drop, after a hover", Change::AfterTheData, 50ms, ""},
        DropCase{"the data asked for during the hover", Change::PrefetchedAtDrop, 50ms, ""},
        DropCase{"the arrow changed before the drop", Change::AtPosition, 20ms, "before XdndDrop"},
        DropCase{"a refused drop", Change::Never, 0ms, "refused the drop"}),
    named_cases::ByName{});

}  // namespace
