// The counting proxy counts what a client through it sends and waits for: requests, replies, round
// trips, errors and changes of cursors by name, each connection on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "named_cases.h"
#include "x_proxy.h"
#include "xserver.h"

namespace {

using named_cases::PrintTo;
using namespace std::chrono_literals;

// Asked of the server itself, since it hands out extension opcodes as it runs and the proxy is not
// made yet: SetUp passes the result to its constructor. Gives -1 without a connection or without
// the extension.
int XFixesOpcode(const std::string& display) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
    int major = -1, event = 0, error = 0;
    if (!dpy || !XQueryExtension(dpy.get(), "XFIXES", &major, &event, &error)) return -1;
    return major;
}

// A global because Xlib's error handler takes no pointer of the caller's. Installing CountError
// also keeps Xlib's default handler from ending the process at the first error.
int errorsSeen = 0;
int CountError(Display*, XErrorEvent*) {
    ++errorsSeen;
    return 0;
}

// The port a client's connection through the proxy comes from.
int PortOf(Display* dpy) {
    // The client's own end of the socket is the far end for the proxy, so this port is the one
    // compared with clientPort. It is stored in network byte order, hence ntohs.
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(ConnectionNumber(dpy), reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return -1;
    return ntohs(local.sin_port);
}

class ThroughProxy : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        proxy = std::make_unique<bench::CountingProxy>(server.display(),
                                                       XFixesOpcode(server.display()));
        ASSERT_TRUE(proxy->ok()) << proxy->error();
    }
    // The counts of the connection of `dpy`, as the proxy has them now: told by its port, as
    // another program may reach the proxy's display too (one whose display it was before).
    bench::CountingProxy::Counts counts(Display* dpy) {
        for (const auto& c : proxy->counts())
            if (c.clientPort == PortOf(dpy)) return c;
        return {};
    }

    // Declared before the proxy, so destroyed after it: the server outlives the proxy that
    // connects to it.
    xtest::XServer server;
    std::unique_ptr<bench::CountingProxy> proxy;
};

TEST_F(ThroughProxy, AClientReachesTheServerAndItsSetupIsARoundTrip) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(proxy->display());
    ASSERT_TRUE(dpy) << "no connection through " << proxy->display();
    XSync(dpy.get(), False);
    const auto c = counts(dpy.get());
    EXPECT_GE(c.connection, 1);
    // Key -1 stands for the connection's setup, which is no request; at() throws if it was never
    // counted.
    EXPECT_EQ(c.roundTripsBy.at(-1), 1u);
    // What Xlib asks at its start is counted too: every reply it waited for is a round trip.
    EXPECT_GE(c.roundTrips, 2u);
    // The one more is the setup: a wait that is not for a request's reply. Replies that arrive
    // together make the round trips fewer still.
    EXPECT_LE(c.roundTrips, c.replies + 1);
    EXPECT_GE(c.requests, c.replies);
    EXPECT_FALSE(c.closed);
}

// The figures are differences between the counts before and after `act`, so `act` has to end by
// waiting for a reply; otherwise requests could still sit in Xlib's buffer when the counts are
// read.
struct Exchange {
    std::string name;
    std::function<void(Display*)> act;
    std::uint64_t requests, replies, roundTrips, errors = 0, cursorChanges = 0;
    std::function<void(Display*)> prepare = [](Display*) {};  // before the counts are taken
};

// Set by a case's `prepare` and used by its `act`, so that the requests creating the cursor stay
// out of the difference. The id belongs to that case's connection.
Cursor madeCursor = None;

// WithParamInterface rather than TestWithParam, which would bring in testing::Test a second time
// beside the fixture's.
class CountedExchange : public ThroughProxy, public testing::WithParamInterface<Exchange> {};

TEST_P(CountedExchange, IsCountedAsTheClientMadeIt) {
    const Exchange& e = GetParam();
    xtest::DisplayPtr connection = xtest::OpenDisplay(proxy->display());
    ASSERT_TRUE(connection);
    Display* dpy = connection.get();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Done before the first count, so that finding the extension and agreeing on its version are
    // not charged to the exchange.
    ASSERT_TRUE(XFixesQueryExtension(dpy, &eventBase, &errorBase) &&
                XFixesQueryVersion(dpy, &major, &minor));
    e.prepare(dpy);
    // Sends what `prepare` left buffered and waits for the server, so that all of it falls into
    // `before`.
    XSync(dpy, False);
    const auto before = counts(dpy);
    errorsSeen = 0;
    auto* previous = XSetErrorHandler(CountError);
    e.act(dpy);
    XSetErrorHandler(previous);
    const auto after = counts(dpy);
    EXPECT_EQ(after.requests - before.requests, e.requests);
    EXPECT_EQ(after.replies - before.replies, e.replies);
    EXPECT_EQ(after.roundTrips - before.roundTrips, e.roundTrips);
    EXPECT_EQ(after.errors - before.errors, e.errors);
    // The client must see the errors too: the proxy has to pass them on as well as count them.
    EXPECT_EQ(errorsSeen, static_cast<int>(e.errors));
    EXPECT_EQ(after.cursorChanges - before.cursorChanges, e.cursorChanges);
}

