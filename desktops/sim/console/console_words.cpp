/*
 * Splits a console line into words and reads numbers strictly, for actions and option values
 * alike.
 */
#include "console_words.h"

#include <charconv>

namespace sim {

std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            // Quotes only switch blank handling on and off and are dropped, so a"b c"d is the
            // single word ab cd. A backslash does not escape them.
            quoted = !quoted;
            inWord = true;  // "" is an empty word
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord) words.push_back(std::move(word));
            // The moved-from string has unspecified contents, so it is cleared before the next
            // word.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "a double quote is not closed";
        return std::nullopt;
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::optional<unsigned> ParseNumber(std::string_view word) {
    int base = 10;
    if (word.starts_with("0x") || word.starts_with("0X")) {
        word.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // from_chars stops at the first character that is no digit, so "12a" is caught by comparing
    // `end`; a value too large for unsigned sets `ec`.
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace sim
