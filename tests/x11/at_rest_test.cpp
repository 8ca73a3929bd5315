// moxel at rest carries only what its icon needs: no font library at work until a dialog opens,
// and a guardian that waits without the X libraries. The icon's title in the server's font.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guardian_processes.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "title_font.h"
#include "toolkit_atoms.h"
#include "xdnd_source.h"
#include "xserver.h"

namespace {

using namespace std::chrono_literals;
using named_cases::PrintTo;

// The files the process has mapped, each once.
std::vector<std::string> MappedFiles(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string file = line.substr(slash);
        if (files.empty() || files.back() != file) files.push_back(file);
    }
    return files;
}

// What a font library at work maps: fontconfig's caches and the font files themselves. The
// libraries' own code is mapped from the start (FLTK links them), and costs nothing until used.
std::vector<std::string> FontsMapped(pid_t pid) {
    std::vector<std::string> fonts;
    for (const std::string& file : MappedFiles(pid)) {
        const std::string name = std::filesystem::path(file).filename().string();
        const bool cache = file.find("fontconfig") != std::string::npos &&
                           name.find(".cache-") != std::string::npos;
        const bool font = file.find("/fonts/") != std::string::npos;
        if (cache || font) fonts.push_back(file);
    }
    return fonts;
}

bool MapsLibrary(pid_t pid, const std::string& prefix) {
    for (const std::string& file : MappedFiles(pid))
        if (std::filesystem::path(file).filename().string().starts_with(prefix)) return true;
    return false;
}

// The child named moxel-guardian of `parent`; 0 when there is none.
pid_t GuardianOf(pid_t parent) {
    const std::vector<pid_t> guardians = xtest::GuardiansOf(parent);
    return guardians.empty() ? 0 : guardians.front();
}

class MoxelAtRest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.server.ok()) << session.server.error();
        moxel = session.startMoxel();
        ASSERT_TRUE(moxel->started()) << moxel->error();
        icon = session.waitForIcon();
        ASSERT_NE(icon, 0u) << "no icon; moxel said: " << moxel->output();
    }

    xtest::MoxelSession session;
    std::unique_ptr<xtest::Process> moxel;
    unsigned long icon = 0;
};

TEST_F(MoxelAtRest, ItsIconAndADropLoadNoFontButTheAboutBoxMay) {
    std::string error;
    ASSERT_TRUE(xtest::DropUris(session.server.display(), icon,
                                {xtest::FileUri(xtest::SamplePath("hand.cur"))}, error))
        << error;
    EXPECT_TRUE(session.probeShows(xtest::SampleArt("hand"))) << session.probeSays();
    EXPECT_EQ(FontsMapped(moxel->pid()), std::vector<std::string>{});

    // The dialogs draw with FLTK's fonts, loaded when one first opens: what is looked for here is
    // seen when it is there.
    ASSERT_TRUE(session.pickFromMenu(icon, "a"));
    ASSERT_NE(session.waitForMessageBox("MoxelbrandelV1.10"), 0u) << session.windowsShown();
    EXPECT_TRUE(xtest::Eventually([&] { return !FontsMapped(moxel->pid()).empty(); }, 5s, session.clients));
    EXPECT_TRUE(session.dismissMessageBox("MoxelbrandelV1.10"));
    EXPECT_TRUE(moxel->running());
}

TEST_F(MoxelAtRest, ItsGuardianWaitsWithoutTheXLibraries) {
    pid_t guardian = 0;
    ASSERT_TRUE(xtest::Eventually([&] { return (guardian = GuardianOf(moxel->pid())) != 0; }, 5s, session.clients));
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(guardian) + "/exe")
                  .filename()
                  .string(),
              "moxel-guardian");
    EXPECT_FALSE(MapsLibrary(guardian, "libX11"));
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime brings the C++ library into every program; a plain build has none.
    EXPECT_FALSE(MapsLibrary(guardian, "libstdc++"));
#endif
    // moxel's own maps show what the check looks for.
    EXPECT_TRUE(MapsLibrary(moxel->pid(), "libX11"));
}

struct TitleCase {
    const char* name;
    std::string text;
    bool shown;  // in the core font; FLTK's otherwise
};

class CoreTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(CoreTitle, ShowsPlainAsciiOnlyAndMeasuresItGlyphByGlyph) {
    xtest::XServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    xtest::DisplayPtr display = xtest::OpenDisplay(server.display());
    ASSERT_TRUE(display);
    auto font = x11::CoreTitleFont::Load(display.get());
    ASSERT_TRUE(font) << "every X server has the font \"fixed\"";
    EXPECT_EQ(font->shows(GetParam().text), GetParam().shown);
    const x11::TextExtent whole = font->measure(GetParam().text);
    EXPECT_GT(whole.ascent + whole.descent, 0);
    int sum = 0;
    for (char c : GetParam().text) sum += font->measure(std::string(1, c)).width;
    EXPECT_EQ(whole.width, sum);
    if (!GetParam().text.empty()) {
        EXPECT_GT(whole.width, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Titles, CoreTitle,
    testing::Values(TitleCase{"programTitle", "MoxelbrandelV1.10", true},
                    TitleCase{"empty", "", true},
                    TitleCase{"spacesAndPunctuation", "A b~!{}", true},
                    TitleCase{"utf8Letter", "Moxel\xC3\xA9", false},
                    TitleCase{"tab", "a\tb", false},
                    TitleCase{"delete", "a\x7F", false}),
    named_cases::ByName{});

// What FLTK asks for one name at a time as it opens the display and names a window is answered
// from Xlib's own cache, with no request to the server, once the names went in one batch.
struct AtomCase {
    const char* name;
};

class ToolkitAtoms : public testing::TestWithParam<AtomCase> {};

TEST_P(ToolkitAtoms, AreAnsweredWithoutARequestOnceInterned) {
    xtest::XServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    xtest::DisplayPtr display = xtest::OpenDisplay(server.display());
    ASSERT_TRUE(display);
    xtest::DisplayPtr other = xtest::OpenDisplay(server.display());
    ASSERT_TRUE(other);
    // Without the batch, the same name is a request of its own: the check can tell.
    const unsigned long before = NextRequest(other.get());
    const Atom fresh = XInternAtom(other.get(), GetParam().name, False);
    EXPECT_GT(NextRequest(other.get()), before);

    x11::InternToolkitAtoms(display.get());
    const unsigned long next = NextRequest(display.get());
    EXPECT_EQ(XInternAtom(display.get(), GetParam().name, False), fresh);
    EXPECT_EQ(NextRequest(display.get()), next);
}

INSTANTIATE_TEST_SUITE_P(Names, ToolkitAtoms,
                         testing::Values(AtomCase{"WM_DELETE_WINDOW"}, AtomCase{"XdndAware"},
                                         AtomCase{"text/uri-list"}, AtomCase{"_NET_WM_NAME"},
                                         AtomCase{"_NET_ACTIVE_WINDOW"},
                                         AtomCase{"WM_LOCALE_NAME"}),
                         named_cases::ByName{});

}  // namespace
