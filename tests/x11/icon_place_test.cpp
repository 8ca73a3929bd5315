// moxel's icon and dialogs in the sessions people run (no window manager, twm, Openbox, xfwm4, i3;
// one monitor or two): where the icon lands and goes when the monitors or the panels change, how
// TopWindow keeps it above where no window manager does, and that no dialog of moxel's lies under
// it. Everything is read from the server: the windows' places, their frames, their stacking.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "moxel_session.h"
#include "named_cases.h"
#include "session_home.h"
#include "xdnd_source.h"
#include "xdotool.h"
#include "xerror_trap.h"
#include "xhandles.h"

namespace {

using named_cases::PrintTo;

// Where the window is to be, told as a user's choice: twm would otherwise have the user place it,
// holding the server (XGrabServer) until a click.
void PlacedByTheUser(Display* dpy, Window window, int x, int y) {
    XSizeHints hints{};
    hints.flags = USPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(dpy, window, &hints);
}

using namespace std::chrono_literals;
using xtest::MoxelSession;
using xtest::Process;

constexpr auto kBound = 15s;
constexpr int kEdgeGap = 16;  // the icon's distance from the work area's left and bottom edges

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool intersects(const Box& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    bool contains(const Box& o) const {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool operator==(const Box&) const = default;
};

std::string Describe(const std::optional<Box>& b) {
    if (!b) return "nowhere";
    return std::to_string(b->width) + "x" + std::to_string(b->height) + "+" + std::to_string(b->x) +
           "+" + std::to_string(b->y);
}

// The window's place on the screen, its border left out; nothing once it is gone.
std::optional<Box> PlaceOf(Display* dpy, Window window) {
    x11::ErrorTrap trap(dpy);
    XWindowAttributes attributes{};
    Box box;
    Window child = 0;
    if (!XGetWindowAttributes(dpy, window, &attributes) ||
        !XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &box.x, &box.y, &child) ||
        trap.failed())
        return std::nullopt;
    box.width = attributes.width;
    box.height = attributes.height;
    return box;
}

// The root's child that holds the window: the window itself, or the frame a window manager made
// for it.
Window TopLevelOf(Display* dpy, Window window) {
    x11::ErrorTrap trap(dpy);
    const Window root = DefaultRootWindow(dpy);
    for (Window w = window;;) {
        Window rootReturn = 0, parent = 0;
        Window* raw = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, w, &rootReturn, &parent, &raw, &count)) return 0;
        x11::XFreeHandle<Window> children(raw);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
}

// The window's frame on the screen, borders included: what a person sees of it.
std::optional<Box> FrameOf(Display* dpy, Window window) {
    const Window top = TopLevelOf(dpy, window);
    std::optional<Box> box = top != 0 ? PlaceOf(dpy, top) : std::nullopt;
    XWindowAttributes attributes{};
    x11::ErrorTrap trap(dpy);
    if (box && XGetWindowAttributes(dpy, top, &attributes) && !trap.failed()) {
        box->width += 2 * attributes.border_width;
        box->height += 2 * attributes.border_width;
    }
    return box;
}

// Whether the window's frame is stacked above the other's.
bool StackedAbove(Display* dpy, Window upper, Window lower) {
    const Window a = TopLevelOf(dpy, upper), b = TopLevelOf(dpy, lower);
    Window root = 0, parent = 0;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (a == 0 || b == 0 || !XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &raw, &count))
        return false;
    x11::XFreeHandle<Window> children(raw);
    int ia = -1, ib = -1;
    for (unsigned int i = 0; i < count; ++i) {  // bottom first
        if (children.get()[i] == a) ia = static_cast<int>(i);
        if (children.get()[i] == b) ib = static_cast<int>(i);
    }
    return ia >= 0 && ib >= 0 && ia > ib;
}

// A panel of the test's own along one edge of the screen, which claims that edge as panels do
// (_NET_WM_WINDOW_TYPE_DOCK, _NET_WM_STRUT_PARTIAL).
class Dock {
public:
    enum class Edge { Top, Bottom };

