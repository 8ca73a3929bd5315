// A sample's art as the cursor and mask bitmaps xsetroot takes, for the same change done by
// xsetroot.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A directory of our own, removed with everything in it.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// The sample's cursor and mask files in `dir`, and xsetroot's command line for them. Set bits of
// the cursor are drawn in the foreground colour (black), clear ones in the background (white),
// where the mask is set; X cannot invert, so an inverted pixel is drawn black.
std::vector<std::string> XsetrootCommand(const std::string& display, const TempDir& dir,
                                         const std::string& sample);

}  // namespace bench
