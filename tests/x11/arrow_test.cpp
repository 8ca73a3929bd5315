// The arrow on a private X server: the theme's arrow reduced to shape data, a shape put in place of
// every client's arrow by name, the theme's own put back, and one retained generation at most.

// Before Xlib, whose None macro would clash with gtest's own None.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

#include "arrow_replace.h"
#include "arrow_shape.h"
#include "named_cases.h"
#include "cursorart.h"
#include "moxel_session.h"
#include "probe.h"
#include "xerror_trap.h"
#include "xhandles.h"
#include "xdotool.h"
#include "xproperty.h"
#include "xserver.h"

namespace {

using named_cases::PrintTo;

using namespace std::chrono_literals;
using cursorart::Art;

constexpr auto kBound = 5s;

// Where the shape data keeps what these tests look at (cursorart::ToShape's layout).
constexpr std::size_t CS_WIDTHBYTES = 8, CS_PLANES = 10, CS_BITSPIXEL = 11, CS_HEADERSIZE = 12,
                      CS_XORMASK = 140, CS_SHAPESIZE = 268;

// Rows at the top left of an otherwise transparent 32 x 32 arrow.
Art Arrow(std::initializer_list<const char*> rows, int hotX, int hotY) {
    Art art;
    art.rows.assign(32, std::string(32, '.'));
    int y = 0;
    for (const char* row : rows) {
        art.rows[y].replace(0, std::string(row).size(), row);
        ++y;
    }
    art.hotX = hotX;
    art.hotY = hotY;
    return art;
}

// Black, white, transparent and inverted, hot spot inside the box.
Art Box() {
    return Arrow({"OOOOOOOOOO", "O########O", "O#~~~~~~#O", "O#~....~#O", "O#~....~#O",
                  "O#~~~~~~#O", "O########O", "OOOOOOOOOO"},
                 4, 4);
}

// A diagonal cross over the whole arrow, hot spot in the far corner.
Art Cross() {
    Art art = Arrow({}, 31, 31);
    for (int i = 0; i < 32; ++i) {
        art.rows[i][i] = '#';
        art.rows[i][31 - i] = '~';
    }
    return art;
}

// What a client reads of the shape: X cannot invert, so inverted pixels are black.
Art Seen(Art art) {
    for (std::string& row : art.rows)
        for (char& c : row)
            if (c == '~') c = '#';
    return art;
}

bool Shows(const xtest::CursorImage& image, const Art& art) {
    const auto seen = xtest::ToArt(image);
    return seen && *seen == Seen(art);
}

std::string Show(const std::optional<xtest::CursorImage>& image) { return xtest::Describe(image); }

std::vector<std::uint8_t> Shape(const Art& art) { return cursorart::ToShape(art); }

int RetainedCount(Display* dpy) { return xtest::RetainedGenerations(dpy); }

// In place of Xlib's exit once a connection is lost: calls on it do nothing from then on.
void GoOn(Display*, void*) {}

bool WindowExists(Display* dpy, Window window) {
    x11::ErrorTrap trap(dpy);
    XWindowAttributes attributes;
    return XGetWindowAttributes(dpy, window, &attributes) != 0 && !trap.failed();
}

// Until the window has gone: a generation still connected when the next takes its place is
// freed by a second kill, sent once the change is made without waiting for the server, which
// may do this connection's requests first.
bool Goes(Display* dpy, Window window) {
    return xtest::Eventually([&] { return !WindowExists(dpy, window); }, kBound);
}

// One generation retained, once any such kill is done.
int RetainedOnceSettled(Display* dpy) { return xtest::WaitForOneRetainedGeneration(dpy, kBound); }

class ArrowOnServer : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("XCURSOR_THEME", "Adwaita", 1);
        ::setenv("XCURSOR_SIZE", "24", 1);
        server_ = std::make_unique<xtest::XServer>();
        ASSERT_TRUE(server_->ok()) << server_->error();
        dpy_ = xtest::OpenDisplay(display());
        ASSERT_TRUE(dpy_);
    }
    const std::string& display() const { return server_->display(); }
    Display* dpy() const { return dpy_.get(); }

    std::unique_ptr<xtest::XServer> server_;
    xtest::DisplayPtr dpy_;
};

// ---- A shape put in place, and the theme's put back ----

struct ClientCase {
    const char* name;
    const char* cursorName;
    bool fontCursor;
};


class EveryClient : public ArrowOnServer, public testing::WithParamInterface<ClientCase> {};