    Dock(const std::string& display, Edge edge, int thickness) : dpy_(xtest::OpenDisplay(display)) {
        if (!dpy_) return;
        Display* dpy = dpy_.get();
        const int width = DisplayWidth(dpy, DefaultScreen(dpy));
        const int height = DisplayHeight(dpy, DefaultScreen(dpy));
        const int y = edge == Edge::Top ? 0 : height - thickness;
        window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, y, width, thickness, 0, 0,
                                      0x808080);
        XStoreName(dpy, window_, "xtest dock");
        PlacedByTheUser(dpy, window_, 0, y);
        const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
        const long dock[] = {static_cast<long>(XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", False))};
        XChangeProperty(dpy, window_, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(dock), 1);
        long strut[12] = {};
        strut[edge == Edge::Top ? 2 : 3] = thickness;
        strut[edge == Edge::Top ? 8 : 10] = 0;
        strut[edge == Edge::Top ? 9 : 11] = width - 1;
        XChangeProperty(dpy, window_, XInternAtom(dpy, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
        XSync(dpy, False);
    }

    bool ok() const { return window_ != 0; }
    // Shown, and the server has it viewable; or hidden.
    bool show(bool shown) {
        if (shown) XMapWindow(dpy_.get(), window_);
        else XUnmapWindow(dpy_.get(), window_);
        XSync(dpy_.get(), False);
        return xtest::Eventually(
            [&] {
                XWindowAttributes a{};
                return XGetWindowAttributes(dpy_.get(), window_, &a) &&
                       (a.map_state == IsViewable) == shown;
            },
            kBound);
    }

private:
    xtest::DisplayPtr dpy_;
    Window window_ = 0;
};

enum class Wm { Bare, Twm, Openbox, Xfwm4, I3 };

const char* NameOf(Wm wm) {
    switch (wm) {
    case Wm::Bare: return "no window manager";
    case Wm::Twm: return "twm";
    case Wm::Openbox: return "Openbox";
    case Wm::Xfwm4: return "xfwm4";
    case Wm::I3: return "i3";
    }
    return "?";
}

// A window manager nobody here wrote, started on the session's server and waited for until it
// serves windows; i3 with its bar (i3bar, at the bottom), xfwm4 with a session bus of its own for
// its settings and xsettingsd for the session's.
class WindowManager {
public:
    WindowManager(MoxelSession& session, Wm wm) : session_(session), wm_(wm) {}
    ~WindowManager() {
        processes_.clear();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // Empty when it serves; else what did not come.
    std::string start() {
        switch (wm_) {
        case Wm::Bare: return "";
        case Wm::Twm: run({"twm"}); return servesAsIcccmHasIt() ? "" : "twm took no window";
        case Wm::Openbox: run({"openbox", "--sm-disable"}); break;
        case Wm::Xfwm4:
            if (std::string e = startBus(); !e.empty()) return e;
            if (std::string e = startSettings(); !e.empty()) return e;
            run({"xfwm4", "--compositor=off", "--sm-client-disable"});
            break;
        case Wm::I3: {
            folder_ = MakeFolder();
            std::ofstream(folder_ + "/config") << "# i3 config file (v4)\nfont fixed\n"
                                                  "ipc-socket " << folder_ << "/ipc\nbar {\n}\n";
            run({"i3", "-c", folder_ + "/config"});
            break;
        }
        }
        if (!session_.windowManagerServes(kBound)) return std::string(NameOf(wm_)) + " did not start";
        if (wm_ == Wm::I3 &&
            xtest::WaitForWindow(session_.server.display(), "i3bar for output screen", kBound,
                                 [this] { return session_.clients.allLive(); }) == 0)
            return "i3bar did not show";
        return "";
    }

    bool running() {
        for (auto& p : processes_)
            if (!p->running()) return false;
        return true;
    }

private:
    // In the session's runtime folder, which goes with the test however it ends.
    static std::string MakeFolder() {
        std::string pattern = xtest::SessionRuntimeFolder() + "/moxel-wm-XXXXXX";
        return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }

    void run(std::vector<std::string> argv) {
        std::vector<std::string> env = xtest::SessionEnvironment(session_.server.display());
        env.emplace_back("NO_AT_BRIDGE=1");
        if (!bus_.empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_);
        const std::string name = argv.front();
        processes_.push_back(std::make_unique<Process>(std::move(argv), std::move(env),
                                                       xtest::ProcessOptions{xtest::Output::Discarded}));
        session_.clients.watch(*processes_.back(), name);
    }

    // A session bus of its own, from which xfwm4 has its settings (xfconfd, which the bus starts),
    // its socket in the session's runtime folder rather than the machine's temporary one.
    std::string startBus() {
        auto bus = std::make_unique<Process>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--print-address=1",
                                     "--address=unix:dir=" + xtest::SessionRuntimeFolder()},
            xtest::SessionEnvironment(session_.server.display()),
            xtest::ProcessOptions{xtest::Output::Separate});
        Process& p = *bus;
        processes_.push_back(std::move(bus));
        if (!xtest::Eventually([&] { return p.output().find('\n') != std::string::npos; }, kBound))
            return "the session bus told no address";
        bus_ = p.output().substr(0, p.output().find('\n'));
        return "";
    }

    // The session's XSETTINGS, as a desktop without Xfce's own settings daemon has them.
    std::string startSettings() {
        folder_ = MakeFolder();
        std::ofstream(folder_ + "/xsettingsd") << "Gtk/CursorThemeName \"Adwaita\"\n";
        run({"xsettingsd", "-c", folder_ + "/xsettingsd"});
        xtest::DisplayPtr dpy = xtest::OpenDisplay(session_.server.display());
        const Atom selection = XInternAtom(dpy.get(), "_XSETTINGS_S0", False);
        return xtest::Eventually([&] { return XGetSelectionOwner(dpy.get(), selection) != 0; }, kBound,
                                 session_.clients)
                   ? ""
                   : "xsettingsd did not take the settings";
    }

    // twm announces nothing: it serves once it has framed a window of the test's (ICCCM's
    // WM_STATE).
    bool servesAsIcccmHasIt() {
        xtest::DisplayPtr dpy = xtest::OpenDisplay(session_.server.display());
        if (!dpy) return false;
        const Window window = XCreateSimpleWindow(dpy.get(), DefaultRootWindow(dpy.get()), 0, 0, 10,
                                                  10, 0, 0, 0);
        PlacedByTheUser(dpy.get(), window, 0, 0);
        XMapWindow(dpy.get(), window);
        const Atom wmState = XInternAtom(dpy.get(), "WM_STATE", False);
        const bool served = xtest::Eventually(
            [&] {
                Atom type = 0;
                int format = 0;
                unsigned long n = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(dpy.get(), window, wmState, 0, 2, False, wmState, &type, &format,
                                   &n, &after, &data);
                x11::XFreeHandle<unsigned char> owned(data);
                return type == wmState;
            },
            kBound, session_.clients);
        XDestroyWindow(dpy.get(), window);
        XSync(dpy.get(), False);
        return served;
    }

    MoxelSession& session_;
    Wm wm_;
    std::string folder_;
    std::string bus_;
    std::vector<std::unique_ptr<Process>> processes_;
};

// The open menu of moxel's: an override-redirect window made by the client that made the icon.
// Window managers have override-redirect windows of their own (i3 its frames).
unsigned long MoxelMenu(Display* dpy, unsigned long icon) {
    // The server hands each client its ids from a range of its own (X-Resource tells the ranges).
    int eventBase = 0, errorBase = 0, clients = 0;
    XResClient* raw0 = nullptr;
    if (!XResQueryExtension(dpy, &eventBase, &errorBase) || !XResQueryClients(dpy, &clients, &raw0))
        return 0;
    x11::XFreeHandle<XResClient> ranges(raw0);
    unsigned long mask = 0;
    for (int i = 0; i < clients; ++i)
        if ((icon & ~ranges.get()[i].resource_mask) == ranges.get()[i].resource_base)
            mask = ranges.get()[i].resource_mask;
    if (mask == 0) return 0;
    const unsigned long clientOf = ~mask;
    x11::ErrorTrap trap(dpy);
    Window root = 0, parent = 0;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &raw, &count)) return 0;
    x11::XFreeHandle<Window> children(raw);
    for (unsigned int i = 0; i < count; ++i) {
        const Window w = children.get()[i];
        XWindowAttributes a{};
        if (w != icon && (w & clientOf) == (icon & clientOf) && XGetWindowAttributes(dpy, w, &a) &&
            a.override_redirect && a.map_state == IsViewable && a.width > 1 && a.height > 1)
            return w;
    }
    return 0;
}

