// The installed moxel (INSTALLED_ROOT, prefix /usr) on a private X server: it shows its icon
// with no warning, its guardian runs from the installed libexec/moxel, and when moxel is killed
// outright the guardian, through the installed moxel-restore, puts the arrow back.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "moxel_session.h"
#include "xdnd_source.h"

namespace {

using namespace std::chrono_literals;

// The paths below are all taken from this tree, so a moxel installed elsewhere on the system is
// not the one started.
const std::filesystem::path kPrefix = std::filesystem::path(INSTALLED_ROOT) / "usr";

// The child of `parent` named moxel-guardian; 0 when there is none.
pid_t GuardianOf(pid_t parent) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        // Only the all-digit names in /proc are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat;
        // A process may end between the listing and this read; the line is then empty and the
        // entry is skipped below.
        std::getline(std::ifstream(entry.path() / "stat"), stat);
        const auto close = stat.rfind(')');
        // The line looks like "123 (name) S 77 ...". The name may itself contain parentheses, so
        // it ends at the last one.
        if (close == std::string::npos || stat.substr(stat.find('(') + 1, close - stat.find('(') - 1) != "moxel-guardian")
            continue;
        // After the name come the state letter and the parent's pid.
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) return std::stoi(pid);
    }
    return 0;
}

TEST(InstalledMoxel, ShowsItsIconRunsItsInstalledGuardianAndIsRestoredAfterSigkill) {
    xtest::MoxelSession session;
    ASSERT_TRUE(session.server.ok()) << session.server.error();
    ASSERT_TRUE(session.probe && session.probe->ok()) << session.probe->error();
    ASSERT_TRUE(session.original.has_value()) << "the probe cannot read its arrow";

    auto moxel = session.startMoxelProgram((kPrefix / "bin/moxel").string());
    ASSERT_TRUE(moxel->started()) << moxel->error();
    const unsigned long icon = session.waitForIcon();
    ASSERT_NE(icon, 0u) << "no icon appeared; moxel said: " << moxel->output() << "; "
                        << session.windowsShown();
    EXPECT_TRUE(session.windowsNamed("WARNING").empty()) << session.windowsShown();

    pid_t guardian = 0;
    // The guardian may start a little after the icon shows, so this polls, and the lambda keeps
    // the pid it finds.
    ASSERT_TRUE(xtest::Eventually([&] { return (guardian = GuardianOf(moxel->pid())) != 0; }, 5s));
    std::error_code error;
    // The exe link holds a resolved path, so the expected one is made canonical too, in case the
    // root contains symlinks.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(guardian) + "/exe", error),
              std::filesystem::canonical(kPrefix / "libexec/moxel/moxel-guardian"));

    std::string dropError;
    // The arrow has to be changed first, or its return after the kill would prove nothing.
    const auto sample = kPrefix / "share/moxel/samples/hand.cur";
    ASSERT_TRUE(xtest::DropUris(session.server.display(), icon, {xtest::FileUri(sample.string())},
                                dropError))
        << dropError;
    EXPECT_TRUE(session.probeShows(xtest::SampleArt("hand")))
        << "the probe sees " << session.probeSays() << "moxel said: " << moxel->output();

    // SIGKILL cannot be caught, so moxel gets no chance to restore the arrow itself.
    ASSERT_TRUE(moxel->signal(SIGKILL));
    // Death by signal is reported the shell's way: 128 + 9 = 137.
    EXPECT_EQ(moxel->wait(10s), 128 + SIGKILL);
    EXPECT_TRUE(session.probeShowsOriginal(15s)) << "the probe sees " << session.probeSays();
}

}  // namespace
