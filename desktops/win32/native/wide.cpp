#include "wide.h"

#include <optional>

#include "utf16.h"

namespace native {

// wchar_t is a UTF-16 unit on Windows.
std::wstring Wide(std::string_view utf8) {
    const std::optional<std::u16string> utf16 = host::Utf16OfUtf8(utf8);
    return utf16 ? std::wstring(utf16->begin(), utf16->end()) : std::wstring();
}

std::string Utf8(std::wstring_view wide) {
    return host::Utf8OfUtf16(std::u16string(wide.begin(), wide.end())).value_or(std::string());
}

}  // namespace native