// A click on the icon, then the item whose underlined letter is `key`, typed into the menu.
// Empty when it was picked; else what did not come. Under twm a click that comes as the pointer
// enters the window is at times taken by a grab that is not moxel's: the window is told of the
// grab coming and going, and of no press. The user then clicks again, long after, so that it is
// no double click.
std::string PickFromMenu(MoxelSession& session, unsigned long icon, const std::string& key) {
    const std::string& d = session.server.display();
    xtest::DisplayPtr dpy = xtest::OpenDisplay(d);
    if (!dpy) return "no display";
    if (xtest::Xdotool(d, {"mousemove", "--window", std::to_string(icon), "10", "10"}).status != 0)
        return "xdotool could not move the pointer";
    unsigned long menu = 0;
    const auto clickOpens = [&](std::chrono::milliseconds bound) {
        return xtest::ClickOnce(d, icon).status == 0 &&
               xtest::Eventually([&] { return (menu = MoxelMenu(dpy.get(), icon)) != 0; }, bound);
    };
    if (!clickOpens(kBound / 3) && !clickOpens(kBound)) return "no menu opened; " + session.windowsShown();
    // xdotool's status is no guide here: the menu closes as the key goes down.
    xtest::Xdotool(d, {"key", "--window", std::to_string(menu), key});
    return "";
}

