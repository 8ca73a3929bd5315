// What a drop carries: a text/uri-list as X applications send it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace x11 {

// The local files named by a text/uri-list: file URIs, percent-decoded, in order, every one (which
// of them counts is the program's to choose, as with any drop). Comment lines,
// other schemes, files on hosts other than `thisHost`, and lines holding a raw control byte (a
// NUL, a tab, DEL) are left out; a line that is already a plain absolute path is taken as it
// stands.
std::vector<std::string> FilesOfUriList(std::string_view list, std::string_view thisHost);

}  // namespace x11
