// moxel in a GNOME session: mutter 43 nested on an Xvfb of the test's own (`mutter --nested
// --wayland`), which draws its cursor in software into its window there, so that a screenshot of
// the Xvfb shows it. mutter follows GNOME's cursor-theme setting at once; after SIGTERM and
// SIGKILL (the guardian) its cursor is what it was, dconf holds exactly what it held (a value set,
// or none), and nothing of MOXEL's is left in the home.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "guardian_processes.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "private_bus.h"
#include "session_folder.h"
#include "process.h"
#include "sway_session.h"
#include "xserver.h"

namespace {

namespace fs = std::filesystem;
using waylandtest::Await;
using waylandtest::kBound;
using waylandtest::Screenshot;

constexpr int kPointerX = 300, kPointerY = 300;  // inside mutter's window, over its background
// Side of the square compared around the pointer: it starts at 300 - 24 = 276 and covers pixels
// 276 to 323 in both directions. Art() breaks its lines at the same width.
constexpr int kSide = 48;

// A square region as text art, for failure messages: black '#', white 'O', anything else '.'.
std::string Art(const std::vector<unsigned char>& region) {
    std::string text;
    // Three bytes make a pixel, and the red one alone picks its character. The bound leaves out an
    // incomplete last pixel, and an empty region gives empty text.
    for (std::size_t i = 0; i + 2 < region.size(); i += 3) {
        text += region[i] < 60 ? '#' : region[i] > 200 ? 'O' : '.';
        if ((i / 3 + 1) % kSide == 0) text += '\n';
    }
    return text;
}

// A nested mutter with its Xvfb, bus and home, built step by step in the constructor. The first
// step that fails leaves its reason in problem_ and the later ones undone, so a test must see
// problem() empty before it calls anything else: bus, mutter or display connection may still be
// null.
class MutterSession {
public:
    MutterSession() {
        if (!folder_.ok()) {
            problem_ = "no folder for the session";
            return;
        }
        if (!xvfb_.ok()) {
            problem_ = "no Xvfb: " + xvfb_.error();
            return;
        }
        // Needed ahead of any start(), since common() hands out this bus's address and gsettings
        // reaches dconf through it.
        bus_ = std::make_unique<waylandtest::PrivateBus>(folder_.path(), folder_.runtime(), folder_.home());
        if (!bus_->problem().empty()) {
            problem_ = bus_->problem();
            return;
        }
        // The arrow compared at its own size.
        auto size = start({"gsettings", "set", "org.gnome.desktop.interface", "cursor-size", "32"});
        if (size->wait(std::chrono::milliseconds(kBound)) != 0) {
            problem_ = "gsettings could not set the cursor size: " + size->output();
            return;
        }
        mutter_ = std::make_unique<xtest::Process>(
            std::vector<std::string>{"mutter", "--nested", "--wayland"},
            common({"DISPLAY=" + xvfb_.display(), "XAUTHORITY"}));
        // mutter counts as up once three things are there: the X display named in its output, the
        // cookie file for it and the Wayland socket. A mutter that has ended also stops the wait,
        // so running() is asked again afterwards.
        const bool up = Await([&] {
            if (!mutter_->running()) return true;
            const std::string said = mutter_->output();
            // The searched words are 25 characters long, and the display's name runs from their
            // end to the comma: "Using public X11 display :1," gives ":1".
            const auto at = said.find("Using public X11 display ");
            if (at != std::string::npos && xDisplay_.empty())
                xDisplay_ = said.substr(at + 25, said.find(',', at) - at - 25);
            for (const auto& entry : fs::directory_iterator(folder_.runtime()))
                if (entry.path().filename().string().starts_with(".mutter-Xwaylandauth."))
                    xauthority_ = entry.path().string();
            return !xDisplay_.empty() && !xauthority_.empty() && fs::exists(folder_.runtime() + "/wayland-0");
        });
        if (!up || !mutter_->running()) {
            problem_ = "mutter did not start: " + mutter_->output();
            return;
        }
        // This connection goes to the Xvfb around mutter, not to mutter's own Xwayland, so pointer
        // moves and screenshots work from outside the session.
        dpy_ = xtest::OpenDisplay(xvfb_.display());
        if (!dpy_) problem_ = "cannot open the Xvfb";
    }

    // The connection closes while the Xvfb still runs, and mutter ends before the bus it uses. The
    // Xvfb and then the folder follow, as members are destroyed in reverse of their declaration.
    ~MutterSession() {
        dpy_.reset();
        if (mutter_) {
            mutter_->signal(SIGTERM);
            if (!mutter_->wait(std::chrono::milliseconds(kBound))) ADD_FAILURE() << "mutter did not end";
        }
        bus_.reset();
    }

