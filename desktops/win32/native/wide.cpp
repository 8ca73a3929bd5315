// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "wide.h"

#include <windows.h>

#include <climits>

namespace native {

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only counts. As the size is passed explicitly, no terminator is counted or
    // written: the two bytes of "é" give a count of 1. Malformed UTF-8 makes the count 0, hence
    // the empty result.
    const int count =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (count <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), count);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    // The API takes its length as an int and fails on 0, so both cases end here.
    if (wide.empty() || wide.size() > INT_MAX) return {};
    const int size = static_cast<int>(wide.size());
    // An unpaired surrogate fails the whole conversion instead of becoming a replacement
    // character.
    const int count = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr,
                                          0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string utf8(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), count,
                        nullptr, nullptr);
    return utf8;
}

}  // namespace native
