// moxel on a real X server, with a window manager (Openbox) and without one: how it behaves
// among other applications. Drag sources that misbehave cost it one line on stderr; drops it could
// not apply are refused; its dialogs take the keyboard from the application the user was in, and
// the chooser takes a typed name as typed; every window of moxel's says whose it is.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "moxel_session.h"
#include "named_cases.h"
#include "xdnd_source.h"
#include "xdotool.h"

namespace {

using namespace std::chrono_literals;
using named_cases::PrintTo;
using xtest::MoxelSession;
using xtest::Process;

// Whether moxel is started on a desktop that a window manager runs, and the case's name.
class OnADesktop : public testing::Test {
protected:
    void startOn(bool windowManager) {
        ASSERT_TRUE(session.server.ok()) << session.server.error();
        ASSERT_TRUE(session.probe && session.probe->ok()) << session.probe->error();
        ASSERT_TRUE(session.original.has_value()) << "the probe cannot read its arrow";
        managed = windowManager;
        if (managed) {
            openbox = std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                xtest::SessionEnvironment(display()),
                                                xtest::ProcessOptions{xtest::Output::Discarded});
            ASSERT_TRUE(openbox->started()) << openbox->error();
            ASSERT_TRUE(session.windowManagerServes(10s)) << "the window manager did not start";
        }
        moxel = session.startMoxel();
        ASSERT_TRUE(moxel->started()) << moxel->error();
        icon = session.waitForIcon();
        ASSERT_NE(icon, 0u) << "no icon appeared; moxel said: " << moxel->output() << "; "
                            << session.windowsShown()
                            << (managed && !openbox->running() ? "; the window manager has ended" : "");
    }

    const std::string& display() const { return session.server.display(); }

    std::string dropError(const std::vector<std::string>& uris) {
        std::string error;
        return xtest::DropUris(display(), icon, uris, error) ? "" : error;
    }
    static std::string sampleUri(const std::string& name) {
        return xtest::FileUri(xtest::SamplePath(name + ".cur"));
    }

    void expectProbeShowsSample(const std::string& name) {
        EXPECT_TRUE(session.probeShows(xtest::SampleArt(name)))
            << "wanted " << name << ", the probe sees " << session.probeSays()
            << "moxel said: " << moxel->output();
    }

    // A real application the user was working in: xlogo, clicked and so given the keyboard (by
    // the window manager; with none, as a window manager would give it).
    void workInAnotherApplication() {
        xlogo = std::make_unique<Process>(
            std::vector<std::string>{"xlogo", "-geometry", "200x200+500+100"},
            xtest::SessionEnvironment(display()), xtest::ProcessOptions{xtest::Output::Discarded});
        ASSERT_TRUE(xlogo->started()) << xlogo->error();
        const unsigned long window = xtest::WaitForWindow(display(), "xlogo", 10s);
        ASSERT_NE(window, 0u) << "no xlogo";
        const std::string id = std::to_string(window);
        xtest::Xdotool(display(), {"mousemove", "--window", id, "100", "100"});
        xtest::Xdotool(display(), {"click", "1"});
        if (!managed) xtest::Xdotool(display(), {"windowfocus", "--sync", id});
        ASSERT_TRUE(xtest::Eventually([&] { return session.focus() == window; }, 5s, session.clients))
            << "xlogo did not get the keyboard";
    }

    // The lines moxel wrote that tell of an X error.
    std::vector<std::string> xErrorLines() {
        std::vector<std::string> lines;
        const std::string said = moxel->output();
        for (std::size_t start = 0; start < said.size();) {
            std::size_t end = said.find('\n', start);
            if (end == std::string::npos) end = said.size();
            std::string line = said.substr(start, end - start);
            if (line.find("X error") != std::string::npos) lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    MoxelSession session;
    bool managed = false;
    std::unique_ptr<Process> openbox;
    std::unique_ptr<Process> moxel;
    std::unique_ptr<Process> xlogo;
    unsigned long icon = 0;
};

struct Desktop {
    const char* name;
    bool windowManager;
};

const auto kDesktops = testing::Values(Desktop{"bare", false}, Desktop{"openbox", true});

class OnEitherDesktop : public OnADesktop, public testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override { startOn(GetParam().windowManager); }
};

// ---- Drag sources that misbehave ----

// Under Xlib's own handler the first of these ended moxel with "X Error of failed request".
TEST_P(OnEitherDesktop, ASourceThatVanishesOrIsForgedCostsOneLineAndDropsStillWork) {
    std::string error;
    xtest::BadXdndPeer peer(display());
    ASSERT_TRUE(peer.forgePosition(icon, error)) << error;
    // Stopped, moxel answers only once the source has gone.
    ASSERT_TRUE(moxel->signal(SIGSTOP));
    const bool vanished = peer.dragAndVanish(icon, error);
    ASSERT_TRUE(moxel->signal(SIGCONT));
    ASSERT_TRUE(vanished) << error;

    EXPECT_EQ(dropError({sampleUri("hand")}), "");
    expectProbeShowsSample("hand");
    EXPECT_TRUE(moxel->running()) << moxel->output();
    // Both are the same error: told once.
    EXPECT_EQ(xErrorLines(),
              std::vector<std::string>{"moxel: X error BadWindow (request X_SendEvent) ignored"})
        << moxel->output();
}

// ---- Drops while a dialog is open ----

TEST_P(OnEitherDesktop, WhileADialogIsOpenDropsAreRefusedAndNoneComesBackLater) {
    std::filesystem::path notes = std::filesystem::temp_directory_path() /
                                  ("moxel-notes-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(notes) << "not a cursor\n";
    const std::string badDrop = xtest::FileUri(notes.string());

    ASSERT_TRUE(session.pickFromMenu(icon, "a"));
    ASSERT_NE(session.waitForMessageBox(xtest::kTitle), 0u) << "no About box";
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(dropError({badDrop}).find("refused"), std::string::npos) << "drop " << i;
    EXPECT_NE(dropError({sampleUri("hand")}).find("refused"), std::string::npos);
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle));
    // Nothing taken meanwhile: no "Not cursor file!" follows, and the arrow is as it was.
    EXPECT_FALSE(xtest::Eventually([&] { return session.waitForMessageBox(xtest::kTitle, 0ms) != 0; },
                                   1500ms))
        << "a box came after the About box";
    EXPECT_TRUE(session.probeShowsOriginal(0ms)) << session.probeSays();

