// What the X11 desktop makes of a drop's uri-list and of the Open dialog's filters.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "named_cases.h"
#include "chooser_filter.h"
#include "uri_list.h"

namespace {

using namespace std::string_view_literals;
using named_cases::PrintTo;

// Checks, on text alone, how a dropped uri-list becomes local paths and how Windows-style filter
// pairs become the chooser's filter string. Each row of the table pairs a raw list with the paths
// expected from it, and one parameterized body runs them all; the filter tests call their
// functions directly.
struct UriListCase {
    const char* name;
    // A view carries its own length, so a row written with the sv suffix can hold NUL bytes; a
    // plain literal would end at the first one.
    std::string_view list;
    std::vector<std::string> files;
};


class FilesOfUriListTest : public testing::TestWithParam<UriListCase> {};

TEST_P(FilesOfUriListTest, KeepsLocalFilesDecoded) {
    EXPECT_EQ(x11::FilesOfUriList(GetParam().list, "thishost"), GetParam().files);
}

// A refused line costs only itself: after bad%2, bad%zz and nul%00x, /fine still comes out.
// Control bytes are judged before decoding: a raw tab drops its line, yet %09 yields a path with a
// tab in it. An escaped NUL is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Lists, FilesOfUriListTest,
    testing::Values(
        UriListCase{"one_file", "file:///home/u/a.cur\r\n", {"/home/u/a.cur"}},
        UriListCase{"several_in_order", "file:///a.cur\r\nfile:///b.cur\r\n",
                    {"/a.cur", "/b.cur"}},
        UriListCase{"escapes_decoded", "file:///home/u/a%20b%25c%23.cur",
                    {"/home/u/a b%c#.cur"}},
        UriListCase{"utf8_bytes", "file:///home/u/%C3%A9.cur", {"/home/u/\xC3\xA9.cur"}},
        UriListCase{"bare_line_feeds", "file:///a\nfile:///b\n", {"/a", "/b"}},
        UriListCase{"localhost_and_this_host",
                    "file://localhost/a\r\nfile://THISHOST/b\r\nfile://elsewhere/c\r\n",
                    {"/a", "/b"}},
        UriListCase{"other_schemes_and_comments",
                    "# a comment\r\nhttp://example.org/x.cur\r\nfile:///ok.cur\r\n",
                    {"/ok.cur"}},
        UriListCase{"scheme_case_ignored", "FILE:///up.cur", {"/up.cur"}},
        UriListCase{"query_and_fragment_cut", "file:///a.cur?x=1\r\nfile:///b.cur#f",
                    {"/a.cur", "/b.cur"}},
        UriListCase{"broken_escapes_dropped",
                    "file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00x\r\nfile:///fine",
                    {"/fine"}},
        UriListCase{"relative_file_uri_dropped", "file:relative.cur", {}},
        UriListCase{"plain_paths_kept", "/already/a path.cur\n", {"/already/a path.cur"}},
        UriListCase{"raw_nul_drops_its_line",
                    "file:///a/b.cur\0.png\r\n/a/c.cur\0\r\nfile:///a/d.cur\r\n"sv,
                    {"/a/d.cur"}},
        UriListCase{"raw_control_bytes_drop_their_line",
                    "file:///tab\t.cur\r\nfile:///esc\x1B.cur\r\nfile:///del\x7F.cur\r\n"
                    "/plain\x01.cur\r\nfile:///kept%09.cur\r\n",
                    {"/kept\t.cur"}},
        UriListCase{"last_lines_refused", "file:///a.cur\r\nfile:///b%zz\r\nhttp://x/y.cur\r\n# c\r\n",
                    {"/a.cur"}},
        UriListCase{"no_line_end_at_the_end", "file:///a.cur\r\nfile:///b.cur", {"/a.cur", "/b.cur"}},
        UriListCase{"blank_lines_at_the_end", "file:///a.cur\r\n\r\n\n\r", {"/a.cur"}},
        UriListCase{"lone_carriage_returns", "file:///a.cur\rfile:///b.cur\r", {"/a.cur", "/b.cur"}},
        UriListCase{"empty", "", {}}),
    named_cases::ByName());

TEST(ChooserFilter, TheProgramsTwoFiltersReadAsTheChooserWantsThem) {
    // The *.* inside the second description turns into * as well, and a tab parts the two filters.
    EXPECT_EQ(x11::ChooserFilter({{"Cursor Files (*.cur)", "*.cur"}, {"All Files (*.*)", "*.*"}}),
              "Cursor Files (*.cur)\tAll Files (*)");
}

TEST(ChooserFilter, PatternsOfThePlatform) {
    EXPECT_EQ(x11::ChooserPattern("*.*"), "*");
    EXPECT_EQ(x11::ChooserPattern("*.cur;*.ani"), "{*.cur|*.ani}");
    EXPECT_EQ(x11::ChooserPattern(""), "*");
    // A description without its pattern gets it appended in parentheses.
    EXPECT_EQ(x11::ChooserFilter({{"Bare", "*.cur"}}), "Bare (*.cur)");
    // With no description, no space is left in front.
    EXPECT_EQ(x11::ChooserFilter({{"", "*.txt"}}), "(*.txt)");
}

}  // namespace