// xrandr on the session's server; true when it succeeded.
bool Xrandr(MoxelSession& session, std::vector<std::string> args) {
    args.insert(args.begin(), "xrandr");
    Process p(std::move(args), xtest::SessionEnvironment(session.server.display()));
    return p.wait(kBound) == 0;
}

// ---- Where the icon lands ----

struct Landing {
    const char* name;
    Wm wm;
    std::vector<std::string> screen;  // the server's screen, when not 1024 x 768
    // Set up before moxel starts: monitors, panels. Fails with what went wrong.
    std::string (*prepare)(MoxelSession&, std::vector<std::unique_ptr<Dock>>&);
    // The work area the icon must take its place from, as the server shows it.
    Box (*area)(Display*);
};

std::string Nothing(MoxelSession&, std::vector<std::unique_ptr<Dock>>&) { return ""; }

template <Dock::Edge edge, int thickness>
std::string APanel(MoxelSession& s, std::vector<std::unique_ptr<Dock>>& docks) {
    docks.push_back(std::make_unique<Dock>(s.server.display(), edge, thickness));
    return docks.back()->ok() && docks.back()->show(true) ? "" : "the panel did not show";
}

// Two monitors side by side, unlike in height, none of them primary: the first listed counts.
std::string TwoMonitors(MoxelSession& s, std::vector<std::unique_ptr<Dock>>&) {
    return Xrandr(s, {"--setmonitor", "L", "1024/270x768/203+0+256", "none"}) &&
                   Xrandr(s, {"--setmonitor", "R", "1280/338x1024/270+1024+0", "none"})
               ? ""
               : "xrandr could not set the monitors";
}

// The screen less i3bar, which i3 keeps along its bottom, wherever its font puts its top.
Box AboveI3bar(Display* dpy) {
    const Window bar = xtest::WaitForWindow(DisplayString(dpy), "i3bar for output screen", 0ms);
    const std::optional<Box> frame = bar != 0 ? FrameOf(dpy, bar) : std::nullopt;
    return {0, 0, DisplayWidth(dpy, 0), frame ? frame->y : 0};
}

template <int x, int y, int width, int height>
Box Area(Display*) {
    return {x, y, width, height};
}

class IconLands : public testing::TestWithParam<Landing> {};

