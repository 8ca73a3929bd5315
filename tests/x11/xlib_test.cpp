// What every client of ours relies on in Xlib, the tests' own among them: window properties read
// as they were written, X errors caught by the trap of their own connection, and the others told
// once each rather than fatal.

// Before Xlib, whose None macro would clash with gtest's own None.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include "in_child.h"
#include "xerror_report.h"
#include "xerror_trap.h"
#include "xproperty.h"
#include "xserver.h"

namespace {

// Written here with Xlib itself, so that what is read is checked against the bytes the server got.
class OnAWindow : public testing::Test {
protected:
    // Each step needs the one before it, so these are ASSERTs: one that fails returns at once, and
    // gtest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(server_.ok()) << server_.error();
        connection_ = xtest::OpenDisplay(server_.display());
        ASSERT_TRUE(connection_);
        // The window is not mapped: it can hold properties as it is, and mapping it later serves
        // as a request that the server accepts.
        window_ = XCreateSimpleWindow(dpy(), DefaultRootWindow(dpy()), 0, 0, 1, 1, 0, 0, 0);
        property_ = XInternAtom(dpy(), "XTEST_PROPERTY", False);
    }
    Display* dpy() const { return connection_.get(); }

    // Format 32 data goes to Xlib as longs, whatever their width.
    void write32(Atom type, const std::vector<long>& items) {
        // The count is in items, not bytes, and Xlib takes the stride from the format: with 32 it
        // steps through the data by sizeof(long), 8 bytes on most 64-bit Unix systems, and sends
        // the low 32 bits of each.
        XChangeProperty(dpy(), window_, property_, type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()),
                        static_cast<int>(items.size()));
        // The round trip brings out an error of the write here, before the read under test or a
        // trap begins.
        XSync(dpy(), False);
    }
    // Format 16 data is an array of shorts to Xlib, so a vector of shorts can be handed over as it
    // lies.
    void write16(const std::vector<short>& items) {
        XChangeProperty(dpy(), window_, property_, XA_INTEGER, 16, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(items.data()),
                        static_cast<int>(items.size()));
        XSync(dpy(), False);
    }
    void write8(Atom type, const std::string& bytes) {
        XChangeProperty(dpy(), window_, property_, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        XSync(dpy(), False);
    }

    // Declared before connection_ and so destroyed after it: XCloseDisplay still talks to the
    // server, and Xlib's default answer to a lost server is to exit the process.
    xtest::XServer server_;
    xtest::DisplayPtr connection_;
    Window window_ = 0;
    Atom property_ = 0;
};

// ---- ReadProperty and ReadSingle ----

TEST_F(OnAWindow, ThirtyTwoBitItemsAreReadAsTheServerHoldsThemWithoutSignExtension) {
    // Where long has 64 bits, Xlib returns 32-bit items sign-extended: 0xFFFFFFFF would come back
    // as 0xFFFFFFFFFFFFFFFF if it were not cut to 32 bits. 0x7FFFFFFF and 0x80000000 stand on
    // either side of the sign bit.
    write32(XA_CARDINAL, {0, 1, 0x7FFFFFFF, static_cast<long>(0x80000000u),
                          static_cast<long>(0xFFFFFFFFu)});
    std::optional<x11::Property> read = x11::ReadProperty(dpy(), window_, property_, XA_CARDINAL);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type, XA_CARDINAL);
    EXPECT_EQ(read->format, 32);
    EXPECT_EQ(read->items, (std::vector<unsigned long>{0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF}));
    EXPECT_EQ(read->text(), "") << "only format 8 is text";
}

TEST_F(OnAWindow, SixteenAndEightBitItemsAreReadUnsigned) {
    // As 16 bits, -1 is 0xFFFF, and it must come back as 65535 rather than as a widened negative
    // number.
    write16({1, -1, 0x7FFF});
    std::optional<x11::Property> shorts = x11::ReadProperty(dpy(), window_, property_);
    ASSERT_TRUE(shorts);
    EXPECT_EQ(shorts->format, 16);
    EXPECT_EQ(shorts->items, (std::vector<unsigned long>{1, 0xFFFF, 0x7FFF}));

    // The length is given because the string holds a NUL, at which the constructor without one
    // would stop after "a". The space ends the hex escape and is itself one of the five bytes.
    const std::string bytes("a\0\xFF z", 5);
    write8(XA_STRING, bytes);
    std::optional<x11::Property> text = x11::ReadProperty(dpy(), window_, property_, XA_STRING);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->format, 8);
    EXPECT_EQ(text->items, (std::vector<unsigned long>{'a', 0, 0xFF, ' ', 'z'}));
    EXPECT_EQ(text->text(), bytes);
}

