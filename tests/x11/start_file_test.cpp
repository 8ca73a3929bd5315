// moxel started with a file, on a real X server: the file's arrow as soon as the icon is up, a
// name taken from moxel's current folder, a missing file told in the box a drop of it shows;
// and moxel's statuses where it cannot start.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "instance_handover.h"
#include "moxel_session.h"
#include "xhandles.h"
#include "xproperty.h"
#include "xdnd_source.h"
#include "window_tree.h"
#include "xdotool.h"
#include "xerror_trap.h"

namespace {

using namespace std::chrono_literals;
using xtest::MoxelSession;
using xtest::Process;

// What a window shows, pixel for pixel; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned long> pixels;
    bool operator==(const Picture&) const = default;
};

Picture PictureOf(const std::string& display, unsigned long window) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
    if (!dpy) return {};
    x11::ErrorTrap trap(dpy.get());  // the window may go meanwhile
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy.get(), window, &attributes)) return {};
    XImage* image = XGetImage(dpy.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    Picture picture{attributes.width, attributes.height, {}};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return trap.failed() ? Picture{} : picture;
}

// The box once it is drawn: the same picture twice, a moment apart.
Picture SettledPicture(const std::string& display, unsigned long window) {
    Picture last = PictureOf(display, window), now;
    xtest::Eventually(
        [&] {
            now = PictureOf(display, window);
            const bool settled = !now.pixels.empty() && now == last;
            last = now;
            return settled;
        },
        5s);
    return now;
}

// The box with the keyboard, as the user sees it before pressing Enter: its button shows it has
// the focus.
Picture FocusedPicture(const std::string& display, unsigned long box) {
    xtest::Xdotool(display, {"windowfocus", "--sync", std::to_string(box)});
    return SettledPicture(display, box);
}

// moxel started in `folder` with `args`, watched by the session. One that is to be stopped leads
// a process group of its own, whose parent outside it is the test: the kernel sends SIGHUP and
// SIGCONT to a stopped process of an orphaned group as processes come and go (the test's group is
// one when the suite runs as a background job whose shell has gone), and SIGHUP ends moxel.
std::unique_ptr<Process> StartMoxelIn(MoxelSession& session, const std::string& folder,
                                      const std::vector<std::string>& args, bool ownGroup,
                                      std::string name) {
    std::vector<std::string> argv{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder, MOXEL_X11};
    argv.insert(argv.end(), args.begin(), args.end());
    xtest::ProcessOptions options;
    options.ownGroup = ownGroup;
    auto moxel = std::make_unique<Process>(
        std::move(argv), xtest::SessionEnvironment(session.server.display()), options);
    session.clients.watch(*moxel, std::move(name));
    return moxel;
}

class MoxelWithAFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.server.ok()) << session.server.error();
        ASSERT_TRUE(session.probe && session.probe->ok()) << session.probe->error();
        ASSERT_TRUE(session.original.has_value()) << "the probe cannot read its arrow";
    }

    // moxel started with `args` in the samples' folder, up to its icon.
    // `toBeStopped`: in a process group of its own (StartMoxelIn).
    void start(const std::vector<std::string>& args, bool toBeStopped = false) {
        moxel = toBeStopped ? StartMoxelIn(session, MOXEL_SAMPLES, args, true, "moxel")
                            : session.startMoxelWith(args);
        ASSERT_TRUE(moxel->started()) << moxel->error();
        icon = session.waitForIcon();
        ASSERT_NE(icon, 0u) << "no icon appeared; moxel said: " << moxel->output() << "; "
                            << session.windowsShown();
    }

    void expectProbeShowsSample(const std::string& name, std::chrono::milliseconds timeout = 10s) {
        EXPECT_TRUE(session.probeShows(xtest::SampleArt(name), timeout))
            << "wanted " << name << ", the probe sees " << session.probeSays()
            << "moxel said: " << moxel->output();
    }

    void expectEndsOnSigtermWithTheOriginalBack() {
        ASSERT_TRUE(moxel->signal(SIGTERM));
        EXPECT_EQ(moxel->wait(15s), 0) << moxel->output();
        EXPECT_TRUE(session.probeShowsOriginal()) << "the probe sees " << session.probeSays();
    }

    MoxelSession session;
    std::unique_ptr<Process> moxel;
    unsigned long icon = 0;
};

TEST_F(MoxelWithAFile, ShowsItsArrowAsSoonAsTheIconIsUpAndSigtermPutsTheOriginalBack) {
    start({xtest::SamplePath("hand.cur")});
    if (HasFatalFailure()) return;
    expectProbeShowsSample("hand");
    EXPECT_TRUE(session.windowsNamed(xtest::kTitle).size() == 1u) << session.windowsShown();
    expectEndsOnSigtermWithTheOriginalBack();
}

