// UTF-8 inside MOXEL, UTF-16 at Windows' wide calls, as wchar_t strings: the layer's host's one
// conversion (utf16.h), for the native files only.
#pragma once

#include <string>
#include <string_view>

namespace native {

// Empty for text that is not UTF-8 (or not UTF-16) throughout.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace native