    const std::string& problem() const { return problem_; }
    const std::string& home() const { return folder_.home(); }
    const std::string& xDisplay() const { return xDisplay_; }

    // What a program of the GNOME session has: mutter's Xwayland and its cookie, its Wayland
    // display, the session's bus and folders.
    std::vector<std::string> environment() const {
        return common({"DISPLAY=" + xDisplay_, "XAUTHORITY=" + xauthority_, "WAYLAND_DISPLAY=wayland-0"});
    }

    // The environment is taken as it stands at the call. For the constructor's gsettings, run
    // before mutter, DISPLAY and XAUTHORITY are still empty; it needs the bus, not a display.
    std::unique_ptr<xtest::Process> start(std::vector<std::string> argv) {
        return std::make_unique<xtest::Process>(std::move(argv), environment());
    }

    // The whole database as text, so that two dumps are equal only if no key was added, dropped or
    // changed. The constructor's cursor-size is part of it.
    std::string dconfDump() {
        auto dconf = start({"dconf", "dump", "/"});
        EXPECT_EQ(dconf->wait(std::chrono::milliseconds(kBound)), 0) << dconf->output();
        return dconf->output();
    }

    // The pointer of the Xvfb, which mutter's window passes on as its own, brought to (x, y) from
    // outside its window.
    void pointerAt(int x, int y) {
        XWarpPointer(dpy_.get(), None, DefaultRootWindow(dpy_.get()), 0, 0, 0, 0, x, y);
        // Waits until the X server has handled the move, so that a screenshot taken next cannot
        // come ahead of it.
        XSync(dpy_.get(), False);
    }

    Screenshot screenshot() {
        Screenshot shot;
        XWindowAttributes root{};
        XGetWindowAttributes(dpy_.get(), DefaultRootWindow(dpy_.get()), &root);
        XImage* image = XGetImage(dpy_.get(), DefaultRootWindow(dpy_.get()), 0, 0, root.width,
                                  root.height, AllPlanes, ZPixmap);
        if (image == nullptr) return shot;
        shot.width = root.width;
        shot.height = root.height;
        for (int y = 0; y < root.height; ++y)
            for (int x = 0; x < root.width; ++x) {
                // Red, green and blue lie from bit 16 downwards, and each cast keeps the low eight
                // bits: 0x112233 is stored as 0x11, 0x22, 0x33.
                const unsigned long pixel = XGetPixel(image, x, y);
                shot.rgb.push_back(static_cast<unsigned char>(pixel >> 16));
                shot.rgb.push_back(static_cast<unsigned char>(pixel >> 8));
                shot.rgb.push_back(static_cast<unsigned char>(pixel));
            }
        XDestroyImage(image);
        return shot;
    }

    // Tries until `shows` accepts a fresh screenshot or the bound has passed. `shows` runs once a
    // try, so what a caller's lambda stores is from the latest shot, which on success is the
    // accepted one.
    template <typename Condition>
    bool awaitShot(const std::string& what, Condition shows) {
        const bool came = Await([&] {
            // One pixel aside and back again: a warp to where the pointer already is would be no
            // motion for mutter to act on.
            pointerAt(kPointerX + 1, kPointerY);
            pointerAt(kPointerX, kPointerY);
            return shows(screenshot());
        });
        if (!came) ADD_FAILURE() << "within " << kBound.count() << " s, mutter never showed " << what;
        return came;
    }

private:
    std::vector<std::string> common(std::vector<std::string> more) const {
        std::vector<std::string> env = folder_.environment();
        env.insert(env.end(), {"XDG_DATA_DIRS=/usr/local/share:/usr/share",
            "DBUS_SESSION_BUS_ADDRESS=" + (bus_ ? bus_->address() : std::string()), "NO_AT_BRIDGE=1",
            "SWAYSOCK", "XCURSOR_THEME", "XCURSOR_SIZE", "GSETTINGS_BACKEND", "GSETTINGS_SCHEMA_DIR",
            "WAYLAND_DISPLAY"});
        // The caller's entries go last, after the bare WAYLAND_DISPLAY, which environment() names
        // again with a value.
        env.insert(env.end(), more.begin(), more.end());
        return env;
    }

