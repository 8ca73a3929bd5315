/*
 * Turns JSON text into a tree of JsonValue by recursive descent: read looks at the next character
 * and hands over to object, array, string, a literal word or number, and the first two call read
 * again for what they hold. One position, at_, only moves forward, so each step begins where the
 * last one stopped. A failure at any depth is passed straight up, and ParseJson then gives nothing
 * rather than a partial tree. Strings are copied out, so the result does not need the text to stay
 * alive.
 */
#include "json_value.h"

#include <charconv>

namespace wayland {

namespace {

// Bounds the recursion, so that deeply nested input ends in a refusal and not in an exhausted
// stack. The outermost value is at depth 0, so a value inside 32 brackets is still read and one
// inside 33 is not.
constexpr int kMaxDepth = 32;

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> whole() {
        auto value = read(0);
        skipBlanks();
        if (!value || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Looks only at the letters asked for: truex matches true, and the x left over is then refused
    // by whole, or by array or object, which want a comma or a closing bracket there.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    std::optional<JsonValue> read(int depth) {
        if (depth > kMaxDepth) return std::nullopt;
        skipBlanks();
        if (at_ >= text_.size()) return std::nullopt;
        const char c = text_[at_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') {
            auto s = string();
            if (!s) return std::nullopt;
            return JsonValue{std::move(*s)};
        }
        if (word("true")) return JsonValue{true};
        if (word("false")) return JsonValue{false};
        if (word("null")) return JsonValue{nullptr};
        return number();
    }

    std::optional<JsonValue> number() {
        double d = 0;
        const char* begin = text_.data() + at_;
        const auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), d);
        if (error != std::errc() || end == begin) return std::nullopt;
        at_ += static_cast<std::size_t>(end - begin);
        return JsonValue{d};
    }

    // Spreads the code over one, two or three bytes; four hex digits reach no further than 0xffff,
    // which fits in three. For 0xe9, the shift by 6 leaves 3 and gives 0xc3, and the low six bits,
    // 0x29, give 0xa9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char e = text_[at_++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                if (at_ + 4 > text_.size()) return std::nullopt;
                const auto [end, error] =
                    std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
                // from_chars stops at the first character that is not a hex digit, so the end is
                // checked too: 12g4 would otherwise pass as 0x12.
                if (error != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
                at_ += 4;
                AppendUtf8(out, code);
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<JsonValue> array(int depth) {
        take('[');
        JsonValue::Array items;
        if (take(']')) return JsonValue{std::move(items)};
        // A comma must be followed by another item: in [1,] read meets the bracket, finds no value
        // there, and the array is refused.
        do {
            auto item = read(depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return JsonValue{std::move(items)};
    }

    std::optional<JsonValue> object(int depth) {
        take('{');
        JsonValue::Object members;
        if (take('}')) return JsonValue{std::move(members)};
        do {
            skipBlanks();
            auto key = string();
            if (!key || !take(':')) return std::nullopt;
            auto item = read(depth + 1);
            if (!item) return std::nullopt;
            members.push_back({std::move(*key), std::move(*item)});
        } while (take(','));
        if (!take('}')) return std::nullopt;
        return JsonValue{std::move(members)};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view key) const {
    const auto* members = std::get_if<Object>(&value);
    if (members == nullptr) return nullptr;
    // When a name occurs twice, the first one is found. The pointer leads into this value and
    // lasts no longer than it does.
    for (const auto& [name, item] : *members)
        if (name == key) return &item;
    return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text) { return Reader(text).whole(); }

}  // namespace wayland