TEST_P(EveryClient, SeesTheAppliedShapeThenExactlyItsOwnArrowAgain) {
    xtest::Probe probe(display(), GetParam().cursorName, GetParam().fontCursor);
    ASSERT_TRUE(probe.ok()) << probe.error();
    const std::optional<xtest::CursorImage> before = probe.read();
    ASSERT_TRUE(before);

    x11::ArrowReplacer replacer(display());
    for (const Art& art : {Box(), Cross()}) {
        ASSERT_EQ(replacer.apply(Shape(art)), x11::ArrowChange::Made);
        auto seen = probe.readUntil([&](const auto& image) { return Shows(image, art); }, kBound);
        ASSERT_TRUE(seen && Shows(*seen, art)) << Show(seen);
        EXPECT_EQ(seen->width, 32);
        EXPECT_EQ(seen->xhot, art.hotX);
        EXPECT_EQ(seen->yhot, art.hotY);
    }

    ASSERT_EQ(replacer.restoreOriginal(), x11::ArrowChange::Made);
    auto after = probe.readUntil([&](const auto& image) { return image == *before; }, kBound);
    EXPECT_TRUE(after == before) << "now " << Show(after) << "before " << Show(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryClient,
                         testing::Values(ClientCase{"leftPtr", "left_ptr", false},
                                         ClientCase{"default", "default", false},
                                         ClientCase{"topLeftArrow", "top_left_arrow", false},
                                         ClientCase{"arrow", "arrow", false},
                                         ClientCase{"fontCursor", "", true}),
                         named_cases::ByName());

TEST_F(ArrowOnServer, ClientsOfEveryNameChangeTogether) {
    std::vector<std::unique_ptr<xtest::Probe>> probes;
    int x = 0;
    for (const char* name : {"left_ptr", "default", "arrow"}) {
        probes.push_back(std::make_unique<xtest::Probe>(display(), name, false, x, 0));
        ASSERT_TRUE(probes.back()->ok()) << probes.back()->error();
        x += 200;
    }
    ASSERT_EQ(x11::ArrowReplacer(display()).apply(Shape(Box())), x11::ArrowChange::Made);
    for (auto& probe : probes) {
        auto seen = probe->readUntil([](const auto& image) { return Shows(image, Box()); }, kBound);
        EXPECT_TRUE(seen && Shows(*seen, Box())) << Show(seen);
    }
}

TEST_F(ArrowOnServer, ANewGenerationReplacesTheRetainedOneAndKillsIt) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    EXPECT_EQ(x11::RetainedGeneration(dpy()), None);
    Window first = None;
    {
        x11::ArrowReplacer replacer(display());
        ASSERT_EQ(replacer.apply(Shape(Box())), x11::ArrowChange::Made);
        first = x11::RetainedGeneration(dpy());
        ASSERT_NE(first, None);
        EXPECT_EQ(RetainedCount(dpy()), 1);

        // Every change of one replacer is on its one connection: one generation, whose cursors
        // before are freed, and nothing refers to them: the probe reads on, pointer moved or not.
        ASSERT_EQ(replacer.apply(Shape(Cross())), x11::ArrowChange::Made);
        EXPECT_EQ(x11::RetainedGeneration(dpy()), first);
        EXPECT_EQ(RetainedCount(dpy()), 1);
        for (int i = 0; i < 3; ++i) {
            auto seen =
                probe.readUntil([](const auto& image) { return Shows(image, Cross()); }, kBound);
            EXPECT_TRUE(seen && Shows(*seen, Cross())) << Show(seen);
        }
    }
    EXPECT_TRUE(WindowExists(dpy(), first)) << "retained beyond its connection's close";
    EXPECT_EQ(RetainedCount(dpy()), 1);

    // Its connection closed, but the server may not have seen it yet: then it is still connected.
    x11::ArrowReplacer next(display());
    ASSERT_EQ(next.restoreOriginal(), x11::ArrowChange::Made);
    const Window second = x11::RetainedGeneration(dpy());
    EXPECT_NE(second, first);
    EXPECT_TRUE(Goes(dpy(), first)) << "the first generation's client was not killed";
    EXPECT_EQ(RetainedOnceSettled(dpy()), 1);
    auto restored = probe.read();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored == xtest::ThemeImage("left_ptr", "Adwaita", 24)) << Show(restored);
}

// A generation whose connection is still open when the next takes its place (as when the next
// comes a moment after a SIGKILL, before the server has seen the connection close) is only
// disconnected by one kill, its cursors kept as a retained client: it must be freed all the same.
TEST_F(ArrowOnServer, AGenerationStillConnectedIsFreedByTheNext) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    xtest::IoErrorsReturn ioErrors;  // the live one is cut off, and goes on as moxel does
    auto live = std::make_unique<x11::ArrowReplacer>(display());
    ASSERT_EQ(live->apply(Shape(Box())), x11::ArrowChange::Made);
    const Window first = x11::RetainedGeneration(dpy());
    ASSERT_NE(first, None);

    x11::ArrowReplacer next(display());
    ASSERT_EQ(next.apply(Shape(Cross())), x11::ArrowChange::Made);
    EXPECT_TRUE(Goes(dpy(), first)) << "the live generation's client was not freed";
    EXPECT_EQ(RetainedOnceSettled(dpy()), 1);
    const Window second = x11::RetainedGeneration(dpy());
    auto seen = probe.readUntil([](const auto& image) { return Shows(image, Cross()); }, kBound);
    EXPECT_TRUE(seen && Shows(*seen, Cross())) << Show(seen);

    // The one cut off finds its connection lost and takes a new one for its next change, which
    // frees the one that took its place.
    EXPECT_EQ(live->apply(Shape(Box())), x11::ArrowChange::Made);
    EXPECT_NE(x11::RetainedGeneration(dpy()), second);
    EXPECT_TRUE(Goes(dpy(), second)) << "the generation still connected was not freed";
    EXPECT_EQ(RetainedOnceSettled(dpy()), 1);
    seen = probe.readUntil([](const auto& image) { return Shows(image, Box()); }, kBound);
    EXPECT_TRUE(seen && Shows(*seen, Box())) << Show(seen);
}

