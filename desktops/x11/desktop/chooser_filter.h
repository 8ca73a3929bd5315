// The Open dialog's filters, as the file chooser takes them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace x11 {

// One file chooser filter string from the program's (description, pattern) pairs: the pairs
// tab-separated as "Description (pattern)", with "*.*" meaning every file, as it did on the
// platform, and "a;b" either of two patterns. The chooser, like the platform, ignores case.
std::string ChooserFilter(const std::vector<std::pair<std::string, std::string>>& filters);

// One pattern of the platform's in the chooser's syntax.
std::string ChooserPattern(const std::string& pattern);

}  // namespace x11
