// moxel on a real X server, given odd files by drops: each is taken or refused as the simulated
// desktop and Windows take or refuse it (the scenario tests hold those), and after each moxel
// still applies a normal drop, and Close still puts the original arrow back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cursor_files.h"
#include "cursorart.h"
#include "long_path.h"
#include "moxel_session.h"
#include "named_cases.h"
#include "png_chunks.h"
#include "xdnd_source.h"

namespace {

using namespace std::chrono_literals;
using named_cases::PrintTo;
using Bytes = std::vector<std::uint8_t>;

// A folder of its own under the temporary one, removed with what it holds.
class Folder {
public:
    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so the name is kept
    // only after the call succeeds. On failure path_ stays empty, which the test asserts against
    // and the destructor takes to mean that there is nothing to remove.
    Folder() {
        std::string name = (std::filesystem::temp_directory_path() / "moxel-odd-XXXXXX").string();
        if (::mkdtemp(name.data()) != nullptr) path_ = name;
    }
    ~Folder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A length of 0 leaves the file as long as its bytes; another value grows it with zeros, or
    // would cut it if smaller. When the resize fails the result is empty, which the test turns
    // into a skip.
    std::string file(const std::string& name, const Bytes& bytes, std::uintmax_t length = 0) const {
        const std::string at = (path_ / name).string();
        // The stream is a temporary that dies at the end of this statement, so the bytes are
        // written out and the file closed before resize_file changes its length.
        std::ofstream(at, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::error_code ec;
        if (length != 0) std::filesystem::resize_file(at, length, ec);  // sparse
        return ec ? std::string() : at;
    }

private:
    std::filesystem::path path_;
};

// The arrow of a PNG of one black pixel at the top left, its hot spot there.
cursorart::Art OnePixel() {
    cursorart::Art art{std::vector<std::string>(32, std::string(32, '.')), 0, 0};
    art.rows[0][0] = '#';
    return art;
}

// The resize pads with zeros, but it would also cut a longer file, so the PNG passed in has to fit
// within 326 bytes together with what CursorFileOf puts around it.
Bytes OnlyImage(const Bytes& png) {
    Bytes file = fixtures::CursorFileOf({{png, 1, 1}});
    file.resize(326, 0);  // the shortest MOXEL takes
    return file;
}

// The file is made by a function because the cases are built when the tests are registered, before
// the test body has created its folder.
struct OddCase {
    const char* name;
    // The file's path in the folder; empty when the platform cannot make it.
    std::function<std::string(const Folder&)> make;
    std::optional<cursorart::Art> taken;  // nothing: refused
};

class OddFileDropped : public testing::TestWithParam<OddCase> {};

// Beam goes in first so that a refusal has a known arrow to leave in place. Hand differs from both
// beam and the file under test, so seeing it proves that the last drop was applied.
TEST_P(OddFileDropped, IsTakenOrRefusedAndTheNextDropStillApplies) {
    xtest::MoxelSession session;
    ASSERT_TRUE(session.server.ok()) << session.server.error();
    ASSERT_TRUE(session.probe && session.probe->ok()) << session.probe->error();
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = GetParam().make(folder);
    if (path.empty()) GTEST_SKIP() << "the file cannot be made here";

    auto moxel = session.startMoxel();
    ASSERT_TRUE(moxel->started()) << moxel->error();
    const unsigned long icon = session.waitForIcon();
    ASSERT_NE(icon, 0u) << "no icon appeared; moxel said: " << moxel->output();
    const std::string& display = session.server.display();
    // ASSERT_TRUE returns from the lambda only: a failed drop is recorded, but the test body
    // carries on to its next check.
    auto drop = [&](const std::string& file) {
        std::string error;
        ASSERT_TRUE(xtest::DropUris(display, icon, {xtest::FileUri(file)}, error)) << error;
    };
    drop(xtest::SamplePath("beam.cur"));
    ASSERT_TRUE(session.probeShows(xtest::SampleArt("beam"))) << session.probeSays();

    drop(path);
    if (GetParam().taken) {
        EXPECT_TRUE(session.probeShows(*GetParam().taken)) << "the probe sees " << session.probeSays();
    } else {
        EXPECT_TRUE(session.dismissMessageBox(xtest::kTitle)) << "no box; " << session.windowsShown();
        EXPECT_TRUE(session.probeShows(xtest::SampleArt("beam"))) << session.probeSays();
    }

    drop(xtest::SamplePath("hand.cur"));
    EXPECT_TRUE(session.probeShows(xtest::SampleArt("hand"))) << session.probeSays();
    ASSERT_TRUE(session.pickFromMenu(icon, "c"));
    // The exit is awaited before the original arrow is looked for, so the check sees what moxel
    // left behind and not a state halfway through closing.
    EXPECT_EQ(moxel->wait(15s), 0) << moxel->output();
    EXPECT_TRUE(session.probeShowsOriginal()) << "the probe sees " << session.probeSays();
}

// The wide type matters for 2048 * kMiB + 1, which is 2147483649 and would overflow a 32-bit int.
constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;

INSTANTIATE_TEST_SUITE_P(
    Files, OddFileDropped,
    testing::Values(
        OddCase{"AClassicFileOfOneMebibyte",
                [](const Folder& f) {
                    return f.file("mib.cur", cursorart::ToCurFile(xtest::SampleArt("crosshair")), kMiB);
                },
                xtest::SampleArt("crosshair")},
        OddCase{"AClassicFileLongerThanOneMebibyte",
                [](const Folder& f) {
                    // One byte more than the case before, 1048577 against 1048576, so the pair
                    // pins the limit from both sides.
                    return f.file("long.cur", cursorart::ToCurFile(xtest::SampleArt("crosshair")),
                                  kMiB + 1);
                },
                std::nullopt},
        OddCase{"AClassicFileLongerThanALongCounts",
                [](const Folder& f) {
                    // This is two past 2147483647, the largest value of a 32-bit signed long. The
                    // file is grown by resizing, so its length need not be written out as data.
                    return f.file("huge.cur", cursorart::ToCurFile(xtest::SampleArt("crosshair")),
                                  2048 * kMiB + 1);
                },
                std::nullopt},
        OddCase{"APngDamagedAfterItsImage",
                [](const Folder& f) {
                    return f.file("after.cur", OnlyImage(fixtures::OnePixelWithADamagedIdatAfterIt()));
                },
                OnePixel()},
        OddCase{"APngWithAChunkTypeOfOtherThanLetters",
                [](const Folder& f) {
                    return f.file("type.cur",
                                  OnlyImage(fixtures::OnePixelWithAChunkTypeOfOtherThanLetters()));
                },
                std::nullopt},
        OddCase{"AtAPathOf4095Bytes",
                [](const Folder& f) {
                    // 4095 bytes is the longest path that fits Linux's PATH_MAX of 4096, which
                    // counts the terminating null.
                    return fixtures::FileAtPathOf(f.path(), 4095,
                                                  cursorart::ToCurFile(xtest::SampleArt("crosshair")));
                },
                xtest::SampleArt("crosshair")}),
    named_cases::ByName());

}  // namespace