// moxel runs in the samples' folder: the bare name is the sample's.
TEST_F(MoxelWithAFile, TakesARelativeNameFromItsCurrentFolder) {
    start({"crosshair.cur"});
    if (HasFatalFailure()) return;
    expectProbeShowsSample("crosshair");
    // The user's drop after it is applied as ever.
    std::string error;
    ASSERT_TRUE(xtest::DropUris(session.server.display(), icon,
                                {xtest::FileUri(xtest::SamplePath("beam.cur"))}, error))
        << error;
    expectProbeShowsSample("beam");
    ASSERT_TRUE(session.pickFromMenu(icon, "c"));
    EXPECT_EQ(moxel->wait(15s), 0) << moxel->output();
    EXPECT_TRUE(session.probeShowsOriginal()) << "the probe sees " << session.probeSays();
}

// ---- A file opened with moxel while another runs: handed to that one ----

// A name handed over is a file of the new moxel's folder: one the first does not run in, where
// the same name is nothing.
constexpr const char* kElsewhere = "samples/beam.cur";

// A moxel started with a file while the first runs, from the folder above the samples'.
std::unique_ptr<Process> OpenWithMoxel(MoxelSession& session, const std::string& name) {
    return StartMoxelIn(session, std::string(MOXEL_SAMPLES) + "/..", {name}, false,
                        "the moxel given " + name);
}

// A name handed over waits on a window of the new moxel's, until the running one takes it.
bool HandoverWaiting(const std::string& display) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
    if (!dpy) return false;
    const Atom property = XInternAtom(dpy.get(), x11::kHandoverProperty, False);
    x11::ErrorTrap trap(dpy.get());  // a window may go while it is looked at
    for (const Window window : x11::ChildrenOf(dpy.get(), DefaultRootWindow(dpy.get())))
        if (x11::ReadProperty(dpy.get(), window, property)) return true;
    return false;
}

TEST_F(MoxelWithAFile, AFileOpenedWithMoxelWhileItRunsIsAppliedByTheFirst) {
    start({xtest::SamplePath("hand.cur")});
    if (HasFatalFailure()) return;
    expectProbeShowsSample("hand");
    auto opened = OpenWithMoxel(session, kElsewhere);
    EXPECT_EQ(opened->wait(15s), 0) << opened->output();
    expectProbeShowsSample("beam");
    EXPECT_EQ(session.windowsNamed(xtest::kTitle).size(), 1u) << session.windowsShown();
    EXPECT_TRUE(moxel->running());
    expectEndsOnSigtermWithTheOriginalBack();
}

// Without a file, a second moxel says "Already rxists!" and ends, as ever.
TEST_F(MoxelWithAFile, ASecondMoxelWithoutAFileSaysSoAndLeavesTheFirstsArrow) {
    start({xtest::SamplePath("hand.cur")});
    if (HasFatalFailure()) return;
    expectProbeShowsSample("hand");
    auto second = session.startMoxelWith({});
    ASSERT_TRUE(second->started());
    const unsigned long box = session.waitForMessageBox(xtest::kTitle);
    ASSERT_NE(box, 0u) << second->output();
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle)) << second->output();
    EXPECT_EQ(second->wait(10s), 0) << second->output();
    EXPECT_TRUE(moxel->running());
    expectProbeShowsSample("hand", 0ms);
    expectEndsOnSigtermWithTheOriginalBack();
}

// The box the first moxel shows for a file handed over is the one a drop of that file shows;
// each is the first box of its moxel (a box shown again keeps for a moment the look of the key
// that closed the last).
TEST_F(MoxelWithAFile, AMissingOrNoCursorFileHandedOverIsToldInTheFirstsBoxAsADropIs) {
    const std::string& d = session.server.display();
    for (const std::string name : {"missing.cur", "samples/hand.txt"}) {
        SCOPED_TRACE(name);
        std::vector<Picture> boxes;
        for (const bool dropped : {false, true}) {
            start({});
            if (HasFatalFailure()) return;
            if (dropped) {
                std::string error;
                const std::string path =
                    (std::filesystem::path(MOXEL_SAMPLES).parent_path() / name).string();
                ASSERT_TRUE(xtest::DropUris(d, icon, {xtest::FileUri(path)}, error)) << error;
            } else {
                auto opened = OpenWithMoxel(session, name);
                EXPECT_EQ(opened->wait(15s), 0) << opened->output();
            }
            const unsigned long box = session.waitForMessageBox(xtest::kTitle);
            ASSERT_NE(box, 0u) << (dropped ? "the drop" : "the file handed over") << " shows no box";
            boxes.push_back(FocusedPicture(d, box));
            ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle));
            EXPECT_TRUE(session.probeShowsOriginal(1s)) << "the probe sees " << session.probeSays();
            expectEndsOnSigtermWithTheOriginalBack();
        }
        EXPECT_FALSE(boxes[0].pixels.empty());
        EXPECT_TRUE(boxes[0] == boxes[1]) << "the boxes differ";
    }
}