TEST_P(IconLands, AtTheLowerLeftOfThePrimaryMonitorsWorkAreaWhollyOnIt) {
    const Landing& c = GetParam();
    MoxelSession session(c.screen);
    ASSERT_TRUE(session.server.ok()) << session.server.error();
    WindowManager wm(session, c.wm);
    ASSERT_EQ(wm.start(), "");
    std::vector<std::unique_ptr<Dock>> docks;
    ASSERT_EQ(c.prepare(session, docks), "");
    auto moxel = session.startMoxel();
    const unsigned long icon = session.waitForIcon();
    ASSERT_NE(icon, 0u) << "no icon; moxel said: " << moxel->output();
    xtest::DisplayPtr dpy = xtest::OpenDisplay(session.server.display());
    const Box area = c.area(dpy.get());
    ASSERT_GT(area.height, 0) << "no work area to compare with";
    std::optional<Box> place;
    // Where it lands once the window manager has placed it, and moxel has seen where.
    const bool landed = xtest::Eventually(
        [&] {
            place = PlaceOf(dpy.get(), icon);
            return place && place->x == area.x + kEdgeGap && place->bottom() == area.bottom() - kEdgeGap;
        },
        kBound, session.clients);
    EXPECT_TRUE(landed) << "the icon is at " << Describe(place) << ", the work area "
                        << Describe(area) << " (under " << NameOf(c.wm) << ")";
    const std::optional<Box> frame = FrameOf(dpy.get(), icon);
    EXPECT_TRUE(frame && area.contains(*frame)) << "its frame " << Describe(frame);
    EXPECT_TRUE(wm.running()) << NameOf(c.wm) << " has ended";
    moxel->signal(SIGTERM);
    EXPECT_EQ(moxel->wait(kBound), 0) << moxel->output();
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, IconLands,
    testing::Values(
        Landing{"bare", Wm::Bare, {}, Nothing, Area<0, 0, 1024, 768>},
        Landing{"bare_twoMonitors", Wm::Bare, {"-screen", "0", "2304x1280x24"}, TwoMonitors,
                Area<0, 256, 1024, 768>},
        Landing{"bare_bottomPanel", Wm::Bare, {}, APanel<Dock::Edge::Bottom, 40>,
                Area<0, 0, 1024, 728>},
        Landing{"twm_bottomPanel", Wm::Twm, {}, APanel<Dock::Edge::Bottom, 40>,
                Area<0, 0, 1024, 728>},
        Landing{"openbox", Wm::Openbox, {}, Nothing, Area<0, 0, 1024, 768>},
        Landing{"openbox_twoMonitors", Wm::Openbox, {"-screen", "0", "2304x1280x24"}, TwoMonitors,
                Area<0, 256, 1024, 768>},
        // Xfce's panel at the top, as Xfce has it: xfwm4 announces the work area below it.
        Landing{"xfwm4_topPanel", Wm::Xfwm4, {}, APanel<Dock::Edge::Top, 30>,
                Area<0, 30, 1024, 738>},
        Landing{"xfwm4_bottomPanel", Wm::Xfwm4, {}, APanel<Dock::Edge::Bottom, 40>,
                Area<0, 0, 1024, 728>},
        // i3 announces no work area: i3bar's own claim keeps the icon off it.
        Landing{"i3", Wm::I3, {"-screen", "0", "1280x800x24"}, Nothing, AboveI3bar}),
    named_cases::ByName());

// ---- Placed again when the monitors or the panels change ----

class IconMoves : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.server.ok()) << session.server.error();
        dpy = xtest::OpenDisplay(session.server.display());
        ASSERT_TRUE(dpy);
    }

    void startMoxel() {
        moxel = session.startMoxel();
        icon = session.waitForIcon();
        ASSERT_NE(icon, 0u) << "no icon; moxel said: " << moxel->output();
    }

    // The icon comes to the lower left of `area` within the bound.
    void expectAtLowerLeftOf(const Box& area, const char* when) {
        std::optional<Box> place;
        EXPECT_TRUE(xtest::Eventually(
            [&] {
                place = PlaceOf(dpy.get(), icon);
                return place && place->x == area.x + kEdgeGap &&
                       place->bottom() == area.bottom() - kEdgeGap;
            },
            kBound, session.clients))
            << when << ": the icon is at " << Describe(place) << ", the work area " << Describe(area);
    }

    MoxelSession session{{"-screen", "0", "1280x1024x24"}};
    xtest::DisplayPtr dpy;
    std::unique_ptr<Process> moxel;
    unsigned long icon = 0;
};

