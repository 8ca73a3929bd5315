/*
 * Builds the single filter string FLTK's file chooser takes from the program's list of filters.
 * Each description loses its own bracketed ending, and the converted pattern takes that place.
 */
#include "chooser_filter.h"

namespace x11 {

namespace {

// A description may already end with its pattern in brackets; the chooser reads the last one.
std::string Described(std::string description) {
    std::size_t open = description.rfind('(');
    if (open != std::string::npos && description.back() == ')') description.erase(open);
    while (!description.empty() && description.back() == ' ') description.pop_back();
    return description;
}

}  // namespace

std::string ChooserPattern(const std::string& pattern) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t semicolon = pattern.find(';', start);
        // In the last part semicolon is npos, and substr cuts the oversized count at the end of
        // the string.
        std::string part = pattern.substr(start, semicolon - start);
        if (part == "*.*") part = "*";
        if (!part.empty()) parts.push_back(part);
        if (semicolon == std::string::npos) break;
        start = semicolon + 1;
    }
    // An empty pattern still gives an entry, so entries keep matching the filter index
    // ShowOpenDialog selects by.
    if (parts.empty()) return "*";
    if (parts.size() == 1) return parts.front();
    std::string out = "{";
    // "*.cur;*.ani" becomes "{*.cur|*.ani}".
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "|" : "") + parts[i];
    return out + "}";
}

std::string ChooserFilter(const std::vector<std::pair<std::string, std::string>>& filters) {
    std::string out;
    for (const auto& [description, pattern] : filters) {
        if (!out.empty()) out += '\t';
        std::string label = Described(description);
        out += (label.empty() ? "" : label + " ") + "(" + ChooserPattern(pattern) + ")";
    }
    return out;
}

}  // namespace x11
