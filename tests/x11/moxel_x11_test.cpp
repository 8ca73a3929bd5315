// moxel on a real X server: through its icon, its menu, its dialogs and drops, an unrelated
// client's arrow becomes the chosen cursor, and comes back however moxel ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "guardian_processes.h"
#include "named_cases.h"
#include "moxel_session.h"
#include "xdnd_source.h"
#include "xdotool.h"
#include "xerror_trap.h"

namespace {

using named_cases::PrintTo;

using namespace std::chrono_literals;
using xtest::MoxelSession;
using xtest::Process;

class MoxelOnX : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.server.ok()) << session.server.error();
        ASSERT_TRUE(session.probe && session.probe->ok()) << session.probe->error();
        ASSERT_TRUE(session.original.has_value()) << "the probe cannot read its arrow";
        startDesktop();
        if (HasFatalFailure()) return;
        counter = xtest::OpenDisplay(session.server.display());
        ASSERT_TRUE(counter);
        start();
        if (HasFatalFailure()) return;
        icon = session.waitForIcon();
        ASSERT_NE(icon, 0u) << "no icon appeared; moxel said: " << moxel->output() << "; "
                            << session.windowsShown() << describeDesktop() << "; "
                            << session.server.state();
        // Its guardian is started before its display is opened.
        moxelAndGuardian = xtest::GuardiansOf(moxel->pid());
        moxelAndGuardian.push_back(moxel->pid());
        ASSERT_GE(xtest::ServerClientsOf(counter.get(), moxelAndGuardian), 0)
            << "the server cannot tell its clients' processes";
    }

    // What else runs on the desktop before moxel starts; nothing but the probe here.
    virtual void startDesktop() {}
    // How that is now, for failure messages.
    virtual std::string describeDesktop() { return ""; }

    // Starts moxel, up to where its icon is to show.
    virtual void start() {
        moxel = session.startMoxel();
        ASSERT_TRUE(moxel->started()) << moxel->error();
    }

    void drop(const std::vector<std::string>& uris) {
        std::string error;
        ASSERT_TRUE(xtest::DropUris(session.server.display(), icon, uris, error)) << error;
    }

    void dropSample(const std::string& name) { drop({xtest::FileUri(xtest::SamplePath(name + ".cur"))}); }

    void expectProbeShowsSample(const std::string& name) {
        EXPECT_TRUE(session.probeShows(xtest::SampleArt(name)))
            << "wanted " << name << ", the probe sees " << session.probeSays()
            << "moxel said: " << moxel->output();
    }

    // File, then the sample chosen in the file chooser: the probe sees it.
    void chooseSample(const std::string& name) {
        ASSERT_TRUE(session.pickFromMenu(icon, "f"));
        ASSERT_TRUE(session.chooseInFileChooser(name + ".cur"));
        expectProbeShowsSample(name);
    }

    // Close from the menu ends moxel with 0 and the original arrow back.
    void closeFromMenu() {
        ASSERT_TRUE(session.pickFromMenu(icon, "c"));
        expectEndsWithOriginalBack(0);
    }

    // moxel ends with `code`, and the probe has its original arrow back, exactly.
    void expectEndsWithOriginalBack(int code) {
        EXPECT_EQ(moxel->wait(15s), code) << moxel->output();
        EXPECT_TRUE(session.probeShowsOriginal()) << "the probe sees " << session.probeSays();
        expectOnlyTheRestoredGenerationLeft();
    }

    // Of moxel's clients of the server, its connections and its guardian's, the one left is the
    // generation that put the original back, retained: nothing else of it, connected or retained.
    void expectOnlyTheRestoredGenerationLeft() {
        int clients = 0;
        EXPECT_TRUE(xtest::Eventually(
            [&] { return (clients = xtest::ServerClientsOf(counter.get(), moxelAndGuardian)) == 1; },
            10s))
            << clients << " clients of moxel's and its guardian's";
        EXPECT_EQ(xtest::WaitForOneRetainedGeneration(counter.get()), 1)
            << xtest::DescribeRetainedGenerations(counter.get()) << "; moxel was " << moxel->pid();
    }

    MoxelSession session;
    xtest::DisplayPtr counter;
    std::vector<pid_t> moxelAndGuardian;  // the processes whose clients are moxel's
    std::unique_ptr<Process> moxel;
    unsigned long icon = 0;
};

int GuardiansOf(pid_t parent) { return static_cast<int>(xtest::GuardiansOf(parent).size()); }

// The process has ended, whether or not whoever inherited it has reaped it yet.
bool Ended(pid_t pid) {
    std::string stat;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
    const std::size_t name = stat.rfind(')');
    return name == std::string::npos || stat.compare(name, 3, ") Z") == 0;
}