// While a box is open: each waits, and once it is closed each is applied in the order it came,
// the last one winning. Two at once: both applied, in whichever order they came.
TEST_F(MoxelWithAFile, TwoFilesOpenedWhileABoxIsOpenAreAppliedInTurnTheLastWinning) {
    start({"missing.cur"});
    if (HasFatalFailure()) return;
    const unsigned long first = session.waitForMessageBox(xtest::kTitle);
    ASSERT_NE(first, 0u) << "no box for the missing file";
    for (const char* name : {"samples/hand.txt", "samples/crosshair.cur"}) {
        auto opened = OpenWithMoxel(session, name);
        EXPECT_EQ(opened->wait(15s), 0) << name << ": " << opened->output();
    }
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle));
    // The first handed over is told in a box of its own; until it is closed, the second waits.
    unsigned long next = 0;
    ASSERT_TRUE(xtest::Eventually(
        [&] {
            for (unsigned long id : session.windowsNamed(xtest::kTitle))
                if (id != icon && id != first) next = id;
            return next != 0;
        },
        10s, session.clients))
        << "no box for the file not named .CUR: " << session.windowsShown();
    EXPECT_TRUE(session.probeShowsOriginal(0ms)) << "the probe sees " << session.probeSays();
    xtest::Xdotool(session.server.display(), {"windowfocus", "--sync", std::to_string(next)});
    xtest::Xdotool(session.server.display(), {"key", "Return"});
    expectProbeShowsSample("crosshair");
    ASSERT_TRUE(xtest::Eventually([&] { return session.windowsNamed(xtest::kTitle).size() == 1u; },
                                  10s, session.clients))
        << session.windowsShown();

    std::vector<std::unique_ptr<Process>> together;
    for (const char* name : {"missing.cur", "samples/beam.cur"}) together.push_back(OpenWithMoxel(session, name));
    for (auto& opened : together) EXPECT_EQ(opened->wait(15s), 0) << opened->output();
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle)) << "no box for the missing file";
    expectProbeShowsSample("beam");
    EXPECT_TRUE(xtest::Eventually([&] { return session.windowsNamed(xtest::kTitle).size() == 1u; },
                                  10s, session.clients))
        << session.windowsShown();
    expectEndsOnSigtermWithTheOriginalBack();
}

// The first moxel is stopped when the file comes, and asked to end before it goes on: the new one
// waits for it to be gone, and then is the display's moxel, with the file.
TEST_F(MoxelWithAFile, AFileHandedToAMoxelThatIsEndingIsAppliedByTheNewOne) {
    start({xtest::SamplePath("hand.cur")}, true);
    if (HasFatalFailure()) return;
    expectProbeShowsSample("hand");
    ASSERT_TRUE(moxel->signal(SIGSTOP));
    auto opened = OpenWithMoxel(session, kElsewhere);
    ASSERT_TRUE(xtest::Eventually([&] { return HandoverWaiting(session.server.display()); }, 10s,
                                  session.clients))
        << "the new moxel handed nothing over: " << opened->output();
    ASSERT_TRUE(moxel->signal(SIGTERM));
    ASSERT_TRUE(moxel->signal(SIGCONT));
    EXPECT_EQ(moxel->wait(15s), 0) << moxel->output();
    const unsigned long second = session.waitForIcon();
    ASSERT_NE(second, 0u) << "the new moxel shows no icon: " << opened->output();
    EXPECT_TRUE(session.probeShows(xtest::SampleArt("beam")))
        << "the probe sees " << session.probeSays() << "; the new moxel said: " << opened->output();
    moxel = std::move(opened);
    expectEndsOnSigtermWithTheOriginalBack();
}

