// What the user sees of the program, as the simulated desktop's lines: its message boxes, its
// first Open dialog, its icon and the items it adds to the system menu.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace program {

using Strings = std::vector<std::string>;

inline const std::string kIconShown = "window icon \"MoxelbrandelV1.10\"";
inline const std::string kNotCursor =
    "messagebox \"MoxelbrandelV1.10\" MB_ICONINFORMATION \"Not cursor file!\"";
inline const std::string kCanNotOpen =
    "messagebox \"MoxelbrandelV1.10\" MB_ICONINFORMATION \"Can not open\"";
inline const std::string kNoMemory = "messagebox \"WARNING\" MB_ICONSTOP \"Insufficient memory\"";
inline const std::string kNoArrow =
    "messagebox \"WARNING\" MB_ICONSTOP \"The system arrow cursor cannot be reached.\"";
inline const std::string kTooLarge =
    "messagebox \"WARNING\" MB_ICONSTOP \"The system arrow is too large to be saved.\"";
inline const std::string kNoWindow =
    "messagebox \"WARNING\" MB_ICONSTOP \"MOXEL cannot create its window.\"";
inline const std::string kAlready =
    "messagebox \"MoxelbrandelV1.10\" MB_ICONEXCLAMATION \"Already rxists!\"";
// The start of every box that warns of the arrow.
inline const std::string kWarningPrefix = "messagebox \"WARNING\" MB_ICONSTOP ";
inline const std::string kFirstDialog = "dialog \"OpenCursorFile\" \"\" filter=1";

inline std::string DialogFailure(const std::string& digits) {
    return "messagebox \"WARNING\" MB_ICONSTOP \"GetOpenFileName returned Error #" + digits + "\"";
}

// The items the program appends to its system menu, on 3.10 and elsewhere.
inline const Strings kMenuWithTopWindow = {"separator", "item 2 \"&File\"",
                                           "item 3 \"&TopWindow\" checked", "item 1 \"&About...\""};
inline const Strings kMenuWithoutTopWindow = {"separator", "item 2 \"&File\"",
                                              "item 1 \"&About...\""};
inline constexpr std::size_t kStandardItems = 7;  // Restore ... Close, as the layer builds them

// The last `n` lines, or all when there are fewer.
inline Strings Tail(const Strings& all, std::size_t n) {
    return all.size() < n ? all : Strings(all.end() - static_cast<long>(n), all.end());
}

}  // namespace program
