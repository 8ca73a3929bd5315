/*
 * Splits a console line into words in one pass, with two flags telling whether a word has begun
 * and whether a quote is open.
 */
#include "console_words.h"

namespace sim {

std::optional<std::vector<std::string>> SplitWords(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;  // "" is an empty word
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord) words.push_back(std::move(word));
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
    // The last word has no blank after it to end it, so it is added here. An empty or blank line
    // gives an empty list, not an error.
    if (inWord) words.push_back(std::move(word));
    return words;
}

}  // namespace sim