TEST_F(MoxelOnX, AtStartNothingChangesAndTheIconStaysOutOfTheTaskBarAndTheFocus) {
    EXPECT_TRUE(session.probeShowsOriginal(1s)) << session.probeSays();
    EXPECT_TRUE(session.hasWmState(icon, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(session.refusesFocus(icon));
    EXPECT_TRUE(moxel->running());
    EXPECT_TRUE(xtest::Eventually([&] { return GuardiansOf(moxel->pid()) == 1; }, 5s, session.clients))
        << GuardiansOf(moxel->pid()) << " guardians";
    EXPECT_TRUE(session.windowsNamed("WARNING").empty());
}

// moxel whose guardian cannot start, since no socket pair can be made for it: it says so in a
// box before its icon shows, once, and runs on without it.
class MoxelWithoutItsGuardian : public MoxelOnX {
protected:
    void start() override {
        moxel = session.startMoxel({FAILING_SOCKETPAIR});
        ASSERT_TRUE(moxel->started()) << moxel->error();
        ASSERT_TRUE(session.dismissMessageBox("WARNING")) << "no warning; moxel said: "
                                                           << moxel->output();
    }
};

TEST_F(MoxelWithoutItsGuardian, SaysSoOnceAtStartAndRunsWithoutIt) {
    EXPECT_EQ(GuardiansOf(moxel->pid()), 0);
    dropSample("hand");
    expectProbeShowsSample("hand");
    EXPECT_TRUE(session.windowsNamed("WARNING").empty()) << "told more than once";
    closeFromMenu();
}

TEST_F(MoxelOnX, FileChosenInTheChooserBecomesTheArrowAndCloseBringsTheOriginalBack) {
    chooseSample("crosshair");
    closeFromMenu();
}

TEST_F(MoxelOnX, EveryClientsArrowChangesWhateverNameItWasLoadedBy) {
    xtest::Probe byDefault(session.server.display(), "default", false, 100, 300);
    xtest::Probe byFont(session.server.display(), "left_ptr", true, 300, 300);
    ASSERT_TRUE(byDefault.ok() && byFont.ok());
    auto defaultBefore = byDefault.read(), fontBefore = byFont.read();
    ASSERT_TRUE(defaultBefore && fontBefore);

    dropSample("hand");
    expectProbeShowsSample("hand");
    auto hand = xtest::SampleArt("hand");
    auto wantHand = [&](const xtest::CursorImage& image) { return xtest::ShowsArt(image, hand); };
    EXPECT_TRUE(byDefault.readUntil(wantHand, 5s).has_value() &&
                xtest::ShowsArt(*byDefault.read(), hand));
    EXPECT_TRUE(byFont.readUntil(wantHand, 5s).has_value() && xtest::ShowsArt(*byFont.read(), hand));

    ASSERT_TRUE(moxel->signal(SIGTERM));
    expectEndsWithOriginalBack(0);
    EXPECT_EQ(byDefault.read(), defaultBefore);
    EXPECT_EQ(byFont.read(), fontBefore);
}

// moxel opens its arrow's connections only once its icon is shown: a drop as soon as the icon
// is there still changes every arrow, a client started after the drop is shown ours as its
// arrow comes into view, and the end leaves nothing of moxel but the restored generation.
TEST_F(MoxelOnX, ADropAsSoonAsTheIconShowsChangesTheArrowAndLaterClientsFollow) {
    dropSample("hand");
    expectProbeShowsSample("hand");
    const auto hand = xtest::SampleArt("hand");
    auto wantHand = [&](const xtest::CursorImage& image) { return xtest::ShowsArt(image, hand); };
    xtest::Probe later(session.server.display(), "left_ptr", false, 200, 300);
    ASSERT_TRUE(later.ok()) << later.error();
    const auto shown = later.readUntil(wantHand, 5s);
    EXPECT_TRUE(shown && xtest::ShowsArt(*shown, hand))
        << "a client started after the drop does not show the dropped arrow";

    ASSERT_TRUE(moxel->signal(SIGTERM));
    expectEndsWithOriginalBack(0);
}

// Another client has marked xlogo's window as a generation of moxel's arrow and named it on the
// root, as anyone on the display can, before moxel starts: the drop still changes the arrow, and
// xlogo goes on.
class MoxelBesideAForgedGeneration : public MoxelOnX {
protected:
    void startDesktop() override {
        xlogo = session.startClient({"xlogo", "-geometry", "100x100+40+40"});
        window = xtest::WaitForWindow(session.server.display(), "xlogo", 10s);
        ASSERT_NE(window, 0u) << "no xlogo; " << session.windowsShown();
        xtest::DisplayPtr forger = xtest::OpenDisplay(session.server.display());
        ASSERT_TRUE(forger && xtest::ForgeGeneration(forger.get(), window));
    }
    std::unique_ptr<Process> xlogo;
    unsigned long window = 0;
};

TEST_F(MoxelBesideAForgedGeneration, ADropChangesTheArrowAndEndsNoOtherClient) {
    dropSample("hand");
    expectProbeShowsSample("hand");
    EXPECT_TRUE(xlogo->running()) << "the drop ended xlogo";
    EXPECT_TRUE(session.geometryOf(window)) << "the drop ended xlogo's connection";
    // Its marked window would count as a generation at the end.
    xlogo.reset();
    ASSERT_TRUE(session.pickFromMenu(icon, "c"));
    expectEndsWithOriginalBack(0);
}

// moxel's connection that watches arrows come into view is cut, as xkill cuts one: moxel opens
// another, so that a client started later still shows the dropped arrow.
TEST_F(MoxelOnX, ItsWatchCutOffAClientStartedLaterStillShowsTheDroppedArrow) {
    dropSample("hand");
    expectProbeShowsSample("hand");
    // The watch is the one connection of moxel's that makes no window.
    auto watches = [&] {
        std::vector<xtest::Connection> windowless;
        for (const xtest::Connection& c : xtest::ConnectionsOf(counter.get(), moxel->pid()))
            if (c.windows == 0) windowless.push_back(c);
        return windowless;
    };
    const std::vector<xtest::Connection> watch = watches();
    ASSERT_EQ(watch.size(), 1u) << "not one windowless connection of moxel's";
    ASSERT_NE(watch.front().resource, 0u);
    {
        xtest::DisplayPtr killer = xtest::OpenDisplay(session.server.display());
        ASSERT_TRUE(killer);
        XKillClient(killer.get(), watch.front().resource);
        XSync(killer.get(), False);  // gone once the kill is done; the server may reuse its base
    }
    EXPECT_TRUE(xtest::Eventually([&] { return watches().size() == 1; }, 10s, session.clients))
        << "moxel opened no new watch";

    const auto hand = xtest::SampleArt("hand");
    xtest::Probe later(session.server.display(), "left_ptr", false, 200, 300);
    ASSERT_TRUE(later.ok()) << later.error();
    const auto shown =
        later.readUntil([&](const xtest::CursorImage& image) { return xtest::ShowsArt(image, hand); }, 10s);
    EXPECT_TRUE(shown && xtest::ShowsArt(*shown, hand))
        << "a client started after the watch was cut shows " << xtest::Describe(shown);
    dropSample("crosshair");
    expectProbeShowsSample("crosshair");
    ASSERT_TRUE(session.pickFromMenu(icon, "c"));
    expectEndsWithOriginalBack(0);
}

TEST_F(MoxelOnX, ALaterDropReplacesTheEarlierOneAndTheLastFileDroppedWins) {
    dropSample("beam");
    expectProbeShowsSample("beam");
    drop({xtest::FileUri(xtest::SamplePath("beam.cur")), "http://example.org/x.cur",
          xtest::FileUri(xtest::SamplePath("crosshair.cur"))});
    expectProbeShowsSample("crosshair");
}

TEST_F(MoxelOnX, ADroppedNameWithSpacesAndEscapesReachesTheProgramDecoded) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("moxel x11 " + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "hand 100%.cur";
    std::filesystem::copy_file(xtest::SamplePath("hand.cur"), file,
                               std::filesystem::copy_options::overwrite_existing);
    drop({xtest::FileUri(file.string())});
    expectProbeShowsSample("hand");
    std::filesystem::remove_all(dir);
}

// A drag held over the icon, as a user holds one: its data is asked for while it hovers, and a
// drop takes that data only while it is still the drag's.
enum class WhileHeld { Nothing, OwnedAnew, Leaves };

struct HeldDragCase {
    const char* name;
    WhileHeld meanwhile;
    const char* shown;  // the sample the arrow becomes; none for the original
    int served;         // requests for the data the source served
};

class HeldOverTheIcon : public MoxelOnX, public testing::WithParamInterface<HeldDragCase> {};

TEST_P(HeldOverTheIcon, ADropTakesOnlyWhatTheDragHoldsAtTheDrop) {
    xtest::HeldDrag drag(session.server.display(), icon,
                         {xtest::FileUri(xtest::SamplePath("hand.cur"))});
    // Asked for while it hovers.
    ASSERT_TRUE(drag.hoverUntilAsked(1)) << drag.error();
    switch (GetParam().meanwhile) {
        case WhileHeld::Nothing: ASSERT_TRUE(drag.drop()) << drag.error(); break;
        case WhileHeld::OwnedAnew:
            ASSERT_TRUE(drag.holdInstead({xtest::FileUri(xtest::SamplePath("crosshair.cur"))}));
            ASSERT_TRUE(drag.drop()) << drag.error();
            break;
        case WhileHeld::Leaves:
            ASSERT_TRUE(drag.leave());
            ASSERT_TRUE(drag.hover(300ms)) << "nothing more is asked, nothing refused";
            break;
    }
    EXPECT_EQ(drag.served(), GetParam().served);
    if (GetParam().shown != nullptr) {
        expectProbeShowsSample(GetParam().shown);
    } else {
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(session.probe->read() == session.original) << "the probe sees " << session.probeSays();
    }
    // What came early for this drag is nothing for the next one.
    dropSample("beam");
    expectProbeShowsSample("beam");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldOverTheIcon,
    testing::Values(HeldDragCase{"dropAfterAHover", WhileHeld::Nothing, "hand", 1},
                    HeldDragCase{"ownedAnewBeforeTheDrop", WhileHeld::OwnedAnew, "crosshair", 2},
                    HeldDragCase{"leftWithoutADrop", WhileHeld::Leaves, nullptr, 1}),
    named_cases::ByName());

// A drag from a client nobody here wrote (GTK 3, Qt 5), driven by the pointer as a user drags:
// over the icon until moxel takes it, then dropped on it or taken away and let go elsewhere.
struct RealDragCase {
    const char* name;
    const char* script;  // TITLE X Y FILE: a window that drags FILE when pressed, saying how it goes
    bool dropped;
};

// The drag source's own word on its drag: what it has said so far, and waits for what it says
// next, with the pointer held where the drag is to be.
class SaidByTheSource {
public:
    SaidByTheSource(Process& source, const std::string& display)
        : source_(source), display_(display) {}

    // Until the source's last word is `word`. With a place, the pointer is moved there and
    // nudged by a pixel now and then, as a hand holding a drag does: each move tells the source
    // anew where it is, and the window there answers anew.
    testing::AssertionResult says(const std::string& word, std::optional<std::pair<int, int>> at = {}) {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        for (int nudge = 0;; ++nudge) {
            if (at)
                xtest::Xdotool(display_, {"mousemove", std::to_string(at->first + nudge % 2),
                                          std::to_string(at->second)});
            xtest::Eventually([&] { return last() == word || !source_.running(); }, 250ms);
            if (last() == word) return testing::AssertionSuccess();
            if (!source_.running() || std::chrono::steady_clock::now() >= deadline) break;
        }
        return testing::AssertionFailure()
               << "the drag source did not say \"" << word << "\" within 15 s"
               << (source_.running() ? "" : " and has ended") << "; its output:\n"
               << source_.output();
    }

private:
    // Its last line of those it says of the drag; its toolkit may write other lines.
    std::string last() const {
        std::istringstream lines(source_.output());
        std::string line, word;
        while (std::getline(lines, line))
            if (line == "begun" || line == "accepted" || line == "refused" || line == "copied" ||
                line == "none")
                word = line;
        return word;
    }

    Process& source_;
    const std::string& display_;
};

class DraggedFromARealClient : public MoxelOnX, public testing::WithParamInterface<RealDragCase> {};

TEST_P(DraggedFromARealClient, DropsOnTheIconOrLeavesItAsItWas) {
    const std::string& display = session.server.display();
    const std::string title = std::string("moxel test drag ") + GetParam().name;
    // Debian's own interpreter, which has the bindings.
    std::unique_ptr<Process> client = session.startClient(
        {"/usr/bin/python3", GetParam().script, title, "400", "100", xtest::SamplePath("hand.cur")},
        xtest::Output::Combined);
    ASSERT_TRUE(client->started()) << client->error();
    const unsigned long source =
        xtest::WaitForWindow(display, title, 15s, [&] { return client->running(); });
    ASSERT_NE(source, 0u) << (client->running() ? "no window \"" + title + "\" within 15 s"
                                                : "the drag source ended before its window showed")
                          << "; its output:\n"
                          << client->output();
    const auto from = session.geometryOf(source);
    const auto to = session.geometryOf(icon);
    ASSERT_TRUE(from && to);
    const int fromX = from->x + 100, fromY = from->y + 100;
    const int toX = to->x + to->width / 2, toY = to->y + to->height / 2;
    SaidByTheSource drag(*client, display);
    ASSERT_EQ(xtest::Xdotool(display, {"mousemove", std::to_string(fromX), std::to_string(fromY),
                                       "mousedown", "1"})
                  .status,
              0);
    // Past the toolkit's threshold, the drag begins; over the icon, moxel takes it.
    ASSERT_TRUE(drag.says("begun", std::pair{fromX + 20, fromY + 20}));
    ASSERT_TRUE(drag.says("accepted", std::pair{toX, toY}));
    // Away over the bare root, which takes no drag.
    if (!GetParam().dropped) {
        ASSERT_TRUE(drag.says("refused", std::pair{toX + 300, toY - 300}));
    }
    ASSERT_EQ(xtest::Xdotool(display, {"mouseup", "1"}).status, 0);
    ASSERT_TRUE(drag.says(GetParam().dropped ? "copied" : "none"));
    if (GetParam().dropped) {
        expectProbeShowsSample("hand");
    } else {
        EXPECT_FALSE(xtest::Eventually([&] { return session.probe->read() != session.original; },
                                       500ms))
            << "the probe sees " << session.probeSays();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DraggedFromARealClient,
    testing::Values(RealDragCase{"qt5_droppedOnTheIcon", QT5_DRAG, true},
                    RealDragCase{"qt5_takenAwayAgain", QT5_DRAG, false},
                    RealDragCase{"gtk3_droppedOnTheIcon", GTK3_DRAG, true},
                    RealDragCase{"gtk3_takenAwayAgain", GTK3_DRAG, false}),
    named_cases::ByName());

class EndingSignal : public MoxelOnX, public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsThroughTheWindowAndPutsTheArrowBack) {
    dropSample("beam");
    expectProbeShowsSample("beam");
    ASSERT_TRUE(moxel->signal(GetParam()));
    expectEndsWithOriginalBack(0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& signal) {
                             return std::string(sigabbrev_np(signal.param));
                         });

TEST_F(MoxelOnX, KilledOutrightTheGuardianPutsTheArrowBack) {
    dropSample("crosshair");
    expectProbeShowsSample("crosshair");
    ASSERT_TRUE(moxel->signal(SIGKILL));
    EXPECT_EQ(moxel->wait(10s), 128 + SIGKILL);
    EXPECT_TRUE(session.probeShowsOriginal(15s)) << "the probe sees " << session.probeSays();
    expectOnlyTheRestoredGenerationLeft();
}

TEST_F(MoxelOnX, ItsDisplayConnectionCutTheGuardianPutsTheArrowBack) {
    dropSample("crosshair");
    expectProbeShowsSample("crosshair");
    ASSERT_TRUE(session.killClientOf(icon));
    EXPECT_EQ(moxel->wait(10s), 1) << moxel->output();
    EXPECT_TRUE(session.probeShowsOriginal(15s)) << "the probe sees " << session.probeSays();
    expectOnlyTheRestoredGenerationLeft();
}

// What moxel tells its guardian never waits for it: stopped, it costs moxel nothing, and going on
// it still acts on the last word.
TEST_F(MoxelOnX, FiveHundredDropsWithItsGuardianStoppedAndTheIconStillAnswers) {
    std::vector<pid_t> guardians;
    ASSERT_TRUE(xtest::Eventually(
        [&] { return (guardians = xtest::GuardiansOf(moxel->pid())).size() == 1; }, 5s,
        session.clients));
    const pid_t guardian = guardians.front();
    ASSERT_EQ(::kill(guardian, SIGSTOP), 0);
    struct GoOn {
        pid_t pid;
        ~GoOn() { ::kill(pid, SIGCONT); }
    } goOn{guardian};

    // Each drop changes the arrow: the samples alternate.
    for (int i = 0; i < 500; ++i) {
        std::string error;
        const std::string sample = i % 2 == 0 ? "beam" : "hand";
        ASSERT_TRUE(xtest::DropUris(session.server.display(), icon,
                                    {xtest::FileUri(xtest::SamplePath(sample + ".cur"))}, error))
            << "drop " << i << ": " << error;
    }
    expectProbeShowsSample("hand");
    ASSERT_TRUE(session.pickFromMenu(icon, "a")) << "the icon's menu did not open";
    EXPECT_TRUE(session.dismissMessageBox(xtest::kTitle)) << "no About box";

    ASSERT_TRUE(moxel->signal(SIGKILL));
    EXPECT_EQ(moxel->wait(10s), 128 + SIGKILL);
    ASSERT_EQ(::kill(guardian, SIGCONT), 0);
    EXPECT_TRUE(session.probeShowsOriginal(15s)) << "the probe sees " << session.probeSays();
}

TEST_F(MoxelOnX, ASecondMoxelSaysSoAndEndsWhileTheFirstGoesOn) {
    dropSample("hand");
    expectProbeShowsSample("hand");

    auto second = session.startMoxel();
    ASSERT_TRUE(second->started());
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle)) << second->output();
    EXPECT_EQ(second->wait(10s), 0) << second->output();

    EXPECT_TRUE(moxel->running());
    EXPECT_EQ(session.windowsNamed(xtest::kTitle).size(), 1u);
    expectProbeShowsSample("hand");
    closeFromMenu();
}

