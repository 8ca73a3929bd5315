// The record's section "What the targets not met are up against": the floors measured beside
// moxel, and what they leave of each target moxel misses.
#pragma once

#include <string>

#include "results.h"

namespace bench {

std::string FloorsSection(const Results& r);

}  // namespace bench
