// The benchmark's record: bench/RESULTS.md in full, and the short table README.md shows between
// its markers.
#pragma once

#include <string>

#include "machine.h"
#include "results.h"

namespace bench {

std::string ResultsPage(const Results& r, const Machine& m);
std::string ShortTable(const Results& r, const Machine& m);

// The text between the lines `<!-- bench:begin -->` and `<!-- bench:end -->` of the file becomes
// `text`; false, with `why`, when the file cannot be read or written or lacks the markers.
bool ReplaceBetweenMarkers(const std::string& path, const std::string& text, std::string& why);

}  // namespace bench