// Sent without waiting: the server's word comes on the connection's descriptor, and settled() reads
// it without waiting either.
std::optional<x11::ArrowChange> SettledWithin(x11::ArrowReplacer& replacer,
                                              std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto change = replacer.settled()) return change;
        pollfd ready{replacer.fd(), POLLIN, 0};
        ::poll(&ready, 1, 50);
    }
    return std::nullopt;
}

// The box made, then the cross sent while the server, grabbed, does nothing of it until the grab
// ends: the box's mark, or None when either failed.
Window CrossSentToAGrabbedServer(Display* dpy, x11::ArrowReplacer& replacer) {
    if (replacer.apply(Shape(Box())) != x11::ArrowChange::Made) return None;
    const Window mark = replacer.inPlace()->mark;
    XGrabServer(dpy);
    XSync(dpy, False);
    return replacer.send(Shape(Cross())) == x11::ArrowChange::Pending ? mark : None;
}

TEST_F(ArrowOnServer, AChangeSentIsToldMadeOnceTheServerHasDoneIt) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    x11::ArrowReplacer replacer(display());
    ASSERT_TRUE(replacer.prepare());
    EXPECT_FALSE(replacer.pending());
    EXPECT_EQ(replacer.settled(), std::nullopt) << "nothing was sent";
    for (const Art& art : {Box(), Cross()}) {
        ASSERT_EQ(replacer.send(Shape(art)), x11::ArrowChange::Pending);
        EXPECT_TRUE(replacer.pending());
        EXPECT_EQ(SettledWithin(replacer, kBound), x11::ArrowChange::Made);
        EXPECT_FALSE(replacer.pending());
        EXPECT_EQ(replacer.settled(), std::nullopt) << "told once";
        ASSERT_TRUE(replacer.inPlace());
        auto seen = probe.readUntil([&](const auto& image) { return Shows(image, art); }, kBound);
        EXPECT_TRUE(seen && Shows(*seen, art)) << Show(seen);
    }
    EXPECT_EQ(RetainedCount(dpy()), 1);
}

// Any client can send the mark a word like the one a generation sends itself when its changes are
// done: only the server's own account of what it has done counts.
TEST_F(ArrowOnServer, AForgedWordThatAChangeIsDoneIsNotTaken) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    x11::ArrowReplacer replacer(display());
    const Window mark = CrossSentToAGrabbedServer(dpy(), replacer);
    ASSERT_NE(mark, None);
    XEvent word{};
    word.xclient.type = ClientMessage;
    word.xclient.window = mark;
    word.xclient.message_type = XInternAtom(dpy(), "_MOXEL_SETTLED", False);
    word.xclient.format = 32;
    for (long told : {2L, 1000L}) {
        word.xclient.data.l[0] = told;
        XSendEvent(dpy(), mark, False, NoEventMask, &word);
    }
    XSync(dpy(), False);
    pollfd ready{replacer.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 5000), 1) << "the forged words did not come";
    EXPECT_EQ(replacer.settled(), std::nullopt) << "taken for done while the server did nothing";
    EXPECT_TRUE(replacer.pending());
    XUngrabServer(dpy());
    XSync(dpy(), False);
    EXPECT_EQ(SettledWithin(replacer, kBound), x11::ArrowChange::Made);
    auto seen = probe.readUntil([](const auto& image) { return Shows(image, Cross()); }, kBound);
    EXPECT_TRUE(seen && Shows(*seen, Cross())) << Show(seen);
}

// Its connection cut (as xkill would cut it) before the server has done a change sent: the change
// is uncertain, nothing of it is followed, and the next change is made on a new connection that
// frees the one cut off. Cut once the server has done it, the change is made.
TEST_F(ArrowOnServer, AChangeWhoseConnectionIsCutIsUncertainUnlessTheServerHadDoneIt) {
    xtest::IoErrorsReturn ioErrors;
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    x11::ArrowReplacer replacer(display());
    // The server does nothing of the change until the connection is cut.
    const Window mark = CrossSentToAGrabbedServer(dpy(), replacer);
    ASSERT_NE(mark, None);
    XKillClient(dpy(), mark);
    XUngrabServer(dpy());
    XSync(dpy(), False);
    EXPECT_EQ(SettledWithin(replacer, kBound), x11::ArrowChange::Uncertain);
    EXPECT_FALSE(replacer.inPlace());
    EXPECT_FALSE(replacer.pending());
    auto seen = probe.read();
    EXPECT_TRUE(seen && Shows(*seen, Box())) << "the change was never done: " << Show(seen);

    ASSERT_EQ(replacer.send(Shape(Cross())), x11::ArrowChange::Pending);
    const Window second = replacer.inPlace()->mark;
    EXPECT_EQ(SettledWithin(replacer, kBound), x11::ArrowChange::Made);
    EXPECT_FALSE(WindowExists(dpy(), mark)) << "the generation cut off was freed";
    EXPECT_EQ(RetainedCount(dpy()), 1);
    seen = probe.readUntil([](const auto& image) { return Shows(image, Cross()); }, kBound);
    EXPECT_TRUE(seen && Shows(*seen, Cross())) << Show(seen);

    // Done, then cut before its word is read: made, and its cursors stay in place, retained.
    ASSERT_EQ(replacer.send(Shape(Box())), x11::ArrowChange::Pending);
    seen = probe.readUntil([](const auto& image) { return Shows(image, Box()); }, kBound);
    ASSERT_TRUE(seen && Shows(*seen, Box())) << Show(seen);
    XSync(dpy(), False);
    XKillClient(dpy(), second);
    XSync(dpy(), False);
    const std::optional<x11::ArrowChange> cut = SettledWithin(replacer, kBound);
    EXPECT_TRUE(cut == x11::ArrowChange::Made || cut == x11::ArrowChange::Uncertain)
        << "told either way, as the server's word came before the cut or not";
    EXPECT_EQ(RetainedCount(dpy()), 1);
    seen = probe.read();
    EXPECT_TRUE(seen && Shows(*seen, Box())) << Show(seen);
}

