#include "cursor_size.h"

#include <algorithm>

#include "native/cursor.h"

namespace win32 {

namespace {
constexpr int kStandardDpi = 96;
}

int UserCursorSize(int dpi, int nominal, std::optional<int> pointerSize) {
    if (!pointerSize || dpi <= 0) return nominal;
    // In 64 bits: a setting of any size, at any DPI, cannot overflow.
    const long long chosen = static_cast<long long>(*pointerSize) * dpi / kStandardDpi;
    return static_cast<int>(std::clamp<long long>(chosen, nominal, 0x7FFF));
}

int UserCursorSizeAt(int dpi) {
    return UserCursorSize(dpi, native::NominalCursorSize(dpi), native::PointerSizeSetting());
}

}  // namespace win32