TEST_F(OnAWindow, AnyTypeIsTakenAndAnotherTypeOrAMissingPropertyIsNothing) {
    const Atom own = XInternAtom(dpy(), "XTEST_TYPE", False);
    write32(own, {7});
    // No type is given here, so the property is found whatever its type, and the type it has is
    // told in the result.
    std::optional<x11::Property> any = x11::ReadProperty(dpy(), window_, property_);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->type, own);
    EXPECT_EQ(any->items, std::vector<unsigned long>{7});
    // The property exists, but a read that names another type must give nothing, not the items
    // under the wrong type.
    EXPECT_FALSE(x11::ReadProperty(dpy(), window_, property_, XA_CARDINAL));
    EXPECT_FALSE(x11::ReadSingle(dpy(), window_, property_, XA_CARDINAL));

    // Asking for a property that a living window lacks is no X error, so these reads need no trap.
    XDeleteProperty(dpy(), window_, property_);
    EXPECT_FALSE(x11::ReadProperty(dpy(), window_, property_));
    EXPECT_FALSE(x11::ReadSingle(dpy(), window_, property_, own));
}

TEST_F(OnAWindow, NoMoreThanTheItemsAskedForAreRead) {
    write32(XA_ATOM, {1, 2, 3, 4, 5});
    std::optional<x11::Property> first = x11::ReadProperty(dpy(), window_, property_, XA_ATOM, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->items, (std::vector<unsigned long>{1, 2}));
}

TEST_F(OnAWindow, ASingleItemIsOneThirtyTwoBitItemAndNothingElse) {
    write32(XA_WINDOW, {0x1234567});
    EXPECT_EQ(x11::ReadSingle(dpy(), window_, property_, XA_WINDOW), 0x1234567u);

    write32(XA_WINDOW, {0x1234567, 0x89ABCD});
    EXPECT_EQ(x11::ReadSingle(dpy(), window_, property_, XA_WINDOW), std::nullopt)
        << "two items are not one";
    // The property exists with no items, which is a different case from the deleted property
    // above; neither is a single item.
    write32(XA_WINDOW, {});
    EXPECT_EQ(x11::ReadSingle(dpy(), window_, property_, XA_WINDOW), std::nullopt);
    // The type is the one asked for and the count is one, so only the format, 8 instead of 32, can
    // make this nothing.
    write8(XA_WINDOW, "\x01");
    EXPECT_EQ(x11::ReadSingle(dpy(), window_, property_, XA_WINDOW), std::nullopt)
        << "one byte is no 32-bit item";
}

TEST_F(OnAWindow, AWindowThatIsGoneGivesNothingAndAnErrorForTheTrap) {
    write32(XA_CARDINAL, {1});
    XDestroyWindow(dpy(), window_);
    // The window has to be gone before the trap starts, so that what the trap sees comes from the
    // reads alone.
    XSync(dpy(), False);
    // Without a trap the BadWindow would go to Xlib's default handler, which prints it and exits
    // the process.
    x11::ErrorTrap trap(dpy());
    EXPECT_FALSE(x11::ReadProperty(dpy(), window_, property_));
    EXPECT_FALSE(x11::ReadSingle(dpy(), window_, property_, XA_CARDINAL));
    EXPECT_TRUE(trap.failed());
}

// ---- ErrorTrap ----

int g_beforeErrors = 0;
// The comma drops the new count and returns 0; Xlib ignores what an error handler returns. The
// count is a global because a handler is a plain function that gets no data of the test's.
int CountBefore(Display*, XErrorEvent*) { return ++g_beforeErrors, 0; }

// A request the server refuses with BadWindow.
void Refused(Display* dpy) { XMapWindow(dpy, 0x1FFFFF); }

// Installs CountBefore ahead of any trap, so g_beforeErrors counts exactly the errors that a trap
// let through or that came while none stood.
class Trapped : public OnAWindow {
protected:
    // The count is reset for each test since it outlives the fixture. An ASSERT that fails in
    // OnAWindow::SetUp leaves only that function; the handler is set all the same, which needs no
    // connection, and TearDown takes it off again.
    void SetUp() override {
        OnAWindow::SetUp();
        g_beforeErrors = 0;
        before_ = XSetErrorHandler(CountBefore);
    }
    // The handler belongs to the process, so leaving CountBefore in place would reach into the
    // tests run after this one.
    void TearDown() override { XSetErrorHandler(before_); }

    XErrorHandler before_ = nullptr;
};

TEST_F(Trapped, CatchesItsConnectionsErrorsAndPutsTheHandlerBeforeBack) {
    {
        x11::ErrorTrap trap(dpy());
        XMapWindow(dpy(), window_);
        // A request that succeeds must not count as a failure.
        EXPECT_FALSE(trap.failed());
        Refused(dpy());
        // Refused only queues its request and nothing here syncs, so failed() itself has to wait
        // for the server's answer.
        EXPECT_TRUE(trap.failed());
        EXPECT_TRUE(trap.failed()) << "an error stays seen";
    }
    EXPECT_EQ(g_beforeErrors, 0);
    // XSetErrorHandler returns the handler it replaces, which makes this both the check that
    // CountBefore was put back and a call that changes nothing.
    EXPECT_EQ(XSetErrorHandler(CountBefore), &CountBefore);
    Refused(dpy());
    XSync(dpy(), False);
    EXPECT_EQ(g_beforeErrors, 1) << "after the trap, errors are the handler's before it";
}

