// Each sample cursor, applied to the arrow, gives back the very art it was made from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cursorart.h"
#include "test_machine.h"
#include "moxel.h"

namespace {

namespace fs = std::filesystem;

TEST(Samples, AppliedTheyDrawTheirOwnArt) {
    int samples = 0;
    for (const auto& entry : fs::directory_iterator(MOXEL_SAMPLES)) {
        if (entry.path().extension() != ".cur") continue;
        ++samples;
        fs::path artPath = entry.path();
        artPath.replace_extension(".txt");
        std::ifstream in(artPath);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string error;
        auto art = cursorart::Parse(text, error);
        ASSERT_TRUE(art) << artPath << ": " << error;

        fixtures::Machine machine;
        hCurArrow = LoadCursor(NULL, IDC_ARROW);
        moxel(0, entry.path().c_str());
        auto drawn = cursorart::FromShape(machine.system.arrowShape());
        ASSERT_TRUE(drawn);
        EXPECT_EQ(cursorart::Format(*drawn), cursorart::Format(*art)) << entry.path();
        EXPECT_TRUE(machine.desktop.lines(sim::EventKind::MessageBox).empty()) << entry.path();
    }
    EXPECT_GE(samples, 3);
}

}  // namespace