// The generation before, learnt when the connection opened, freed by another before the first
// change: the change is made all the same, with no error of its own.
TEST_F(ArrowOnServer, AGenerationBeforeFreedMeanwhileLeavesTheChangeMade) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    { ASSERT_EQ(x11::ArrowReplacer(display()).apply(Shape(Cross())), x11::ArrowChange::Made); }
    const Window first = x11::RetainedGeneration(dpy());
    x11::ArrowReplacer late(display());
    ASSERT_TRUE(late.prepare());
    { ASSERT_EQ(x11::ArrowReplacer(display()).restoreOriginal(), x11::ArrowChange::Made); }
    ASSERT_TRUE(Goes(dpy(), first));
    EXPECT_EQ(late.apply(Shape(Box())), x11::ArrowChange::Made);
    auto seen = probe.readUntil([](const auto& image) { return Shows(image, Box()); }, kBound);
    EXPECT_TRUE(seen && Shows(*seen, Box())) << Show(seen);
}

// A restore leaves the generation of the MOXEL that owns the display's instance selection to it:
// only that MOXEL, or one standing for it, puts the original back over it.
TEST_F(ArrowOnServer, ARestoreLeavesTheArrowOfTheMoxelThatRunsAsTheInstance) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    const std::optional<xtest::CursorImage> before = probe.read();
    // The instance's window: it owns the selection and says it is a MOXEL's.
    const Window root = DefaultRootWindow(dpy());
    const Window instance = XCreateSimpleWindow(dpy(), root, 0, 0, 1, 1, 0, 0, 0);
    const unsigned long id = instance;
    XChangeProperty(dpy(), instance, XInternAtom(dpy(), "_MOXEL_INSTANCE", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
    XSetSelectionOwner(dpy(), XInternAtom(dpy(), "_MOXEL_INSTANCE_S0", False), instance,
                       CurrentTime);
    XSync(dpy(), False);

    xtest::IoErrorsReturn ioErrors;  // the stand-in's restore cuts `ours` off, as it would moxel's
    x11::ArrowReplacer ours(display());
    ours.setInstance(instance);
    ASSERT_EQ(ours.apply(Shape(Box())), x11::ArrowChange::Made);
    const Window generation = x11::RetainedGeneration(dpy());
    for (Window other : {Window(None), Window(0x1fffff)}) {
        x11::ArrowReplacer another(display());
        another.setInstance(other);
        EXPECT_EQ(another.restoreOriginal(), x11::ArrowChange::LeftAlone) << other;
        EXPECT_EQ(x11::RetainedGeneration(dpy()), generation);
        EXPECT_TRUE(WindowExists(dpy(), generation));
    }
    auto seen = probe.read();
    EXPECT_TRUE(seen && Shows(*seen, Box())) << Show(seen);

    x11::ArrowReplacer standIn(display());  // as the instance's guardian restores for it
    standIn.setInstance(instance);
    EXPECT_EQ(standIn.restoreOriginal(), x11::ArrowChange::Made);
    auto after = probe.readUntil([&](const auto& image) { return image == *before; }, kBound);
    EXPECT_TRUE(after == before) << "now " << Show(after) << "before " << Show(before);
    EXPECT_EQ(RetainedCount(dpy()), 1);
}

// What the property names when it names no generation of ours.
enum class Stranger { AnotherClientsWindow, AWindowLongGone, NoWindow, NotACardinal };

struct StrangerCase {
    const char* name;
    Stranger stranger;
};


class NamedStranger : public ArrowOnServer, public testing::WithParamInterface<StrangerCase> {};

TEST_P(NamedStranger, IsNeverKilledAndTakesNoPlaceOfAGeneration) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    // Another client's window under the id, as when a server has handed the id out again.
    xtest::DisplayPtr bystander = xtest::OpenDisplay(display());
    ASSERT_TRUE(bystander);
    // Were it killed, this test should fail, not end the whole run as Xlib would.
    XSetIOErrorExitHandler(bystander.get(), GoOn, nullptr);
    const Window innocent = XCreateSimpleWindow(bystander.get(), DefaultRootWindow(bystander.get()),
                                                0, 0, 1, 1, 0, 0, 0);
    XSync(bystander.get(), False);
    unsigned long id = innocent;
    Atom type = XA_CARDINAL;
    switch (GetParam().stranger) {
        case Stranger::AnotherClientsWindow: break;
        case Stranger::AWindowLongGone: {
            xtest::DisplayPtr gone = xtest::OpenDisplay(display());
            ASSERT_TRUE(gone);
            id =
                XCreateSimpleWindow(gone.get(), DefaultRootWindow(gone.get()), 0, 0, 1, 1, 0, 0, 0);
            XSync(gone.get(), False);
            break;
        }
        case Stranger::NoWindow: id = 0x1fffff; break;
        case Stranger::NotACardinal: type = XA_WINDOW; break;
    }
    const Atom property = XInternAtom(dpy(), x11::kRetainedProperty, False);
    XChangeProperty(dpy(), DefaultRootWindow(dpy()), property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&id), 1);
    XSync(dpy(), False);

    ASSERT_EQ(x11::ArrowReplacer(display()).apply(Shape(Box())), x11::ArrowChange::Made);
    EXPECT_TRUE(WindowExists(dpy(), innocent)) << "the bystander was killed";
    EXPECT_EQ(RetainedCount(dpy()), 1) << xtest::DescribeRetainedGenerations(dpy());
    EXPECT_NE(x11::RetainedGeneration(dpy()), id);
    auto seen = probe.readUntil([](const auto& image) { return Shows(image, Box()); }, kBound);
    EXPECT_TRUE(seen && Shows(*seen, Box())) << Show(seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamedStranger,
                         testing::Values(StrangerCase{"anotherClientsWindow",
                                                      Stranger::AnotherClientsWindow},
                                         StrangerCase{"aWindowLongGone", Stranger::AWindowLongGone},
                                         StrangerCase{"noWindow", Stranger::NoWindow},
                                         StrangerCase{"notACardinal", Stranger::NotACardinal}),
                         named_cases::ByName());