// The selection the display's moxel owns, as another client handles it.
class InstanceSelection {
public:
    explicit InstanceSelection(const std::string& display)
        : dpy_(xtest::OpenDisplay(display)),
          selection_(dpy_ ? XInternAtom(dpy_.get(), "_MOXEL_INSTANCE_S0", False) : None),
          window_(dpy_ ? XCreateSimpleWindow(dpy_.get(), DefaultRootWindow(dpy_.get()), 0, 0, 1,
                                             1, 0, 0, 0)
                       : None) {}
    bool ok() const { return dpy_ != nullptr; }
    unsigned long owner() { return XGetSelectionOwner(dpy_.get(), selection_); }
    // Owned by a window that is no one's but this client's.
    bool ownedByAnother() {
        const unsigned long now = owner();
        return now != None && now != window_;
    }
    void take() { setOwner(window_); }
    void giveUp() { setOwner(None); }  // anyone's to do, whoever owns it
    void destroyOwner() {
        x11::ErrorTrap trap(dpy_.get());
        XDestroyWindow(dpy_.get(), owner());
    }

private:
    void setOwner(unsigned long window) {
        XSetSelectionOwner(dpy_.get(), selection_, window, CurrentTime);
        XSync(dpy_.get(), False);
    }
    xtest::DisplayPtr dpy_;
    Atom selection_;
    unsigned long window_;
};

