// The size of the user's cursors on Windows, which MOXEL shows its arrow at (cursor_scale.h).
#pragma once

#include <optional>

namespace win32 {

// As Windows sizes its own cursors at a DPI: the nominal size there (SM_CXCURSOR: 32 at 96 DPI,
// 48 at 144, 64 at 192), or the pointer size the user chose (in pixels at 96 DPI) at that DPI,
// whichever is larger.
int UserCursorSize(int dpi, int nominal, std::optional<int> pointerSize);

// The same, as Windows has them now.
int UserCursorSizeAt(int dpi);

}  // namespace win32