// A window of another client that a forger has marked as a generation of ours: the mark's own
// property holding the window's own id, and the root naming it. Any client can write both.
enum class Victim {
    APlainWindow,           // a client's one window
    AMarkLikeOursWithMore,  // a mark's kind of window and a generation's cursors, and a pixmap
    ARunningProgram,        // xlogo's window
};

struct VictimCase {
    const char* name;
    Victim victim;
};

class ForgedMark : public ArrowOnServer, public testing::WithParamInterface<VictimCase> {
protected:
    // The window to forge, and its client, which must outlive every change.
    Window makeVictim() {
        if (GetParam().victim == Victim::ARunningProgram) {
            program_ = std::make_unique<xtest::Process>(
                std::vector<std::string>{"xlogo", "-geometry", "100x100+10+10"},
                std::vector<std::string>{"DISPLAY=" + display()},
                xtest::ProcessOptions{xtest::Output::Discarded});
            if (!program_->started()) return None;
            return xtest::WaitForWindow(display(), "xlogo", std::chrono::seconds(10));
        }
        client_ = xtest::OpenDisplay(display());
        if (!client_) return None;
        Display* own = client_.get();
        XSetIOErrorExitHandler(own, GoOn, nullptr);
        const Window root = DefaultRootWindow(own);
        Window window = None;
        if (GetParam().victim == Victim::APlainWindow) {
            window = XCreateSimpleWindow(own, root, 0, 0, 1, 1, 0, 0, 0);
        } else {
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            window = XCreateWindow(own, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                   CWOverrideRedirect, &attributes);
            for (std::size_t i = 0; i < std::size(x11::kArrowNames); ++i)
                XCreateFontCursor(own, XC_left_ptr);
            XCreatePixmap(own, root, 8, 8, DefaultDepth(own, DefaultScreen(own)));
        }
        XSync(own, False);
        return window;
    }

    bool alive(Window window) {
        return WindowExists(dpy(), window) && (!program_ || program_->running());
    }

    // Were the victim killed, this test should fail, not end the whole run as Xlib would.
    xtest::IoErrorsReturn ioErrors_;
    std::unique_ptr<xtest::Process> program_;
    xtest::DisplayPtr client_;
};