TEST_F(IconMoves, WithTheMonitorsModeAndBack) {
    startMoxel();
    if (HasFatalFailure()) return;
    expectAtLowerLeftOf({0, 0, 1280, 1024}, "at start");
    ASSERT_TRUE(Xrandr(session, {"--newmode", "1024x768", "63.50", "1024", "1072", "1176", "1328",
                                 "768", "771", "775", "798", "-hsync", "+vsync"}));
    ASSERT_TRUE(Xrandr(session, {"--addmode", "screen", "1024x768"}));
    ASSERT_TRUE(Xrandr(session, {"--output", "screen", "--mode", "1024x768"}));
    expectAtLowerLeftOf({0, 0, 1024, 768}, "at 1024 x 768");
    ASSERT_TRUE(Xrandr(session, {"--output", "screen", "--mode", "1280x1024"}));
    expectAtLowerLeftOf({0, 0, 1280, 1024}, "back at 1280 x 1024");
}

TEST_F(IconMoves, AboveAPanelThatComesAndBackWhenItGoesUnlessTheUserMovedIt) {
    startMoxel();
    if (HasFatalFailure()) return;
    Dock panel(session.server.display(), Dock::Edge::Bottom, 48);
    ASSERT_TRUE(panel.ok());
    ASSERT_TRUE(panel.show(true));
    expectAtLowerLeftOf({0, 0, 1280, 1024 - 48}, "the panel shown");
    ASSERT_TRUE(panel.show(false));
    expectAtLowerLeftOf({0, 0, 1280, 1024}, "the panel gone");

    // Dragged where the user wants it, it stays there, on the monitor still.
    const std::string& d = session.server.display();
    xtest::Xdotool(d, {"mousemove", "--window", std::to_string(icon), "10", "10"});
    xtest::Xdotool(d, {"mousedown", "1"});
    xtest::Xdotool(d, {"mousemove", "300", "200"});
    xtest::Xdotool(d, {"mousemove", "310", "210"});
    xtest::Xdotool(d, {"mouseup", "1"});
    ASSERT_TRUE(xtest::Eventually([&] { return PlaceOf(dpy.get(), icon)->x == 300; }, kBound, session.clients))
        << "the drag did not move it";
    const std::optional<Box> moved = PlaceOf(dpy.get(), icon);
    ASSERT_TRUE(panel.show(true));
    // A drop after the panel is handled after the panel's news, which came first.
    std::string error;
    ASSERT_TRUE(xtest::DropUris(d, icon, {xtest::FileUri(xtest::SamplePath("hand.cur"))}, error))
        << error;
    EXPECT_TRUE(session.probeShows(xtest::SampleArt("hand"))) << session.probeSays();
    EXPECT_EQ(PlaceOf(dpy.get(), icon), moved);
}

// ---- TopWindow where no window manager keeps the icon above ----

// A window of an application nobody here wrote, put where it covers the icon.
enum class Client { Xlogo, Gtk3, Qt5 };

struct Covering {
    const char* name;
    Wm wm;
    Client client;
};

std::vector<std::string> CommandFor(Client client, const std::string& title, int y) {
    const std::string top = std::to_string(y);
    switch (client) {
    case Client::Xlogo: return {"xlogo", "-geometry", "300x200+0+" + top, "-title", title};
    // Debian's own interpreter, which has the bindings; the drag source is a plain GTK 3 window
    // until it is pressed.
    case Client::Gtk3: return {"/usr/bin/python3", GTK3_DRAG, title, "0", top, "/dev/null"};
    case Client::Qt5: return {"/usr/bin/python3", QT5_WINDOW, title, "0", top, "300", "200"};
    }
    return {};
}

