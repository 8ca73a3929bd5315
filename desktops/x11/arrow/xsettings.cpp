#include "xsettings.h"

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

CursorSettings ReadCursorSettings(std::span<const std::uint8_t> data) {
    CursorSettings found;
    Reader in(data);
    const std::uint32_t order = in.number(1);
    if (order > 1) return found;  // LSBFirst 0, MSBFirst 1: nothing else is a settings property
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
            if (in.ok() && name == "Gtk/CursorThemeSize") found.size = value;
            break;
        }
        case kString: {
            const std::string_view value = in.text(in.number(4));
            if (in.ok() && name == "Gtk/CursorThemeName") found.theme = std::string(value);
            break;
        }
        case kColor: in.take(8); break;
        default: return found;  // no later setting can be found past one of an unknown size
        }
    }
    return found;
}

}  // namespace x11