// The first change of a replacer takes the place of the generation the root names; so does a
// restore, as the guardian's does. Neither ends a client that is not proven one.
TEST_P(ForgedMark, NeverGetsItsClientKilled) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    const std::optional<xtest::CursorImage> before = probe.read();
    const Window victim = makeVictim();
    ASSERT_NE(victim, None) << "no victim";

    ASSERT_TRUE(xtest::ForgeGeneration(dpy(), victim));
    x11::ArrowReplacer replacer(display());
    ASSERT_EQ(replacer.apply(Shape(Box())), x11::ArrowChange::Made);
    ASSERT_TRUE(alive(victim)) << "a change killed the client of a forged mark";
    EXPECT_EQ(x11::RetainedGeneration(dpy()), replacer.inPlace()->mark);
    auto seen = probe.readUntil([](const auto& image) { return Shows(image, Box()); }, kBound);
    EXPECT_TRUE(seen && Shows(*seen, Box())) << Show(seen);

    ASSERT_TRUE(xtest::ForgeGeneration(dpy(), victim));
    ASSERT_EQ(x11::ArrowReplacer(display()).restoreOriginal(), x11::ArrowChange::Made);
    EXPECT_TRUE(alive(victim)) << "a restore killed the client of a forged mark";
    auto after = probe.readUntil([&](const auto& image) { return image == *before; }, kBound);
    EXPECT_TRUE(after == before) << "now " << Show(after) << "before " << Show(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForgedMark,
                         testing::Values(VictimCase{"aPlainWindow", Victim::APlainWindow},
                                         VictimCase{"aMarkLikeOursWithMore",
                                                    Victim::AMarkLikeOursWithMore},
                                         VictimCase{"aRunningProgram", Victim::ARunningProgram}),
                         named_cases::ByName());

struct RefusedCase {
    const char* name;
    std::size_t at;  // a byte set to `value`, or the length kept when `value` is negative
    int value;
};


class RefusedShape : public ArrowOnServer, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedShape, ChangesNothing) {
    xtest::Probe probe(display());
    ASSERT_TRUE(probe.ok()) << probe.error();
    const auto before = probe.read();
    std::vector<std::uint8_t> shape = Shape(Box());
    if (GetParam().value < 0)
        shape.resize(GetParam().at);
    else
        shape[GetParam().at] = static_cast<std::uint8_t>(GetParam().value);
    EXPECT_EQ(x11::ArrowReplacer(display()).apply(shape), x11::ArrowChange::NotMade);
    EXPECT_EQ(x11::RetainedGeneration(dpy()), None);
    const auto after = probe.read();
    EXPECT_TRUE(after == before) << "now " << Show(after) << "before " << Show(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedShape,
                         testing::Values(RefusedCase{"fourPlanes", CS_PLANES, 4},
                                         RefusedCase{"fourBitsAPixel", CS_BITSPIXEL, 4},
                                         RefusedCase{"noXorMask", CS_XORMASK, -1},
                                         RefusedCase{"headerOnly", CS_HEADERSIZE, -1},
                                         RefusedCase{"empty", 0, -1}),
                         named_cases::ByName());

int g_foreignErrors = 0;
int CountForeign(Display*, XErrorEvent*) { return ++g_foreignErrors, 0; }

TEST_F(ArrowOnServer, ErrorsAreCaughtAndTheHandlerBeforeIsPutBack) {
    // A generation whose predecessor is gone reads a window that no longer exists: BadWindow.
    {
        xtest::DisplayPtr other = xtest::OpenDisplay(display());
        ASSERT_TRUE(other);
        const Window gone =
            XCreateSimpleWindow(other.get(), DefaultRootWindow(other.get()), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(other.get(), x11::kRetainedProperty, False);
        XChangeProperty(other.get(), DefaultRootWindow(other.get()), property, XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&gone), 1);
        XSync(other.get(), False);
    }
    g_foreignErrors = 0;
    auto* before = XSetErrorHandler(CountForeign);
    const x11::ArrowChange applied = x11::ArrowReplacer(display()).apply(Shape(Box()));
    auto* during = XSetErrorHandler(before);
    EXPECT_EQ(applied, x11::ArrowChange::Made);
    EXPECT_EQ(during, &CountForeign);
    EXPECT_EQ(g_foreignErrors, 0) << "errors of our own connections are ours";
}

TEST(ArrowWithoutServer, ApplyAndRestoreFail) {
    // Far above the displays private servers pick (the lowest free), and checked to be free.
    std::string nowhere;
    for (int n = 4000; n < 4100 && nowhere.empty(); ++n)
        if (!xtest::OpenDisplay(":" + std::to_string(n))) nowhere = ":" + std::to_string(n);
    ASSERT_FALSE(nowhere.empty());
    x11::ArrowReplacer replacer(nowhere);
    EXPECT_EQ(replacer.apply(Shape(Box())), x11::ArrowChange::NotMade);
    EXPECT_EQ(replacer.restoreOriginal(), x11::ArrowChange::NotMade);
}

// ---- The theme's arrow as shape data ----

TEST_F(ArrowOnServer, ThemeArrowIsAdwaitasReduced) {
    const std::vector<std::uint8_t> shape = x11::ThemeArrowShape(dpy());
    ASSERT_EQ(shape.size(), std::size_t{CS_SHAPESIZE});
    auto art = cursorart::FromShape(shape);
    ASSERT_TRUE(art);
    ASSERT_EQ(art->width(), 32);
    ASSERT_EQ(art->height(), 32);
    EXPECT_EQ(shape[CS_WIDTHBYTES], 4);

    const auto theme = xtest::ThemeImage("left_ptr", "Adwaita", 24);
    ASSERT_TRUE(theme);
    EXPECT_EQ(art->hotX, theme->xhot);
    EXPECT_EQ(art->hotY, theme->yhot);
    const std::string all = cursorart::Format(*art);
    EXPECT_NE(all.find('#'), std::string::npos) << all;
    EXPECT_NE(all.find('O'), std::string::npos) << all;
    EXPECT_NE(art->rows[art->hotY][art->hotX], '.') << all;
    // Nothing of a 24 x 24 image reaches beyond it.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x >= theme->width || y >= theme->height) {
                EXPECT_EQ(art->rows[y][x], '.') << all;
            }
}

