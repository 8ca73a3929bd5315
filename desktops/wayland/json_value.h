// Just enough JSON for what sway answers over its socket: a value read whole, objects and arrays
// kept in order. Numbers are doubles; strings are kept as UTF-8 with their escapes decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wayland {

struct JsonMember;

struct JsonValue {
    using Array = std::vector<JsonValue>;
    // Of a type declared here and defined below: a std::pair of a type not yet complete is
    // refused by some compilers' libraries, a vector of one is not.
    using Object = std::vector<JsonMember>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

    const JsonValue* member(std::string_view key) const;  // null when not an object, or missing
    const Array* array() const { return std::get_if<Array>(&value); }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const double* number() const { return std::get_if<double>(&value); }
    const bool* boolean() const { return std::get_if<bool>(&value); }
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// The one value `text` holds (blanks around it allowed); nothing when it is not JSON, or nests
// deeper than sway's answers ever do.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace wayland