// What another client does to moxel's selection.
enum class Theft { Takes, TakesAndGivesUp, Clears, DestroysItsWindow };

struct TheftCase {
    const char* name;
    Theft theft;
};

class SelectionTaken : public MoxelOnX, public testing::WithParamInterface<TheftCase> {};

// moxel takes its selection back at once: a moxel started then still finds it and ends.
TEST_P(SelectionTaken, IsTakenBackAndASecondMoxelStillEnds) {
    InstanceSelection selection(session.server.display());
    ASSERT_TRUE(selection.ok());
    ASSERT_TRUE(selection.ownedByAnother()) << "moxel does not own its selection";
    switch (GetParam().theft) {
        case Theft::Takes: selection.take(); break;
        case Theft::TakesAndGivesUp:
            selection.take();
            selection.giveUp();
            break;
        case Theft::Clears: selection.giveUp(); break;
        case Theft::DestroysItsWindow: selection.destroyOwner(); break;
    }
    EXPECT_TRUE(xtest::Eventually([&] { return selection.ownedByAnother(); }, 10s, session.clients))
        << "moxel did not take its selection back";

    auto second = session.startMoxel();
    ASSERT_TRUE(second->started());
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle)) << second->output();
    EXPECT_EQ(second->wait(10s), 0) << second->output();
    EXPECT_TRUE(moxel->running());
    dropSample("hand");
    expectProbeShowsSample("hand");
    ASSERT_TRUE(session.pickFromMenu(icon, "c"));
    expectEndsWithOriginalBack(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTaken,
    testing::Values(TheftCase{"taken", Theft::Takes},
                    TheftCase{"takenAndGivenUp", Theft::TakesAndGivesUp},
                    TheftCase{"cleared", Theft::Clears},
                    TheftCase{"itsWindowDestroyed", Theft::DestroysItsWindow}),
    named_cases::ByName());

