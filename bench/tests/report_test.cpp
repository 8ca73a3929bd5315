// The short table goes between the README's markers, and nowhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "report.h"
#include "xsetroot_files.h"

namespace {

// A file that cannot be opened reads as an empty string, with no failure of its own.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Markers : public testing::Test {
protected:
    // Must stay ahead of `page`, whose initializer uses its path.
    bench::TempDir dir;
    std::filesystem::path page = dir.path / "README.md";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the code under test opens the page. Earlier content is truncated.
    void write(const std::string& text) { std::ofstream(page) << text; }
};

TEST_F(Markers, TheTextBetweenThemIsReplacedAndTheRestKept) {
    write(
        "# Title\n\n## Performance\n<!-- bench:begin -->\nold table\nold line\n"
        "<!-- bench:end -->\n\n## Next\ntext\n");
    std::string why;
    ASSERT_TRUE(bench::ReplaceBetweenMarkers(page.string(), "| new | table |\n", why)) << why;
    EXPECT_EQ(Read(page),
              "# Title\n\n## Performance\n<!-- bench:begin -->\n| new | table |\n"
              "<!-- bench:end -->\n\n## Next\ntext\n");
    // Again: the markers are still there, and the table is replaced, not added.
    ASSERT_TRUE(bench::ReplaceBetweenMarkers(page.string(), "second\n", why)) << why;
    // Had the first replacement lost a marker, this one would have failed; had it appended, "| new
    // | table |" would still be here.
    EXPECT_EQ(Read(page),
              "# Title\n\n## Performance\n<!-- bench:begin -->\nsecond\n"
              "<!-- bench:end -->\n\n## Next\ntext\n");
}

TEST_F(Markers, APageWithoutThemIsLeftAsItWas) {
    // Both markers are needed, and in this order: the last case has the two of them but reversed.
    const std::string cases[] = {
        "no markers at all\n",
        "<!-- bench:begin -->\nonly the first\n",
        "<!-- bench:end -->\nthe end first\n<!-- bench:begin -->\n",
    };
    for (const std::string& text : cases) {
        write(text);
        std::string why;
        EXPECT_FALSE(bench::ReplaceBetweenMarkers(page.string(), "table\n", why)) << text;
        EXPECT_NE(why.find("lacks"), std::string::npos) << why;
        // A failure must leave the page exactly as written, not cut short or half replaced.
        EXPECT_EQ(Read(page), text);
    }
}

TEST_F(Markers, AMissingPageIsSaidSo) {
    std::string why;
    // The directory exists and only the file does not, so the failure is about reading the page.
    EXPECT_FALSE(bench::ReplaceBetweenMarkers((dir.path / "absent.md").string(), "x\n", why));
    EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

}  // namespace
