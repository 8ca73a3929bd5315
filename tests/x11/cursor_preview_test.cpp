// The Open dialog's preview of cursor files: the arrow each file would become, read from its bytes
// as the program reads them, and drawn as X draws a cursor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <FL/Fl_Shared_Image.H>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cursor_preview.h"
#include "cursorart.h"
#include "moxel_session.h"
#include "named_cases.h"

namespace {

using named_cases::PrintTo;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the pixel at (x, y) of an RGBA image shows: '#', 'O' or '.', and '?' for anything else.
char Seen(const Fl_Image& image, int x, int y) {
    if (image.d() != 4 || image.count() != 1) return '?';
    const auto* data = reinterpret_cast<const unsigned char*>(image.data()[0]);
    const unsigned char* pixel = data + (y * image.w() + x) * image.d();
    if (pixel[3] == 0x00) return '.';
    if (pixel[3] != 0xFF) return '?';
    if (pixel[0] == 0x00 && pixel[1] == 0x00 && pixel[2] == 0x00) return '#';
    if (pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF) return 'O';
    return '?';
}

// The art an image shows at `scale`, read from the middle of each square; a square that is not
// all of one colour shows '?'.
cursorart::Art ArtOf(const Fl_Image& image, int scale) {
    cursorart::Art art;
    for (int row = 0; row * scale < image.h(); ++row) {
        std::string line;
        for (int column = 0; column * scale < image.w(); ++column) {
            char c = Seen(image, column * scale, row * scale);
            for (int y = 0; y < scale; ++y)
                for (int x = 0; x < scale; ++x)
                    if (Seen(image, column * scale + x, row * scale + y) != c) c = '?';
            line += c;
        }
        art.rows.push_back(line);
    }
    return art;
}

// The art as X shows it: an inverted pixel black.
cursorart::Art AsShown(cursorart::Art art) {
    for (std::string& row : art.rows)
        for (char& c : row)
            if (c == '~') c = '#';
    art.hotX = art.hotY = 0;
    return art;
}

struct Sample {
    const char* name;
};

class SamplePreview : public testing::TestWithParam<Sample> {};

TEST_P(SamplePreview, IsTheSamplesArtWithItsHotSpot) {
    const std::string name = GetParam().name;
    EXPECT_EQ(x11::ArrowOfCursorFile(FileBytes(xtest::SamplePath(name + ".cur"))),
              xtest::SampleArt(name));
}

TEST_P(SamplePreview, IsDrawnInTheChoosersPreviewAsXDrawsIt) {
    const std::string name = GetParam().name;
    x11::PreviewCursorFiles();
    Fl_Shared_Image* image = Fl_Shared_Image::get(xtest::SamplePath(name + ".cur").c_str());
    ASSERT_NE(image, nullptr);
    // A shared image shows the pixels of the image its handler made.
    EXPECT_EQ(image->w(), 96);
    EXPECT_EQ(image->h(), 96);
    EXPECT_EQ(ArtOf(*image, 3), AsShown(xtest::SampleArt(name)));
    image->release();
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePreview,
                         testing::Values(Sample{"arrow"}, Sample{"beam"}, Sample{"crosshair"},
                                         Sample{"hand"}),
                         named_cases::ByName());

TEST(CursorPreview, InvertedPixelsShowBlackAndTheFileNeedsOnlyItsPrefix) {
    cursorart::Art art = cursorart::ClassicArrow();
    art.rows[20].replace(0, 4, "~~~~");
    std::vector<std::uint8_t> file = cursorart::ToCurFile(art);
    ASSERT_EQ(file.size(), 326u);
    EXPECT_EQ(x11::ArrowOfCursorFile(file), art);
    EXPECT_EQ(ArtOf(*x11::ArrowImage(art, 2), 2), AsShown(art));
    file.pop_back();
    EXPECT_EQ(x11::ArrowOfCursorFile(file), std::nullopt) << "a file too short is not applied";
}

// The preview reads a file as the program does: a colour cursor shows the arrow it is reduced to,
// and one that would show nothing, or is no cursor, has no preview.
TEST(CursorPreview, ShowsWhatTheProgramWouldApplyAndNothingItRefuses) {
    EXPECT_EQ(x11::ArrowOfCursorFile(FileBytes(xtest::SamplePath("hand-colour.cur"))),
              xtest::SampleArt("hand"));
    cursorart::Art clear = cursorart::ClassicArrow();
    for (std::string& row : clear.rows) row.assign(row.size(), '.');
    EXPECT_EQ(x11::ArrowOfCursorFile(cursorart::ToCurFile(clear)), std::nullopt);
    std::vector<std::uint8_t> text(400, 'x');
    EXPECT_EQ(x11::ArrowOfCursorFile(text), std::nullopt);
}

TEST(CursorPreview, OnlyFilesNamedAsCursorsAreRead) {
    x11::PreviewCursorFiles();
    const std::filesystem::path other = std::filesystem::temp_directory_path() /
                                        ("moxel-preview-" + std::to_string(::getpid()) + ".bin");
    std::filesystem::copy_file(xtest::SamplePath("hand.cur"), other,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Fl_Shared_Image::get(other.string().c_str()), nullptr);
    const std::filesystem::path upper = other.parent_path() / ("moxel-preview-" +
                                                               std::to_string(::getpid()) + ".CUR");
    std::filesystem::rename(other, upper);
    Fl_Shared_Image* image = Fl_Shared_Image::get(upper.string().c_str());
    EXPECT_NE(image, nullptr) << "the case of .CUR does not matter";
    if (image != nullptr) image->release();
    std::filesystem::remove(upper);
}

}  // namespace
