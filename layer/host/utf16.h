// UTF-8 inside MOXEL, UTF-16 where Windows names things: the one conversion, both ways, written
// once for every host (the Windows host's file names and the Windows desktop's texts use it).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Nothing for text that is not UTF-8 (or UTF-16) throughout: an overlong form, a surrogate
// written in UTF-8, a value past U+10FFFF, half a surrogate pair. A NUL is a character like any
// other.
std::optional<std::u16string> Utf16OfUtf8(std::string_view utf8);
std::optional<std::string> Utf8OfUtf16(std::u16string_view utf16);

}  // namespace host