// moxel is stopped while another client clears its selection, and a second moxel starts then and
// becomes the display's moxel. The first, going on, finds it in its place: it says so, ends, and
// leaves the second's arrow in place (only its own would it put back). The second's Close puts the
// original back.
struct SupplantedCase {
    const char* name;
    bool secondDrops;  // the second has changed the arrow before the first goes on
    bool firstKilled;  // the first is killed then, and its guardian acts for it
};

class Supplanted : public MoxelOnX, public testing::WithParamInterface<SupplantedCase> {};

TEST_P(Supplanted, TheFirstLeavesTheArrowToTheSecond) {
    dropSample("beam");
    expectProbeShowsSample("beam");
    const std::vector<pid_t> guardians = xtest::GuardiansOf(moxel->pid());
    ASSERT_EQ(guardians.size(), 1u);
    ASSERT_TRUE(moxel->signal(SIGSTOP));
    struct GoOn {
        Process& process;
        ~GoOn() { process.signal(SIGCONT); }
    } goOn{*moxel};
    InstanceSelection selection(session.server.display());
    ASSERT_TRUE(selection.ok());
    selection.giveUp();

    auto second = session.startMoxel();
    ASSERT_TRUE(second->started());
    unsigned long secondIcon = 0;
    ASSERT_TRUE(xtest::Eventually(
        [&] {
            for (unsigned long id : session.windowsNamed(xtest::kTitle))
                if (id != icon) secondIcon = id;
            return secondIcon != 0;
        },
        15s, session.clients))
        << "the second moxel shows no icon: " << second->output();
    // The generation left at the end is the second's.
    const std::vector<pid_t> secondsGuardians = xtest::GuardiansOf(second->pid());
    ASSERT_EQ(secondsGuardians.size(), 1u);
    moxelAndGuardian.insert(moxelAndGuardian.end(), secondsGuardians.begin(),
                            secondsGuardians.end());
    moxelAndGuardian.push_back(second->pid());
    if (GetParam().secondDrops) {
        std::string error;
        ASSERT_TRUE(xtest::DropUris(session.server.display(), secondIcon,
                                    {xtest::FileUri(xtest::SamplePath("hand.cur"))}, error))
            << error;
        expectProbeShowsSample("hand");
    }

    if (GetParam().firstKilled) {
        ASSERT_TRUE(moxel->signal(SIGKILL));
        EXPECT_EQ(moxel->wait(10s), 128 + SIGKILL);
        EXPECT_TRUE(xtest::Eventually([&] { return Ended(guardians.front()); }, 15s))
            << "the first's guardian did not end";
    } else {
        ASSERT_TRUE(moxel->signal(SIGCONT));
        EXPECT_TRUE(session.dismissMessageBox("WARNING"))
            << "the first did not say so; " << session.windowsShown() << moxel->output();
        EXPECT_EQ(moxel->wait(15s), 0) << moxel->output();
    }
    if (GetParam().secondDrops)
        expectProbeShowsSample("hand");
    else
        EXPECT_TRUE(session.probeShowsOriginal()) << "the first left its own arrow in place; the "
                                                  << "probe sees " << session.probeSays();

    EXPECT_TRUE(second->running());
    std::string error;
    ASSERT_TRUE(xtest::DropUris(session.server.display(), secondIcon,
                                {xtest::FileUri(xtest::SamplePath("crosshair.cur"))}, error))
        << error;
    expectProbeShowsSample("crosshair");
    ASSERT_TRUE(session.pickFromMenu(secondIcon, "c"));
    EXPECT_EQ(second->wait(15s), 0) << second->output();
    EXPECT_TRUE(session.probeShowsOriginal()) << "the probe sees " << session.probeSays();
    expectOnlyTheRestoredGenerationLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Supplanted,
    testing::Values(SupplantedCase{"secondsArrowInPlace", true, false},
                    SupplantedCase{"firstsArrowInPlace", false, false},
                    SupplantedCase{"secondsArrowInPlaceFirstKilled", true, true},
                    SupplantedCase{"firstsArrowInPlaceFirstKilled", false, true}),
    named_cases::ByName());

