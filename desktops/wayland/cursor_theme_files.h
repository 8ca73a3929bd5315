// MOXEL's own cursor theme in ~/.icons/NAME, the one place that libXcursor (mutter, X clients)
// and libwayland-cursor both search: index.theme inheriting the theme in use, so that every other
// cursor stays the user's, and the arrow's files under cursors/.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "own_directory.h"
#include "xcursor_file.h"

namespace wayland {

// ~/.icons, made when missing and `create`; nothing without an absolute HOME.
std::optional<OwnDirectory> IconsDirectory(bool create);

// The theme `name` written whole: the cursor under each of `cursorNames`, the frames given.
bool WriteCursorTheme(const OwnDirectory& icons, const std::string& name,
                      const std::string& inherits, std::span<const char* const> cursorNames,
                      std::span<const CursorFrame> frames);

// The theme `name` gone, and only what of it carries a name MOXEL writes; true when nothing of
// it is left (or it was never there).
bool RemoveCursorTheme(const OwnDirectory& icons, const std::string& name,
                       std::span<const char* const> cursorNames);

// The sizes the theme `name` has its arrow (left_ptr) at, where libXcursor finds themes
// (~/.icons, then the system's folders), following what it inherits; none when it has none.
std::vector<std::uint32_t> ThemeArrowSizes(const std::string& name);

// index.theme's text.
std::string IndexTheme(const std::string& name, const std::string& inherits);

}  // namespace wayland