    ASSERT_TRUE(session.pickFromMenu(icon, "f"));
    ASSERT_NE(xtest::WaitForWindow(display(), "OpenCursorFile", 10s), 0u);
    EXPECT_NE(dropError({sampleUri("hand")}).find("refused"), std::string::npos);
    xtest::Xdotool(display(), {"key", "--window",
                               std::to_string(xtest::WaitForWindow(display(), "OpenCursorFile", 0ms)),
                               "Escape"});
    ASSERT_TRUE(xtest::Eventually([&] { return session.windowsNamed("OpenCursorFile").empty(); }, 5s, session.clients));

    // Once nothing is open, drops are taken again.
    EXPECT_EQ(dropError({sampleUri("beam")}), "");
    expectProbeShowsSample("beam");
    std::filesystem::remove(notes);
}

// ---- What a drop carries ----

// With the NUL kept, the program read the last name as hand.cur, and that became the arrow.
TEST_P(OnEitherDesktop, ALineHoldingARawNulIsLeftOutAndTheRestOfTheDropCounts) {
    const std::string cut(sampleUri("hand") + std::string(1, '\0') + ".png");
    EXPECT_EQ(dropError({sampleUri("beam"), cut}), "");
    expectProbeShowsSample("beam");
    EXPECT_EQ(session.waitForMessageBox(xtest::kTitle, 500ms), 0u) << "a box showed";
}

// ---- The dialogs and the keyboard ----

TEST_P(OnEitherDesktop, TheBoxTakesTheKeyboardFromTheApplicationTheUserWasIn) {
    workInAnotherApplication();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.pickFromMenuAsUser(icon, "a"));
    const unsigned long box = session.waitForMessageBox(xtest::kTitle);
    ASSERT_NE(box, 0u) << "no About box";
    EXPECT_TRUE(xtest::Eventually([&] { return session.focus() == box; }, 5s, session.clients))
        << "the keyboard is with " << session.focus() << ", not the box " << box;
    // Return, typed as the user types it, reaches the box and closes it.
    xtest::Xdotool(display(), {"key", "Return"});
    EXPECT_TRUE(xtest::Eventually([&] { return session.windowsNamed(xtest::kTitle).size() == 1; }, 5s, session.clients));
}

// ---- The icon's menu ----

// Escape closes the menu, and the keyboard is with the application the user was in.
TEST_P(OnEitherDesktop, EscapeLeavesTheKeyboardWithTheApplicationTheUserWasIn) {
    workInAnotherApplication();
    if (HasFatalFailure()) return;
    const unsigned long application = session.focus();
    ASSERT_EQ(xtest::ClickOnce(display(), icon).status, 0);
    ASSERT_NE(session.waitForMenu(5s), 0u) << "no menu";
    // Typed as the user types it, to whatever has the keyboard: the menu, once it holds it.
    ASSERT_TRUE(xtest::Eventually(
        [&] {
            xtest::Xdotool(display(), {"key", "Escape"});
            return xtest::Eventually([&] { return !session.menuOpen(); }, 150ms);
        },
        5s, session.clients))
        << "Escape did not close the menu";
    EXPECT_TRUE(xtest::Eventually([&] { return session.focus() == application; }, 5s, session.clients))
        << "the keyboard is with " << session.focus() << ", not xlogo " << application;
}

