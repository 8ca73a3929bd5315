// The words of a console line: separated by blanks; a part in double quotes keeps its blanks.
// A word may stand for a number, in decimal or, after 0x, in hex.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Nothing, with `error` saying why, when a quote is left open.
std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string& error);

// Nothing unless the whole word is the number.
std::optional<unsigned> ParseNumber(std::string_view word);

}  // namespace sim
