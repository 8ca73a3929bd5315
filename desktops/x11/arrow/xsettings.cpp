#include "xsettings.h"

#include <functional>
#include <string_view>

namespace x11 {

namespace {

enum Type : std::uint8_t { kInteger = 0, kString = 1, kColor = 2 };

// The bytes read in order, in the byte order the property gives; a read past the end fails
// and every read after it too.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool ok() const { return ok_; }
    void bigEndian(bool big) { big_ = big; }

    std::uint32_t number(std::size_t bytes) {
        const std::span<const std::uint8_t> raw = take(bytes);
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < raw.size(); ++i)
            value |= std::uint32_t{raw[big_ ? i : raw.size() - 1 - i]} << (8 * (raw.size() - 1 - i));
        return value;
    }
    // `length` bytes, then the padding to a multiple of four.
    std::string_view text(std::uint32_t length) {
        const std::span<const std::uint8_t> raw = take(length);
        take((4 - length % 4) % 4);
        return {reinterpret_cast<const char*>(raw.data()), raw.size()};
    }
    std::span<const std::uint8_t> take(std::size_t bytes) {
        if (!ok_ || bytes > data_.size() - at_) {
            ok_ = false;
            return {};
        }
        const std::span<const std::uint8_t> raw = data_.subspan(at_, bytes);
        at_ += bytes;
        return raw;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
    bool big_ = false;
    bool ok_ = true;
};

}  // namespace

namespace {

// Each setting in turn, its name and its value (a number or a text), until the end or the first
// malformed one.
void EachSetting(std::span<const std::uint8_t> data,
                 const std::function<void(std::string_view name, std::optional<std::int32_t> number,
                                          std::string_view text)>& seen) {
    Reader in(data);
    const std::uint32_t order = in.number(1);
    if (order > 1) return;  // LSBFirst 0, MSBFirst 1: nothing else is a settings property
    in.bigEndian(order == 1);
    in.take(3);
    in.number(4);  // the settings' serial
    const std::uint32_t count = in.number(4);
    for (std::uint32_t i = 0; i < count && in.ok(); ++i) {
        const std::uint32_t type = in.number(1);
        in.take(1);
        const std::string_view name = in.text(in.number(2));
        in.number(4);  // the serial of its last change
        switch (type) {
        case kInteger: {
            const auto value = static_cast<std::int32_t>(in.number(4));
            if (in.ok()) seen(name, value, {});
            break;
        }
        case kString: {
            const std::string_view value = in.text(in.number(4));
            if (in.ok()) seen(name, std::nullopt, value);
            break;
        }
        case kColor: in.take(8); break;
        default: return;  // no later setting can be found past one of an unknown size
        }
    }
}

}  // namespace

CursorSettings ReadCursorSettings(std::span<const std::uint8_t> data) {
    CursorSettings found;
    EachSetting(data, [&](std::string_view name, std::optional<std::int32_t> number,
                          std::string_view text) {
        if (number && name == "Gtk/CursorThemeSize") found.size = *number;
        if (!number && name == "Gtk/CursorThemeName") found.theme = std::string(text);
    });
    return found;
}

std::optional<int> ReadDoubleClickTime(std::span<const std::uint8_t> data) {
    std::optional<int> found;
    EachSetting(data, [&](std::string_view name, std::optional<std::int32_t> number,
                          std::string_view) {
        if (number && *number > 0 && name == "Net/DoubleClickTime") found = *number;
    });
    return found;
}

}  // namespace x11
