#include "named_cases.h"

namespace named_cases {

std::string TestName(std::string_view text) {
    std::string name;
    for (char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += kept ? c : '_';
    }
    return name;
}

std::string Number(std::intmax_t value) {
    if (value >= 0) return std::to_string(value);
    // Spelt out, since a minus sign is no character of a test name; the magnitude is taken
    // unsigned so that the least value has one too.
    return "Minus" + std::to_string(0 - static_cast<std::uintmax_t>(value));
}

}  // namespace named_cases