TEST_F(ArrowOnServer, FontArrowIsTheCursorFontsGlyph) {
    const std::vector<std::uint8_t> shape = x11::FontArrowShape(dpy());
    ASSERT_EQ(shape.size(), std::size_t{CS_SHAPESIZE});
    auto art = cursorart::FromShape(shape);
    ASSERT_TRUE(art);
    const std::string all = cursorart::Format(*art);
    // A black arrow on a white rim, its tip the hot spot.
    EXPECT_EQ(art->rows[art->hotY][art->hotX], '#') << all;
    EXPECT_EQ(art->rows[0][0], 'O') << all;
    EXPECT_NE(all.find('#'), std::string::npos);
}

TEST(ArrowWithoutTheme, IsTheCursorFontsOrOurOwn) {
    EXPECT_EQ(x11::ThemeArrowShape(nullptr), x11::ClassicArrowShape());
    const auto classic = cursorart::FromShape(x11::ClassicArrowShape());
    ASSERT_TRUE(classic);
    EXPECT_EQ(classic->rows[0][0], '#');
    EXPECT_EQ(classic->hotX, 0);
    EXPECT_EQ(classic->hotY, 0);

    // Libxcursor reads its search path once a process: a process of its own with no path at all.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("XCURSOR_PATH", "", 1);
    EXPECT_EXIT(
        {
            xtest::XServer server;
            xtest::DisplayPtr dpy = xtest::OpenDisplay(server.display());
            const bool font = dpy && !x11::FontArrowShape(dpy.get()).empty() &&
                              x11::ThemeArrowShape(dpy.get()) == x11::FontArrowShape(dpy.get());
            std::_Exit(font ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    ::unsetenv("XCURSOR_PATH");
    GTEST_FLAG_SET(death_test_style, style);
}

// ---- Images and shapes ----

x11::XcursorImageHandle Image(int width, int height, int xhot, int yhot,
                              const std::vector<XcursorPixel>& pixels = {}) {
    x11::XcursorImageHandle image(XcursorImageCreate(width, height));
    image->xhot = static_cast<XcursorDim>(xhot);
    image->yhot = static_cast<XcursorDim>(yhot);
    for (int i = 0; i < width * height; ++i)
        image->pixels[i] = i < static_cast<int>(pixels.size()) ? pixels[i] : 0;
    return image;
}

struct PixelCase {
    const char* name;
    XcursorPixel pixel;  // premultiplied ARGB, as Xcursor keeps it
    char art;
};


class PixelRule : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelRule, IsTransparentBlackOrWhite) {
    auto image = Image(2, 1, 1, 0, {GetParam().pixel, 0xFFFFFFFF});
    auto art = cursorart::FromShape(x11::ImageToShape(*image));
    ASSERT_TRUE(art);
    EXPECT_EQ(art->rows[0][0], GetParam().art);
    EXPECT_EQ(art->rows[0][1], 'O');
    EXPECT_EQ(art->rows[0][2], '.');
    EXPECT_EQ(art->rows[1][0], '.');
    EXPECT_EQ(art->hotX, 1);
    EXPECT_EQ(art->hotY, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PixelRule,
    testing::Values(PixelCase{"clear", 0x00000000, '.'},
                    PixelCase{"whiteJustBelowHalfAlpha", 0x7F7F7F7F, '.'},
                    PixelCase{"blackAtHalfAlpha", 0x80000000, '#'},
                    PixelCase{"whiteAtHalfAlpha", 0x80808080, 'O'},
                    // Premultiplied 0x60 at alpha 0x80 is a light grey (0xBF) before it.
                    PixelCase{"lightGreyAtHalfAlpha", 0x80606060, 'O'},
                    PixelCase{"darkGreyAtHalfAlpha", 0x80303030, '#'},
                    PixelCase{"greyJustDark", 0xFF7F7F7F, '#'},
                    PixelCase{"greyJustLight", 0xFF808080, 'O'}, PixelCase{"red", 0xFFFF0000, '#'},
                    PixelCase{"green", 0xFF00FF00, 'O'}, PixelCase{"blue", 0xFF0000FF, '#'},
                    PixelCase{"yellow", 0xFFFFFF00, 'O'}),
    named_cases::ByName());

struct ScaleCase {
    const char* name;
    int width, height, xhot, yhot;
    int cellsWide, cellsHigh;  // of the checkerboard's squares, as seen after reduction
    int cell;                  // the squares' side after reduction
    int hotX, hotY;
};


class Reduction : public testing::TestWithParam<ScaleCase> {};

// A checkerboard whose squares, after reduction, are `cell` pixels: whichever source pixel of a
// square the nearest-pixel reduction takes, it sees the square's colour.
TEST_P(Reduction, KeepsTheTopLeftAndCarriesTheHotSpot) {
    const ScaleCase& c = GetParam();
    const int longest = std::max(c.width, c.height);
    const int sourceCell = c.cell * std::max(longest, 32) / 32;
    std::vector<XcursorPixel> pixels;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            pixels.push_back((x / sourceCell + y / sourceCell) % 2 ? 0xFFFFFFFF : 0xFF000000);
    auto image = Image(c.width, c.height, c.xhot, c.yhot, pixels);
    auto art = cursorart::FromShape(x11::ImageToShape(*image));
    ASSERT_TRUE(art);
    const int wide = c.cellsWide * c.cell, high = c.cellsHigh * c.cell;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const char want = x >= wide || y >= high          ? '.'
                              : (x / c.cell + y / c.cell) % 2 ? 'O'
                                                              : '#';
            ASSERT_EQ(art->rows[y][x], want) << x << "," << y << "\n" << cursorart::Format(*art);
        }
    EXPECT_EQ(art->hotX, c.hotX);
    EXPECT_EQ(art->hotY, c.hotY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reduction,
    testing::Values(ScaleCase{"smallAtTopLeft", 6, 4, 5, 3, 3, 2, 2, 5, 3},
                    ScaleCase{"exactlyFits", 32, 32, 31, 31, 8, 8, 4, 31, 31},
                    ScaleCase{"halved", 64, 64, 10, 21, 16, 16, 2, 5, 10},
                    ScaleCase{"wideKeepsItsAspect", 96, 48, 95, 47, 8, 4, 4, 31, 15},
                    ScaleCase{"tallKeepsItsAspect", 24, 96, 0, 95, 2, 8, 4, 0, 31}),
    named_cases::ByName());

TEST(ImageToShape, OfAnEmptyImageIsATransparentArrow) {
    XcursorImage empty{};
    auto art = cursorart::FromShape(x11::ImageToShape(empty));
    ASSERT_TRUE(art);
    EXPECT_EQ(*art, Arrow({}, 0, 0));
}

TEST(ShapeToImage, IsBlackWhiteAndTransparentWithInvertedAsBlack) {
    auto image = x11::ShapeToImage(Shape(Arrow({"#O.~"}, 3, 0)));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 32u);
    ASSERT_EQ(image->height, 32u);
    EXPECT_EQ(image->xhot, 3u);
    EXPECT_EQ(image->yhot, 0u);
    const std::vector<XcursorPixel> row(image->pixels, image->pixels + 5);
    EXPECT_EQ(row, (std::vector<XcursorPixel>{0xFF000000, 0xFFFFFFFF, 0, 0xFF000000, 0}));
    EXPECT_EQ(image->pixels[32 * 32 - 1], 0u);
}

TEST(ShapeToImage, KeepsAnySizeAndBringsAStrayHotSpotInside) {
    Art art;
    art.rows.assign(16, std::string(8, '#'));
    art.hotX = 40;
    art.hotY = 3;
    auto image = x11::ShapeToImage(Shape(art));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 8u);
    EXPECT_EQ(image->height, 16u);
    EXPECT_EQ(image->xhot, 7u);
    EXPECT_EQ(image->yhot, 3u);
}

// Rows of a narrow shape are padded to whole words: each row is read from its own start.
TEST(ShapeToImage, ReadsEachRowOfANarrowShapeFromItsOwnStart) {
    Art art;
    art.rows = {"#O.~#O.~O", "........#", "O~~~~~~~."};
    auto image = x11::ShapeToImage(Shape(art));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 9u);
    ASSERT_EQ(image->height, 3u);
    constexpr XcursorPixel B = 0xFF000000, W = 0xFFFFFFFF, C = 0;
    const std::vector<XcursorPixel> pixels(image->pixels, image->pixels + 27);
    EXPECT_EQ(pixels, (std::vector<XcursorPixel>{B, W, C, B, B, W, C, B, W,  //
                                                 C, C, C, C, C, C, C, C, B,  //
                                                 W, B, B, B, B, B, B, B, C}));
}

TEST(ShapeToImage, RefusesWhatIsNotOnePlaneOneBit) {
    for (auto [at, value] : {std::pair{CS_PLANES, 4}, std::pair{CS_BITSPIXEL, 8}}) {
        std::vector<std::uint8_t> shape = Shape(Box());
        shape[at] = static_cast<std::uint8_t>(value);
        EXPECT_FALSE(x11::ShapeToImage(shape)) << at;
    }
    std::vector<std::uint8_t> shape = Shape(Box());
    shape.pop_back();
    EXPECT_FALSE(x11::ShapeToImage(shape));
    EXPECT_FALSE(x11::ShapeToImage({}));
}

TEST(ShapeToImage, AndBackIsTheShapeWithInvertedAsBlack) {
    for (const Art& art : {Box(), Cross()}) {
        auto image = x11::ShapeToImage(Shape(art));
        ASSERT_TRUE(image);
        auto back = cursorart::FromShape(x11::ImageToShape(*image));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, Seen(art));
    }
}

}  // namespace