TEST_F(Trapped, CatchesWhatWasAskedUnderItEvenWhenItEndsBeforeTheReply) {
    {
        x11::ErrorTrap trap(dpy());
        // The request may still lie in Xlib's output buffer when the trap ends, so its error can
        // arrive as late as the XSync below; even then it must not reach CountBefore.
        Refused(dpy());
    }
    XSync(dpy(), False);
    EXPECT_EQ(g_beforeErrors, 0);
}

TEST_F(Trapped, LeavesErrorsOfEarlierRequestsToTheirOwner) {
    // Sent before the trap exists and not synced, so its error is still on its way when the trap
    // starts. It belongs to CountBefore, which must have counted it by the time failed() returns.
    Refused(dpy());
    x11::ErrorTrap trap(dpy());
    EXPECT_FALSE(trap.failed());
    EXPECT_EQ(g_beforeErrors, 1);
}

TEST_F(Trapped, HandsOtherConnectionsErrorsToTheHandlerBefore) {
    xtest::DisplayPtr other = xtest::OpenDisplay(server_.display());
    ASSERT_TRUE(other);
    x11::ErrorTrap trap(dpy());
    Refused(other.get());
    // Xlib calls one handler for all connections, so this sync delivers the other connection's
    // error while the trap stands. The trap has to go by the error's Display and pass it on.
    XSync(other.get(), False);
    EXPECT_EQ(g_beforeErrors, 1);
    EXPECT_FALSE(trap.failed());
}

TEST_F(Trapped, NestedTheInnerTrapTakesItsErrorsAndTheOuterGoesOn) {
    x11::ErrorTrap outer(dpy());
    {
        x11::ErrorTrap inner(dpy());
        Refused(dpy());
        EXPECT_TRUE(inner.failed());
    }
    // The inner trap has ended: its error must not show in the outer one, and the outer must be in
    // force again for the next request.
    EXPECT_FALSE(outer.failed());
    Refused(dpy());
    EXPECT_TRUE(outer.failed());
    EXPECT_EQ(g_beforeErrors, 0);
}

// ---- ReportXErrors ----

// In a child, since the handler is the process's: what it wrote to stderr, each error having
// been met twice, and whether the program went on after them.
TEST_F(OnAWindow, EachKindOfErrorIsToldOnceAndTheProgramGoesOn) {
    // The id is kept because the child sends requests to it after the window is gone, each of
    // which the server answers with BadWindow.
    const Window gone = window_;
    XDestroyWindow(dpy(), gone);
    XSync(dpy(), False);
    EXPECT_EQ(xtest::InChild([&] {
                  std::FILE* told = std::tmpfile();
                  // Both descriptors then share one open file and its position, so what is written
                  // to stderr can be read back through told.
                  if (told == nullptr || ::dup2(::fileno(told), STDERR_FILENO) < 0)
                      return std::string("no stderr to read");
                  x11::ReportXErrors("xtest");
                  // The child needs a connection of its own: two processes using dpy() would mix
                  // their requests and replies on one socket.
                  xtest::DisplayPtr own = xtest::OpenDisplay(server_.display());
                  if (!own) return std::string("no display");
                  for (int i = 0; i < 2; ++i) {
                      XEvent event{};
                      // Xlib packs an event according to its type; with the type left at zero it
                      // would send nothing, and there would be no error to report.
                      event.xclient.type = ClientMessage;
                      event.xclient.format = 32;
                      XSendEvent(own.get(), gone, False, NoEventMask, &event);
                      // This call waits for a reply, so the BadWindow of the XSendEvent before it
                      // arrives first, which fixes the order of the two expected lines.
                      XFree(XGetAtomName(own.get(), static_cast<Atom>(0x7FFFFFF)));
                      XSync(own.get(), False);
                  }
                  {
                      x11::ErrorTrap trap(own.get());  // a trap still takes its own
                      // BadWindow from X_MapWindow would be a new pair of error and request, so
                      // its absence from the expected text shows that the trap kept it from the
                      // reporting handler.
                      XMapWindow(own.get(), gone);
                      if (!trap.failed()) return std::string("the trap saw nothing");
                  }
                  std::fflush(stderr);
                  std::rewind(told);
                  std::string text;
                  // c is an int so that EOF stays distinct from the byte 0xFF.
                  for (int c; (c = std::fgetc(told)) != EOF;) text += static_cast<char>(c);
                  return text;
              }),
              "xtest: X error BadWindow (request X_SendEvent) ignored\n"
              "xtest: X error BadAtom (request X_GetAtomName) ignored\n");
}

}  // namespace