// A running moxel that never answers (stopped): the new one says so in a box and ends with 1, and
// the first, going on, applies nothing of it: what it is handed next is applied as ever.
TEST_F(MoxelWithAFile, AFileHandedToAMoxelThatDoesNotAnswerIsToldAndNeverApplied) {
    start({xtest::SamplePath("hand.cur")}, true);
    if (HasFatalFailure()) return;
    expectProbeShowsSample("hand");
    ASSERT_TRUE(moxel->running()) << "moxel said: " << moxel->output();
    ASSERT_TRUE(moxel->signal(SIGSTOP));
    struct GoOn {
        Process& process;
        ~GoOn() { process.signal(SIGCONT); }
    } goOn{*moxel};
    auto opened = OpenWithMoxel(session, "samples/hand.txt");
    ASSERT_TRUE(xtest::Eventually([&] { return HandoverWaiting(session.server.display()); }, 10s,
                                  session.clients))
        << "the new moxel handed nothing over: " << opened->output() << "; " << session.windowsShown();
    ASSERT_NE(session.waitForMessageBox("WARNING", 30s), 0u)
        << "no box from the new moxel: " << opened->output() << "; " << session.windowsShown();
    EXPECT_FALSE(HandoverWaiting(session.server.display())) << "the name was left behind";
    ASSERT_TRUE(session.dismissMessageBox("WARNING"));
    EXPECT_EQ(opened->wait(10s), 1) << opened->output();
    ASSERT_TRUE(moxel->signal(SIGCONT));
    // Had it been applied, its box would hold the next back.
    auto next = OpenWithMoxel(session, kElsewhere);
    EXPECT_EQ(next->wait(15s), 0) << next->output();
    expectProbeShowsSample("beam");
    EXPECT_EQ(session.windowsNamed(xtest::kTitle).size(), 1u) << session.windowsShown();
    expectEndsOnSigtermWithTheOriginalBack();
}

// The box shows as soon as the icon does, under the same name: the box is the larger one. It is
// held to the box a drop of the same file shows in a moxel started without one, each the first
// box of its moxel (a box shown again keeps for a moment the look of the key that closed the last).
TEST_F(MoxelWithAFile, AMissingFileIsToldInTheBoxItsDropShowsAndTheArrowStays) {
    moxel = session.startMoxelWith({"missing.cur"});
    ASSERT_TRUE(moxel->started()) << moxel->error();
    const std::string& d = session.server.display();
    std::vector<unsigned long> named;
    ASSERT_TRUE(xtest::Eventually(
        [&] { return (named = session.windowsNamed(xtest::kTitle)).size() == 2u; }, 15s,
        session.clients))
        << "no icon and box; moxel said: " << moxel->output() << "; " << session.windowsShown();
    const auto first = session.geometryOf(named[0]), second = session.geometryOf(named[1]);
    ASSERT_TRUE(first && second);
    const bool firstIsBox = first->width * first->height > second->width * second->height;
    const unsigned long atStart = firstIsBox ? named[0] : named[1];
    const Picture started = FocusedPicture(d, atStart);
    ASSERT_FALSE(started.pixels.empty());
    xtest::Xdotool(d, {"key", "Return"});
    EXPECT_TRUE(xtest::Eventually([&] { return session.windowsNamed(xtest::kTitle).size() == 1u; }, 5s));
    EXPECT_TRUE(session.probeShowsOriginal(1s)) << "the probe sees " << session.probeSays();
    expectEndsOnSigtermWithTheOriginalBack();

    start({});
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(xtest::DropUris(d, icon, {xtest::FileUri(xtest::SamplePath("missing.cur"))}, error))
        << error;
    const unsigned long afterDrop = session.waitForMessageBox(xtest::kTitle);
    ASSERT_NE(afterDrop, 0u) << "a drop of the missing file shows no box";
    EXPECT_TRUE(FocusedPicture(d, afterDrop) == started) << "the boxes differ";
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle));
    EXPECT_TRUE(session.probeShowsOriginal(1s)) << "the probe sees " << session.probeSays();
    expectEndsOnSigtermWithTheOriginalBack();
}

// A server without XFIXES cannot have its arrow changed: moxel says so and ends with 1, before
// any icon shows.
TEST(MoxelCannotStart, OnAServerWithoutXfixesItSaysSoAndEndsWithOne) {
    xtest::XServer server({"-extension", "XFIXES"});
    ASSERT_TRUE(server.ok()) << server.error();
    Process moxel({MOXEL_X11, xtest::SamplePath("hand.cur")}, xtest::SessionEnvironment(server.display()));
    ASSERT_TRUE(moxel.started()) << moxel.error();
    const unsigned long box = xtest::WaitForWindow(server.display(), "WARNING", 15s);
    ASSERT_NE(box, 0u) << "no warning; moxel said: " << moxel.output() << "; " << server.state();
    EXPECT_EQ(xtest::WaitForWindow(server.display(), xtest::kTitle, 0ms), 0u) << "an icon showed";
    xtest::Xdotool(server.display(), {"windowfocus", "--sync", std::to_string(box)});
    xtest::Xdotool(server.display(), {"key", "Return"});
    EXPECT_EQ(moxel.wait(10s), 1) << moxel.output();
}

}  // namespace
