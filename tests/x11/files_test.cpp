// moxel writes no file. FLTK 1.3 keeps preference files of its own: fltk.prefs, written the first
// time a widget asks for one of its options (any message box does), in $HOME/.fltk/fltk.org and,
// run as root, in /etc/fltk/fltk.org; filechooser.prefs, written by each file chooser made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <FL/Fl.H>

#include "in_child.h"
#include "moxel_session.h"
#include "toolkit_preferences.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Listing(const fs::path& dir) {
    std::string listing;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error))
        listing += entry.path().string() + "\n";
    return listing;
}

// A run with a message box (About), the file chooser (File, a file chosen in it) and Close, under
// a HOME of its own, every call of moxel's and its guardian's that would change the file system
// recorded, wherever it would: the HOME stays empty, and none is made.
TEST(MoxelFiles, ARunWithAMessageBoxTheChooserAndCloseWritesNone) {
    xtest::MoxelSession session;
    ASSERT_TRUE(session.server.ok()) << session.server.error();
    ASSERT_TRUE(session.probe && session.probe->ok());
    const fs::path dir = fs::temp_directory_path() / ("moxel-files-" + std::to_string(::getpid()));
    const fs::path home = dir / "home", log = dir / "writes";
    fs::remove_all(dir);
    fs::create_directories(home);
    // The recorder comes before the sanitizer's library, which otherwise insists on being first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
        "verify_asan_link_order=0";
    auto moxel = session.startMoxel({"env", "HOME=" + home.string(), "LD_PRELOAD=" WRITE_RECORDER,
                                     "XTEST_WRITES=" + log.string(), "ASAN_OPTIONS=" + asanOptions});
    ASSERT_TRUE(moxel->started()) << moxel->error();
    const unsigned long icon = session.waitForIcon();
    ASSERT_NE(icon, 0u) << "no icon; moxel said: " << moxel->output();

    ASSERT_TRUE(session.pickFromMenu(icon, "a"));
    ASSERT_TRUE(session.dismissMessageBox(xtest::kTitle)) << "no About box";
    ASSERT_TRUE(session.pickFromMenu(icon, "f"));
    ASSERT_TRUE(session.chooseInFileChooser("hand.cur"));
    EXPECT_TRUE(session.probeShows(xtest::SampleArt("hand"))) << session.probeSays();
    ASSERT_TRUE(session.pickFromMenu(icon, "c"));
    EXPECT_EQ(moxel->wait(15s), 0) << moxel->output();
    EXPECT_TRUE(session.probeShowsOriginal()) << session.probeSays();

    EXPECT_EQ(Contents(log), "") << "calls that would change files";
    EXPECT_EQ(Listing(home), "") << "written in HOME";
    fs::remove_all(dir);
}

// Given in memory, FLTK's options are what its documentation gives when nothing sets them.
TEST(ToolkitPreferences, AreFltksDefaults) {
    EXPECT_EQ(xtest::InChild([] {
                  x11::KeepToolkitPreferencesInMemory();
                  std::string report;
                  const struct {
                      Fl::Fl_Option option;
                      bool on;
                      const char* name;
                  } defaults[] = {{Fl::OPTION_ARROW_FOCUS, false, "arrow focus"},
                                  {Fl::OPTION_VISIBLE_FOCUS, true, "visible focus"},
                                  {Fl::OPTION_DND_TEXT, true, "text drag and drop"},
                                  {Fl::OPTION_SHOW_TOOLTIPS, true, "tooltips"},
                                  {Fl::OPTION_FNFC_USES_GTK, true, "GTK file chooser"}};
                  for (const auto& option : defaults)
                      if (Fl::option(option.option) != option.on)
                          report += std::string(option.name) + " is not FLTK's default\n";
                  return report;
              }),
              "");
}

}  // namespace
