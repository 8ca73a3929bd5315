// Each sample cursor, applied to the arrow, gives back the very art it was made from; NAME-colour.cur
// gives back the art of NAME.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "colour_sample.h"
#include "cursorart.h"
#include "cursorreduce.h"
#include "test_machine.h"
#include "moxel.h"

namespace {

namespace fs = std::filesystem;

// Runs the program once for each .cur file and compares the arrow it leaves with the art file of
// the same stem. Both sides are compared as formatted text, so a mismatch prints the two pictures.
TEST(Samples, AppliedTheyDrawTheirOwnArt) {
    int samples = 0;
    for (const auto& entry : fs::directory_iterator(MOXEL_SAMPLES)) {
        if (entry.path().extension() != ".cur") continue;
        ++samples;
        std::string stem = entry.path().stem().string();
        // Cuts the suffix only at the end of the stem: hand-colour becomes hand, and its art is
        // read from hand.txt.
        if (stem.ends_with("-colour")) stem.resize(stem.size() - std::string_view("-colour").size());
        const fs::path artPath = entry.path().parent_path() / (stem + ".txt");
        std::ifstream in(artPath);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string error;
        auto art = cursorart::Parse(text, error);
        ASSERT_TRUE(art) << artPath << ": " << error;

        // Built anew in each turn, so an arrow drawn by one sample cannot pass for the work of the
        // next.
        fixtures::Machine machine;
        hCurArrow = LoadCursor(NULL, IDC_ARROW);
        moxel(0, entry.path().string().c_str());
        auto drawn = cursorart::FromShape(machine.system.arrowShape());
        ASSERT_TRUE(drawn);
        EXPECT_EQ(cursorart::Format(*drawn), cursorart::Format(*art)) << entry.path();
        EXPECT_TRUE(machine.desktop.lines(sim::EventKind::MessageBox).empty()) << entry.path();
    }
    // Without a lower bound, a directory holding no cursors would pass with nothing compared.
    EXPECT_GE(samples, 3);
}

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, which then fails at the caller's check.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The colour sample is what the cursor writer makes of the hand, a cursor of two colour images.
TEST(Samples, TheColourCursorIsTheHandAsTheWriterDrawsIt) {
    const fs::path colour = fs::path(MOXEL_SAMPLES) / "hand-colour.cur";
    std::string error;
    auto art = cursorart::Parse(Slurp(fs::path(MOXEL_SAMPLES) / "hand.txt"), error);
    ASSERT_TRUE(art) << error;
    const auto made = fixtures::CursorFile(*art, samples::ColourSampleImages());
    EXPECT_EQ(Slurp(colour), std::string(made.begin(), made.end()))
        << colour << ": remake it with make-colour-sample";
    EXPECT_FALSE(IsClassicCursor(made.data())) << "a colour cursor goes the other way";
}

}  // namespace