void ChangeRootProperty(Display* dpy, const std::vector<unsigned char>& data) {
    XChangeProperty(dpy, DefaultRootWindow(dpy), XA_CUT_BUFFER0, XA_STRING, 8, PropModeReplace,
                    data.data(), static_cast<int>(data.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountedExchange,
    testing::Values(
        Exchange{"a sync", [](Display* d) { XSync(d, False); }, 1, 1, 1},
        Exchange{"an atom, then nothing",
                 [](Display* d) { XInternAtom(d, "BENCH_PROXY_ATOM", False); }, 1, 1, 1},
        Exchange{"four atoms asked at once wait once",
                 [](Display* d) {
                     const char* names[] = {"BENCH_A", "BENCH_B", "BENCH_C", "BENCH_D"};
                     Atom atoms[4];
                     // Xlib writes the four InternAtom requests before it reads the first reply:
                     // four requests and four replies, but a single wait.
                     XInternAtoms(d, const_cast<char**>(names), 4, False, atoms);
                 },
                 4, 4, 1},
        Exchange{"five requests without replies, then a sync",
                 [](Display* d) {
                     // ChangeProperty has no reply, so the five only add requests; XSync adds one
                     // with a reply: 5 + 1 = 6 requests, 1 reply, 1 round trip.
                     for (int i = 0; i < 5; ++i) ChangeRootProperty(d, {'x'});
                     XSync(d, False);
                 },
                 6, 1, 1},
        Exchange{"a request of 1 MiB, through BIG-REQUESTS, then a sync",
                 [](Display* d) {
                     // An ordinary request's 16-bit length counts 4-byte units, at most 262140
                     // bytes, so 1 MiB needs the extended length. A proxy misreading it would lose
                     // the start of the next request, and the sync's count with it.
                     ChangeRootProperty(d, std::vector<unsigned char>(1 << 20, 'x'));
                     XSync(d, False);
                 },
                 2, 1, 1},
        Exchange{"a failing request, then a sync",
                 [](Display* d) {
                     // The server answers with an error, which counts as neither a reply nor a
                     // round trip; the one of each is the sync's.
                     XDestroyWindow(d, 0x3FFFFF);  // no window of anyone's
                     XSync(d, False);
                 },
                 2, 1, 1, 1},
        Exchange{"a change of cursors by name, then a sync",
                 [](Display* d) {
                     // No cursor has this name, so nothing on the server changes, yet one change
                     // is expected: the request is counted, not its effect.
                     XFixesChangeCursorByName(d, madeCursor, "bench_no_such_name");
                     XSync(d, False);
                 },
                 2, 1, 1, 0, 1, [](Display* d) { madeCursor = XCreateFontCursor(d, 68); }},
        Exchange{"a change of one cursor into another, then a sync",
                 [](Display* d) {
                     XFixesChangeCursor(d, madeCursor, madeCursor);
                     XSync(d, False);
                 },
                 2, 1, 1, 0, 1, [](Display* d) { madeCursor = XCreateFontCursor(d, 68); }},
        Exchange{"a cursor's name asked for is no change",
                 [](Display* d) {
                     // Also XFIXES requests about a cursor, but neither may count as a change.
                     // Getting the name waits for its reply, so no sync is needed.
                     XFixesSetCursorName(d, madeCursor, "bench_named");
                     Atom atom = None;
                     XFree(const_cast<char*>(XFixesGetCursorName(d, madeCursor, &atom)));
                 },
                 2, 1, 1, 0, 0, [](Display* d) { madeCursor = XCreateFontCursor(d, 68); }}),
    named_cases::ByName{});

TEST_F(ThroughProxy, EachConnectionIsCountedOnItsOwnAndItsCloseIsSeen) {
    xtest::DisplayPtr first = xtest::OpenDisplay(proxy->display());
    xtest::DisplayPtr second = xtest::OpenDisplay(proxy->display());
    ASSERT_TRUE(first && second);
    XSync(first.get(), False);
    XSync(second.get(), False);
    const auto firstBefore = counts(first.get()), secondBefore = counts(second.get());
    EXPECT_GT(secondBefore.connection, firstBefore.connection);
    for (int i = 0; i < 3; ++i) XSync(second.get(), False);
    EXPECT_EQ(counts(first.get()).roundTrips, firstBefore.roundTrips);
    EXPECT_EQ(counts(second.get()).roundTrips, secondBefore.roundTrips + 3);

    const int secondNumber = secondBefore.connection;
    // Looked up by connection number, as the port cannot be asked of a closed display. Numbers
    // start at 1, so connection 2 is at index 1, and closed connections must keep their place.
    auto secondNow = [&] { return proxy->counts().at(static_cast<std::size_t>(secondNumber - 1)); };
    second.reset();
    // The proxy learns of the close in its own time, so it is polled for; the deadline turns a
    // missed close into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!secondNow().closed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(secondNow().closed) << "its close was not seen within 10 s";
    EXPECT_FALSE(counts(first.get()).closed);
    // The other one goes on through it.
    XSync(first.get(), False);
    EXPECT_EQ(counts(first.get()).roundTrips, firstBefore.roundTrips + 1);
}

// Reached as clients reach a local server: at its abstract socket, whether or not its socket's
// file is there (a server ending at the same number as it started may have removed it).
TEST_F(ThroughProxy, TheServerIsReachedWithoutItsSocketFile) {
    // substr(1) drops the colon: display ":7" gives "/tmp/.X11-unix/X7". The unlink must succeed,
    // or the test would not show that the file is dispensable.
    const std::string file = "/tmp/.X11-unix/X" + server.display().substr(1);
    ASSERT_EQ(::unlink(file.c_str()), 0) << file;
    xtest::DisplayPtr dpy = xtest::OpenDisplay(proxy->display());
    ASSERT_TRUE(dpy) << "no connection through " << proxy->display();
    XSync(dpy.get(), False);
    EXPECT_GE(counts(dpy.get()).roundTrips, 2u);
}

}  // namespace
