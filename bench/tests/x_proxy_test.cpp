// The counting proxy counts what a client through it sends and waits for: requests, replies, round
// trips, errors and changes of cursors by name, each connection on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "named_cases.h"
#include "x_proxy.h"
#include "xserver.h"

namespace {

using named_cases::PrintTo;
using namespace std::chrono_literals;

// The server hands out extension opcodes as it runs, so the number must be asked of the very
// server the proxy stands before. -1 means no connection or no XFIXES.
int XFixesOpcode(const std::string& display) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
    int major = -1, event = 0, error = 0;
    if (!dpy || !XQueryExtension(dpy.get(), "XFIXES", &major, &event, &error)) return -1;
    return major;
}

// A global, because an Xlib error handler is given no pointer of the caller's to count through.
int errorsSeen = 0;
// Xlib's default handler ends the process on a protocol error; this one counts it and lets the
// test go on. Xlib ignores the value returned.
int CountError(Display*, XErrorEvent*) {
    ++errorsSeen;
    return 0;
}

class ThroughProxy : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        // Built here and not as a plain member, since it needs a server already known to run, and
        // its XFIXES opcode.
        proxy = std::make_unique<bench::CountingProxy>(server.display(),
                                                       XFixesOpcode(server.display()));
        ASSERT_TRUE(proxy->ok()) << proxy->error();
    }
    // The counts of connection `n` (from 1), as the proxy has them now.
    bench::CountingProxy::Counts counts(int n) {
        // A connection the proxy does not have gives default counts instead of reading past the
        // end.
        const auto all = proxy->counts();
        return n >= 1 && n <= static_cast<int>(all.size()) ? all[n - 1]
                                                           : bench::CountingProxy::Counts{};
    }

    // Declared before the proxy, so the proxy is destroyed while its server still exists.
    xtest::XServer server;
    std::unique_ptr<bench::CountingProxy> proxy;
};

TEST_F(ThroughProxy, AClientReachesTheServerAndItsSetupIsARoundTrip) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(proxy->display());
    ASSERT_TRUE(dpy) << "no connection through " << proxy->display();
    // Waits for a reply, which must have come back through the proxy before its counts are read.
    XSync(dpy.get(), False);
    const auto c = counts(1);
    EXPECT_EQ(c.connection, 1);
    // The setup has no request opcode, so it is filed under -1.
    EXPECT_EQ(c.roundTripsBy.at(-1), 1u);
    // What Xlib asks at its start is counted too: every reply it waited for is a round trip.
    EXPECT_GE(c.roundTrips, 2u);
    // The one more allows for the setup's round trip. Replies may outnumber round trips, as
    // several can be waited for at once.
    EXPECT_LE(c.roundTrips, c.replies + 1);
    EXPECT_GE(c.requests, c.replies);
    EXPECT_FALSE(c.closed);
}

// What one exchange does and by how much each count must grow for it. The numbers cover `act`
// alone, not the connection's start or `prepare`.
struct Exchange {
    std::string name;
    std::function<void(Display*)> act;
    std::uint64_t requests, replies, roundTrips, errors = 0, cursorChanges = 0;
    std::function<void(Display*)> prepare = [](Display*) {};  // before the counts are taken
};

// Shared by a case's `prepare` and `act`, which are separate lambdas. Each case that uses it sets
// it anew, as a cursor goes with the connection that made it.
Cursor madeCursor = None;

class CountedExchange : public ThroughProxy, public testing::WithParamInterface<Exchange> {};

TEST_P(CountedExchange, IsCountedAsTheClientMadeIt) {
    const Exchange& e = GetParam();
    xtest::DisplayPtr connection = xtest::OpenDisplay(proxy->display());
    ASSERT_TRUE(connection);
    Display* dpy = connection.get();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Done ahead of the first count: the first use of XFixes on a connection asks the server for
    // the extension and its version, which would otherwise be counted in `act`.
    ASSERT_TRUE(XFixesQueryExtension(dpy, &eventBase, &errorBase) &&
                XFixesQueryVersion(dpy, &major, &minor));
    e.prepare(dpy);
    // Sends what `prepare` left in Xlib's buffer, such as the creation of a cursor, and waits for
    // it. Without this those requests would go out during `act` and be counted there.
    XSync(dpy, False);
    const auto before = counts(1);
    errorsSeen = 0;
    // Installed for `act` only. The handler is global to the process, so the previous one is put
    // back straight after.
    auto* previous = XSetErrorHandler(CountError);
    e.act(dpy);
    XSetErrorHandler(previous);
    // No sync is needed before this, as each `act` ends with a call that waits for a reply.
    // Another sync would add one request, one reply and one round trip.
    const auto after = counts(1);
    EXPECT_EQ(after.requests - before.requests, e.requests);
    EXPECT_EQ(after.replies - before.replies, e.replies);
    EXPECT_EQ(after.roundTrips - before.roundTrips, e.roundTrips);
    EXPECT_EQ(after.errors - before.errors, e.errors);
    // The client must have seen as many errors as the proxy counted, so the proxy passes them on
    // as well as counting them.
    EXPECT_EQ(errorsSeen, static_cast<int>(e.errors));
    EXPECT_EQ(after.cursorChanges - before.cursorChanges, e.cursorChanges);
}