// With the desktop's double-click time (XSETTINGS Net/DoubleClickTime) longer than any wait
// here, a menu that waited for it would not be seen in time: a click opens it at once, and a
// second click on the icon within that time is the double click, which closes it and leaves the
// icon an icon, taking drops.
TEST_P(OnEitherDesktop, AClickOpensTheMenuAtOnceAndASecondWithinTheDoubleClickTimeClosesIt) {
    std::string folder = (std::filesystem::temp_directory_path() / "moxel-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/xsettingsd";
    std::ofstream(file) << "Net/DoubleClickTime 60000\n";
    Process settings({"xsettingsd", "-c", file}, xtest::SessionEnvironment(display()),
                     xtest::ProcessOptions{xtest::Output::Discarded});
    ASSERT_TRUE(settings.started()) << settings.error();
    {
        xtest::DisplayPtr dpy = xtest::OpenDisplay(display());
        const Atom selection = XInternAtom(dpy.get(), "_XSETTINGS_S0", False);
        ASSERT_TRUE(xtest::Eventually([&] { return XGetSelectionOwner(dpy.get(), selection) != 0; },
                                      10s, session.clients))
            << "xsettingsd did not take the settings";
    }
    ASSERT_EQ(xtest::ClickOnce(display(), icon).status, 0);
    EXPECT_NE(session.waitForMenu(20s), 0u) << "no menu opened long before the double-click time";
    xtest::Xdotool(display(), {"click", "1"});
    EXPECT_TRUE(xtest::Eventually([&] { return !session.menuOpen(); }, 20s, session.clients))
        << "the second click left the menu open";
    EXPECT_EQ(session.windowsNamed(xtest::kTitle).size(), 1u) << session.windowsShown();
    EXPECT_EQ(dropError({sampleUri("hand")}), "");
    expectProbeShowsSample("hand");
    settings.signal(SIGTERM);
    settings.wait(10s);
    std::filesystem::remove_all(folder);
}

// ---- Whose windows they are ----

TEST_P(OnEitherDesktop, EveryWindowOfMoxelsIsOfTheClassMoxel) {
    EXPECT_EQ(session.classOf(icon), "moxel/Moxel") << "the icon";

    xtest::ClickOnce(display(), icon);
    const unsigned long menu = session.waitForMenu(5s);
    ASSERT_NE(menu, 0u) << "no menu";
    EXPECT_EQ(session.classOf(menu), "moxel/Moxel") << "the menu";
    xtest::Xdotool(display(), {"key", "--window", std::to_string(menu), "Escape"});
    ASSERT_TRUE(xtest::Eventually([&] { return !session.menuOpen(); }, 5s, session.clients));

    ASSERT_TRUE(session.pickFromMenu(icon, "a"));
    const unsigned long box = session.waitForMessageBox(xtest::kTitle);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(session.classOf(box), "moxel/Moxel") << "the message box";
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle));

    ASSERT_TRUE(session.pickFromMenu(icon, "f"));
    const unsigned long chooser = xtest::WaitForWindow(display(), "OpenCursorFile", 10s);
    ASSERT_NE(chooser, 0u);
    EXPECT_EQ(session.classOf(chooser), "moxel/Moxel") << "the file chooser";
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnEitherDesktop, kDesktops, named_cases::ByName());

// ---- Names typed into the chooser ----

// A name typed into the chooser, and the sample it names. The chooser opens on the samples' folder.
struct Typed {
    const char* name;
    bool windowManager;
    std::string text;
    const char* sample;
};

class TypedIntoTheChooser : public OnADesktop, public testing::WithParamInterface<Typed> {
protected:
    void SetUp() override { startOn(GetParam().windowManager); }
};

// The user was in another application, picks File with a key, and types without first clicking
// into the chooser: the chooser has the keyboard, and takes the name as typed.
TEST_P(TypedIntoTheChooser, OpensTheFileItNames) {
    workInAnotherApplication();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.pickFromMenuAsUser(icon, "f"));
    const unsigned long chooser = xtest::WaitForWindow(display(), "OpenCursorFile", 10s);
    ASSERT_NE(chooser, 0u);
    ASSERT_TRUE(xtest::Eventually([&] { return session.focus() == chooser; }, 5s, session.clients))
        << "the keyboard is with " << session.focus() << ", not the chooser " << chooser;
    xtest::Xdotool(display(), {"type", "--delay", "5", GetParam().text});
    xtest::Xdotool(display(), {"key", "Return"});
    expectProbeShowsSample(GetParam().sample);
    EXPECT_TRUE(session.windowsNamed("OpenCursorFile").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedIntoTheChooser,
    testing::Values(Typed{"bare_absolute", false, xtest::SamplePath("hand.cur"), "hand"},
                    Typed{"bare_relative", false, "../samples/crosshair.cur", "crosshair"},
                    Typed{"openbox_absolute", true, xtest::SamplePath("beam.cur"), "beam"},
                    Typed{"openbox_relative", true, "./../samples/hand.cur", "hand"}),
    named_cases::ByName());

}  // namespace
