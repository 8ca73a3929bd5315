// The words of a console line: separated by blanks; a part in double quotes keeps its blanks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Nothing, with `error` saying why, when a quote is left open.
std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string& error);

}  // namespace sim