// A request without a reply: it waits in Xlib's buffer until something flushes it. Format 8 makes
// the length a count of bytes.
void ChangeRootProperty(Display* dpy, const std::vector<unsigned char>& data) {
    XChangeProperty(dpy, DefaultRootWindow(dpy), XA_CUT_BUFFER0, XA_STRING, 8, PropModeReplace,
                    data.data(), static_cast<int>(data.size()));
}

// The numbers after each lambda are requests, replies and round trips, then errors and cursor
// changes where not 0. An XSync is itself one request with one reply, so it adds 1, 1, 1 to its
// case.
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
                     // XInternAtoms sends the four requests together and only then reads the
                     // replies: four replies, but a single wait.
                     XInternAtoms(d, const_cast<char**>(names), 4, False, atoms);
                 },
                 4, 4, 1},
        Exchange{"five requests without replies, then a sync",
                 [](Display* d) {
                     // Five requests and the sync's own make 6; only the sync is answered.
                     for (int i = 0; i < 5; ++i) ChangeRootProperty(d, {'x'});
                     XSync(d, False);
                 },
                 6, 1, 1},
        Exchange{"a request of 1 MiB, through BIG-REQUESTS, then a sync",
                 [](Display* d) {
                     // The ordinary 16-bit length, in units of 4 bytes, ends at 65535 × 4 = 262140
                     // bytes, so this one needs the extended length. It must count as one request,
                     // and the sync behind it must still be found at the right place in the
                     // stream.
                     ChangeRootProperty(d, std::vector<unsigned char>(1 << 20, 'x'));
                     XSync(d, False);
                 },
                 2, 1, 1},
        Exchange{"a failing request, then a sync",
                 [](Display* d) {
                     // The server answers this with an error, read while the sync waits. The error
                     // is counted apart: 2 requests but still 1 reply and 1 round trip.
                     XDestroyWindow(d, 0x3FFFFF);  // no window of anyone's
                     XSync(d, False);
                 },
                 2, 1, 1, 1},
        Exchange{"a change of cursors by name, then a sync",
                 [](Display* d) {
                     // The request is what counts, whether or not a cursor has that name.
                     XFixesChangeCursorByName(d, madeCursor, "bench_no_such_name");
                     XSync(d, False);
                 },
                 2, 1, 1, 0, 1, [](Display* d) { madeCursor = XCreateFontCursor(d, 68); }},
        Exchange{"a change of one cursor into another, then a sync",
                 [](Display* d) {
                     // Source and destination are the same cursor, which suffices as only the
                     // request is counted.
                     XFixesChangeCursor(d, madeCursor, madeCursor);
                     XSync(d, False);
                 },
                 2, 1, 1, 0, 1, [](Display* d) { madeCursor = XCreateFontCursor(d, 68); }},
        Exchange{"a cursor's name asked for is no change",
                 [](Display* d) {
                     // Both calls are XFIXES requests too, so the extension's opcode alone must
                     // not count as a change. Setting the name has no reply and asking for it has
                     // one: 2, 1, 1.
                     XFixesSetCursorName(d, madeCursor, "bench_named");
                     Atom atom = None;
                     // The name is allocated by the library and is the caller's to free; the cast
                     // only drops the const that XFree does not take.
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
    // Taken after a sync on both, so that nothing of their start is still on its way when the loop
    // below is counted.
    const auto firstBefore = counts(1), secondBefore = counts(2);
    EXPECT_EQ(secondBefore.connection, 2);
    for (int i = 0; i < 3; ++i) XSync(second.get(), False);
    // Three syncs on the second connection must leave the first one's count where it was.
    EXPECT_EQ(counts(1).roundTrips, firstBefore.roundTrips);
    EXPECT_EQ(counts(2).roundTrips, secondBefore.roundTrips + 3);

    second.reset();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Closing brings no reply to wait for, so the proxy may notice it a little later: it is
    // polled, for 5 seconds at most.
    while (!counts(2).closed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(counts(2).closed);
    EXPECT_FALSE(counts(1).closed);
    // The other one goes on through it.
    XSync(first.get(), False);
    EXPECT_EQ(counts(1).roundTrips, firstBefore.roundTrips + 1);
}

}  // namespace