    waylandtest::SessionFolder folder_{"moxel-mutter"};  // outlives the session's programs
    std::string xDisplay_, xauthority_, problem_;
    xtest::XServer xvfb_;
    std::unique_ptr<waylandtest::PrivateBus> bus_;
    std::unique_ptr<xtest::Process> mutter_;
    xtest::DisplayPtr dpy_;
};

struct Case {
    const char* name;
    int signal;
    bool themeSet;  // dconf holds a cursor theme before
};

class MutterArrow : public ::testing::TestWithParam<Case> {};

TEST_P(MutterArrow, ShowsMoxelsArrowAtOnceAndPutsTheSettingBack) {
    if (::access("/usr/bin/mutter", X_OK) != 0) GTEST_SKIP() << "mutter is not installed (Debian package mutter)";
    MutterSession session;
    ASSERT_EQ(session.problem(), "");
    if (GetParam().themeSet) {
        auto set = session.start({"gsettings", "set", "org.gnome.desktop.interface", "cursor-theme", "Adwaita"});
        ASSERT_EQ(set->wait(std::chrono::milliseconds(kBound)), 0) << set->output();
    }
    const std::string dconfBefore = session.dconfDump();
    // Checks the case's own premise: a theme left over where none should be, or one that was not
    // stored, would make the comparison at the end prove nothing.
    EXPECT_EQ(dconfBefore.find("cursor-theme=") != std::string::npos, GetParam().themeSet) << dconfBefore;

    const cursorart::Art art = xtest::SampleArt("hand");
    std::vector<unsigned char> before;
    // mutter draws its cursor once the pointer has come into its window.
    ASSERT_TRUE(session.awaitShot("its own cursor", [&](const Screenshot& shot) {
        // Overwritten at each try, so it ends up holding the square from the accepted shot, the
        // one that the last screenshots must match byte for byte.
        before = shot.region(kPointerX - kSide / 2, kPointerY - kSide / 2, kSide);
        // Drawn: the theme's arrow has its white in view, on mutter's black.
        return ArtMisses(shot, art, kPointerX, kPointerY) != 0 &&
               std::any_of(before.begin(), before.end(), [](unsigned char c) { return c > 200; });
    }));

    xtest::Process moxel({MOXEL_X11, xtest::SamplePath("hand.cur")}, session.environment());
    EXPECT_TRUE(session.awaitShot("its cursor as MOXEL's hand", [&](const Screenshot& shot) {
        return ArtMisses(shot, art, kPointerX, kPointerY) == 0;
    })) << moxel.output();

    ASSERT_TRUE(moxel.signal(GetParam().signal));
    // After SIGKILL moxel can put nothing back itself, so the test waits until no guardian of this
    // display is left. After the other signals moxel has to end by itself with status 0.
    if (GetParam().signal == SIGKILL)
        EXPECT_EQ(xtest::AwaitGuardiansOf(session.xDisplay(), std::chrono::seconds(30)), std::vector<pid_t>{})
            << "the guardian did not end";
    else
        EXPECT_EQ(moxel.wait(std::chrono::seconds(30)), 0) << moxel.output();
    // Kept outside the lambda for the failure message, which tells whether the hand was still
    // showing and draws the last square seen.
    Screenshot last;
    EXPECT_TRUE(session.awaitShot("its cursor as before", [&](const Screenshot& shot) {
        last = shot;
        return shot.region(kPointerX - kSide / 2, kPointerY - kSide / 2, kSide) == before;
    })) << moxel.output() << "; the hand showed there: " << (ArtMisses(last, art, kPointerX, kPointerY) == 0)
        << "; dconf: " << session.dconfDump() << "; before:\n" << Art(before) << "after:\n"
        << Art(last.region(kPointerX - kSide / 2, kPointerY - kSide / 2, kSide));
    // Equality of the full text also catches a theme written back where none was set: the look
    // could be right while a cursor-theme line had been added.
    EXPECT_EQ(session.dconfDump(), dconfBefore);
    for (const char* left : {"/.icons/moxel-arrow-a", "/.icons/moxel-arrow-b",
                             "/.local/state/moxel/session-arrow"})
        EXPECT_FALSE(fs::exists(session.home() + left)) << left << " is left";
}

INSTANTIATE_TEST_SUITE_P(Endings, MutterArrow,
                         ::testing::Values(Case{"SIGTERM_ThemeUnset", SIGTERM, false},
                                           Case{"SIGKILL_ThemeSet", SIGKILL, true},
                                           Case{"SIGINT_ThemeSet", SIGINT, true},
                                           Case{"SIGKILL_ThemeUnset", SIGKILL, false}),
                         named_cases::ByName());

}  // namespace