TEST_F(MoxelOnX, TopWindowKeepsTheIconAboveAndTakesThatBack) {
    // On 3.10 the icon starts above the others, with TopWindow checked.
    EXPECT_TRUE(session.hasWmState(icon, "_NET_WM_STATE_ABOVE"));
    ASSERT_TRUE(session.pickFromMenu(icon, "t"));
    EXPECT_TRUE(xtest::Eventually([&] { return !session.hasWmState(icon, "_NET_WM_STATE_ABOVE"); }, 5s, session.clients));
    ASSERT_TRUE(session.pickFromMenu(icon, "t"));
    EXPECT_TRUE(xtest::Eventually([&] { return session.hasWmState(icon, "_NET_WM_STATE_ABOVE"); }, 5s, session.clients));
}

TEST_F(MoxelOnX, AFileThatIsNoCursorIsToldAndChangesNothing) {
    dropSample("beam");
    expectProbeShowsSample("beam");
    std::filesystem::path notes = std::filesystem::temp_directory_path() /
                                  ("moxel-notes-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(notes) << "not a cursor\n";

    drop({xtest::FileUri(notes.string())});
    EXPECT_TRUE(session.dismissMessageBox(xtest::kTitle));
    expectProbeShowsSample("beam");
    EXPECT_TRUE(moxel->running());
    std::filesystem::remove(notes);
}

TEST_F(MoxelOnX, CancellingTheChooserChangesNothing) {
    ASSERT_TRUE(session.pickFromMenu(icon, "f"));
    unsigned long chooser = xtest::WaitForWindow(session.server.display(), "OpenCursorFile", 10s);
    ASSERT_NE(chooser, 0u);
    xtest::Xdotool(session.server.display(), {"windowfocus", "--sync", std::to_string(chooser)});
    xtest::Xdotool(session.server.display(), {"key", "Escape"});
    EXPECT_TRUE(xtest::Eventually([&] { return session.windowsNamed("OpenCursorFile").empty(); }, 5s, session.clients));
    EXPECT_TRUE(session.probeShowsOriginal(1s)) << session.probeSays();
    EXPECT_TRUE(moxel->running());
}

TEST_F(MoxelOnX, ADoubleClickDoesNotOpenTheIcon) {
    const std::string& d = session.server.display();
    xtest::Xdotool(d, {"mousemove", "--window", std::to_string(icon), "10", "10"});
    xtest::Xdotool(d, {"click", "--repeat", "2", "--delay", "80", "1"});
    // Still an icon, with no menu left open: a drop still reaches it.
    dropSample("hand");
    expectProbeShowsSample("hand");
    EXPECT_EQ(session.windowsNamed(xtest::kTitle).size(), 1u);
}

TEST_F(MoxelOnX, MoveTakesTheIconWhereTheNextClickPutsItDown) {
    const std::string& d = session.server.display();
    auto before = session.geometryOf(icon);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(session.pickFromMenu(icon, "m"));
    xtest::Xdotool(d, {"mousemove", "400", "300"});
    xtest::Xdotool(d, {"mousemove", "410", "310"});
    xtest::Xdotool(d, {"click", "1"});
    // The icon hangs from the pointer by its middle.
    MoxelSession::Geometry wanted{410 - before->width / 2, 310 - before->height / 2, before->width,
                                  before->height};
    EXPECT_TRUE(xtest::Eventually([&] { return session.geometryOf(icon) == wanted; }, 5s, session.clients));
    xtest::Xdotool(d, {"mousemove", "500", "100"});  // put down, it follows no more
    EXPECT_FALSE(xtest::Eventually([&] { return session.geometryOf(icon) != wanted; }, 300ms));
}

TEST_F(MoxelOnX, TheIconCanBeDraggedWhereTheUserWants) {
    const std::string& d = session.server.display();
    auto before = session.geometryOf(icon);
    ASSERT_TRUE(before.has_value());
    xtest::Xdotool(d, {"mousemove", "--window", std::to_string(icon), "10", "10"});
    xtest::Xdotool(d, {"mousedown", "1"});
    xtest::Xdotool(d, {"mousemove", "150", "100"});
    xtest::Xdotool(d, {"mousemove", "200", "120"});
    xtest::Xdotool(d, {"mouseup", "1"});
    MoxelSession::Geometry wanted{190, 110, before->width, before->height};
    EXPECT_TRUE(xtest::Eventually([&] { return session.geometryOf(icon) == wanted; }, 5s, session.clients));
    // A drag is no click: no menu opens.
    EXPECT_FALSE(xtest::Eventually([&] { return session.menuOpen(); }, 600ms));
}

// What the user has left open when moxel is asked to end; it must not keep moxel from ending.
struct LeftOpen {
    const char* name;
    bool (*open)(MoxelSession&, unsigned long icon);
};


class EndingWithSomethingOpen : public MoxelOnX, public testing::WithParamInterface<LeftOpen> {};

TEST_P(EndingWithSomethingOpen, StillEndsAndPutsTheArrowBack) {
    dropSample("hand");
    expectProbeShowsSample("hand");
    ASSERT_TRUE(GetParam().open(session, icon));
    ASSERT_TRUE(moxel->signal(SIGTERM));
    expectEndsWithOriginalBack(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingWithSomethingOpen,
    testing::Values(
        LeftOpen{"the_menu",
                 [](MoxelSession& s, unsigned long icon) {
                     const std::string& d = s.server.display();
                     xtest::ClickOnce(d, icon);
                     return xtest::Eventually([&] { return s.menuOpen(); }, 5s, s.clients);
                 }},
        LeftOpen{"a_message_box",
                 [](MoxelSession& s, unsigned long icon) {
                     return s.pickFromMenu(icon, "a") &&
                            xtest::Eventually([&] { return s.windowsNamed(xtest::kTitle).size() == 2; }, 10s, s.clients);
                 }},
        LeftOpen{"the_file_chooser",
                 [](MoxelSession& s, unsigned long icon) {
                     return s.pickFromMenu(icon, "f") &&
                            xtest::WaitForWindow(s.server.display(), "OpenCursorFile", 10s, [&] { return s.clients.allLive(); }) != 0;
                 }}),
    named_cases::ByName());

// The same on a desktop with a window manager (Openbox, which follows EWMH): it, not moxel, now
// keeps the icon's states.
class MoxelUnderAWindowManager : public MoxelOnX {
protected:
    void startDesktop() override {
        windowManager = std::make_unique<Process>(
            std::vector<std::string>{"openbox", "--sm-disable"},
            xtest::SessionEnvironment(session.server.display()),
            xtest::ProcessOptions{xtest::Output::Discarded});
        ASSERT_TRUE(windowManager->started()) << windowManager->error();
        ASSERT_TRUE(session.windowManagerServes(10s)) << "the window manager did not start";
    }

    std::string describeDesktop() override {
        if (windowManager->running()) return "; the window manager runs";
        return "; the window manager has ended, with " +
               std::to_string(windowManager->wait(0ms).value_or(-1));
    }

    std::unique_ptr<Process> windowManager;
};

TEST_F(MoxelUnderAWindowManager, TheWindowManagerKeepsTheIconAboveOutOfTheTaskBarAndUnfocused) {
    EXPECT_TRUE(xtest::Eventually([&] { return session.hasWmState(icon, "_NET_WM_STATE_ABOVE"); }, 5s, session.clients));
    EXPECT_TRUE(session.hasWmState(icon, "_NET_WM_STATE_SKIP_TASKBAR"));
    ASSERT_TRUE(session.pickFromMenu(icon, "t"));
    EXPECT_TRUE(xtest::Eventually([&] { return !session.hasWmState(icon, "_NET_WM_STATE_ABOVE"); }, 5s, session.clients));
    ASSERT_TRUE(session.pickFromMenu(icon, "t"));
    EXPECT_TRUE(xtest::Eventually([&] { return session.hasWmState(icon, "_NET_WM_STATE_ABOVE"); }, 5s, session.clients));
    EXPECT_NE(xtest::Xdotool(session.server.display(), {"getwindowfocus"}).out,
              std::to_string(icon) + "\n");
}

TEST_F(MoxelUnderAWindowManager, TheArrowChangesAndComesBackAsWithout) {
    dropSample("crosshair");
    expectProbeShowsSample("crosshair");
    chooseSample("hand");
    closeFromMenu();
}

TEST_F(MoxelOnX, LosingTheDisplayEndsMoxelWithoutACrash) {
    session.probe.reset();
    counter.reset();
    session.server.stop();
    auto code = moxel->wait(15s);
    ASSERT_TRUE(code.has_value()) << "moxel still runs without its display";
    EXPECT_EQ(*code, 1) << moxel->output();
    // Its one line, and no X error on the way.
    EXPECT_EQ(moxel->output(), "moxel: the X display has gone away\n");
}

}  // namespace
