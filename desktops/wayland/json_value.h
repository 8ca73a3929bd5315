// Just enough JSON for what sway answers over its socket: a value read whole, objects and arrays
// kept in order. Numbers are doubles; strings are kept as UTF-8 with their escapes decoded.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wayland {

struct JsonValue {
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

    const JsonValue* member(std::string_view key) const;  // null when not an object, or missing
    const Array* array() const { return std::get_if<Array>(&value); }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const double* number() const { return std::get_if<double>(&value); }
    const bool* boolean() const { return std::get_if<bool>(&value); }
};

// The one value `text` holds (blanks around it allowed); nothing when it is not JSON, or nests
// deeper than sway's answers ever do.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace wayland