class TopWindowCase : public testing::TestWithParam<Covering> {};

// The window is put over the icon, then raised above it as a user (or xdotool) raises a window.
TEST_P(TopWindowCase, KeepsTheIconAboveAWindowRaisedOverItAndUncheckedLeavesItUnder) {
    MoxelSession session;
    ASSERT_TRUE(session.server.ok()) << session.server.error();
    WindowManager wm(session, GetParam().wm);
    ASSERT_EQ(wm.start(), "");
    auto moxel = session.startMoxel();
    const unsigned long icon = session.waitForIcon();
    ASSERT_NE(icon, 0u) << "no icon; moxel said: " << moxel->output();
    xtest::DisplayPtr dpy = xtest::OpenDisplay(session.server.display());
    std::optional<Box> place;
    ASSERT_TRUE(xtest::Eventually([&] { return (place = PlaceOf(dpy.get(), icon)).has_value(); }, kBound, session.clients));
    const std::string title = std::string("xtest cover ") + GetParam().name;
    auto client = session.startClient(CommandFor(GetParam().client, title, place->y - 60));
    const unsigned long cover = xtest::WaitForWindow(session.server.display(), title, kBound,
                                                     [&] { return session.clients.allLive(); });
    ASSERT_NE(cover, 0u) << title << " did not show";
    ASSERT_TRUE(xtest::Eventually([&] { return FrameOf(dpy.get(), cover)->intersects(*place); }, kBound, session.clients))
        << title << " is not over the icon: " << Describe(FrameOf(dpy.get(), cover));
    const auto raiseCover = [&] {
        return xtest::Xdotool(session.server.display(), {"windowraise", std::to_string(cover)}).status == 0;
    };
    ASSERT_TRUE(raiseCover());
    EXPECT_TRUE(xtest::Eventually([&] { return StackedAbove(dpy.get(), icon, cover); }, kBound, session.clients))
        << title << " stays over the icon under " << NameOf(GetParam().wm);

    ASSERT_EQ(PickFromMenu(session, icon, "t"), "");  // TopWindow unchecked
    ASSERT_TRUE(xtest::Eventually([&] { return !session.hasWmState(icon, "_NET_WM_STATE_ABOVE"); }, kBound, session.clients));
    ASSERT_TRUE(raiseCover());
    ASSERT_TRUE(xtest::Eventually([&] { return StackedAbove(dpy.get(), cover, icon); }, kBound, session.clients))
        << title << " did not go over the icon";
    // moxel has handled what came before a drop by the time the drop's arrow shows.
    std::string error;
    ASSERT_TRUE(xtest::DropUris(session.server.display(), icon,
                                {xtest::FileUri(xtest::SamplePath("hand.cur"))}, error))
        << error;
    EXPECT_TRUE(session.probeShows(xtest::SampleArt("hand"))) << session.probeSays();
    EXPECT_TRUE(StackedAbove(dpy.get(), cover, icon)) << "the icon raised itself, unchecked";
    EXPECT_TRUE(wm.running()) << NameOf(GetParam().wm) << " has ended";
    moxel->signal(SIGTERM);
    EXPECT_EQ(moxel->wait(kBound), 0) << moxel->output();
}

// Openbox and xfwm4 keep the icon above themselves: moxel leaves that to them. (i3 keeps nothing
// above, and tiles xlogo under every floating window, the icon among them.)
INSTANTIATE_TEST_SUITE_P(
    Sessions, TopWindowCase,
    testing::Values(Covering{"bare_xlogo", Wm::Bare, Client::Xlogo},
                    Covering{"bare_gtk3", Wm::Bare, Client::Gtk3},
                    Covering{"bare_qt5", Wm::Bare, Client::Qt5},
                    Covering{"twm_xlogo", Wm::Twm, Client::Xlogo},
                    Covering{"twm_qt5", Wm::Twm, Client::Qt5},
                    Covering{"openbox_xlogo", Wm::Openbox, Client::Xlogo},
                    Covering{"openbox_gtk3", Wm::Openbox, Client::Gtk3},
                    Covering{"xfwm4_qt5", Wm::Xfwm4, Client::Qt5}),
                         named_cases::ByName());

// ---- No dialog of moxel's under its icon ----

struct DialogCase {
    const char* name;
    Wm wm;
    std::vector<std::string> screen;
    const char* menuKey;  // "a": the About box, "f": the chooser
    const char* title;
    bool centred;  // on the work area, as the platform centres its boxes
};

class DialogPlace : public testing::TestWithParam<DialogCase> {};

TEST_P(DialogPlace, IsClearOfTheIconOrAboveItAndOnTheScreen) {
    const DialogCase& c = GetParam();
    MoxelSession session(c.screen);
    ASSERT_TRUE(session.server.ok()) << session.server.error();
    WindowManager wm(session, c.wm);
    ASSERT_EQ(wm.start(), "");
    auto moxel = session.startMoxel();
    const unsigned long icon = session.waitForIcon();
    ASSERT_NE(icon, 0u) << "no icon; moxel said: " << moxel->output();
    ASSERT_EQ(PickFromMenu(session, icon, c.menuKey), "");
    const unsigned long dialog = session.waitForMessageBox(c.title, kBound);
    ASSERT_NE(dialog, 0u) << "no " << c.title << "; " << session.windowsShown();
    xtest::DisplayPtr dpy = xtest::OpenDisplay(session.server.display());
    const Box screen{0, 0, DisplayWidth(dpy.get(), 0), DisplayHeight(dpy.get(), 0)};
    // What is wrong with where it is now; nothing once it is where it belongs.
    const auto misplaced = [&]() -> std::string {
        const std::optional<Box> frame = FrameOf(dpy.get(), dialog);
        const std::optional<Box> iconFrame = FrameOf(dpy.get(), icon);
        if (!frame || !iconFrame) return "gone";
        const std::string where = std::string(c.title) + " at " + Describe(frame);
        if (!screen.contains(*frame)) return where + " is off the screen";
        if (frame->intersects(*iconFrame) && !StackedAbove(dpy.get(), dialog, icon))
            return where + " lies under the icon at " + Describe(iconFrame);
        const int dx = std::abs((frame->x + frame->width / 2) - screen.width / 2);
        const int dy = std::abs((frame->y + frame->height / 2) - screen.height / 2);
        if (c.centred && (dx > 16 || dy > 16)) return where + " is not centred";
        return "";
    };
    std::string wrong;
    EXPECT_TRUE(xtest::Eventually([&] { return (wrong = misplaced()).empty(); }, kBound, session.clients))
        << wrong << " (under " << NameOf(c.wm) << ")";
    EXPECT_TRUE(wm.running()) << NameOf(c.wm) << " has ended";
    moxel->signal(SIGTERM);
    EXPECT_EQ(moxel->wait(kBound), 0) << moxel->output();
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DialogPlace,
    testing::Values(DialogCase{"bare_about", Wm::Bare, {}, "a", xtest::kTitle, true},
                    DialogCase{"bare_chooser", Wm::Bare, {}, "f", "OpenCursorFile", true},
                    DialogCase{"bare_small_chooser", Wm::Bare, {"-screen", "0", "640x480x24"}, "f",
                               "OpenCursorFile", false},
                    DialogCase{"openbox_about", Wm::Openbox, {}, "a", xtest::kTitle, true},
                    DialogCase{"openbox_chooser", Wm::Openbox, {}, "f", "OpenCursorFile", true},
                    DialogCase{"openbox_small_chooser", Wm::Openbox, {"-screen", "0", "640x480x24"},
                               "f", "OpenCursorFile", false},
                    DialogCase{"xfwm4_about", Wm::Xfwm4, {}, "a", xtest::kTitle, true},
                    DialogCase{"i3_about", Wm::I3, {"-screen", "0", "1280x800x24"}, "a",
                               xtest::kTitle, false},
                    DialogCase{"i3_chooser", Wm::I3, {"-screen", "0", "1280x800x24"}, "f",
                               "OpenCursorFile", false}),
    named_cases::ByName());

}  // namespace
