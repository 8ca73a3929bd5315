#include "cursor_theme_files.h"

#include <cstdlib>

namespace wayland {

namespace {

constexpr const char* kIndexFile = "index.theme";
constexpr const char* kCursorsDirectory = "cursors";
constexpr const char* kFallbackTheme = "default";

// A theme name that index.theme can hold on its one line.
bool InheritableName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ',' || c == ';') return false;
    return true;
}

}  // namespace

std::optional<OwnDirectory> IconsDirectory() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') return std::nullopt;
    return OwnDirectory::AtPath(std::string(home) + "/.icons");
}

std::string IndexTheme(const std::string& name, const std::string& inherits) {
    return "[Icon Theme]\nName=" + name + "\nComment=MOXEL's arrow, while MOXEL runs\nInherits=" +
           (InheritableName(inherits) ? inherits : kFallbackTheme) + "\n";
}

bool WriteCursorTheme(const OwnDirectory& icons, const std::string& name,
                      const std::string& inherits, std::span<const char* const> cursorNames,
                      std::span<const CursorFrame> frames) {
    const auto bytes = XcursorFileBytes(frames);
    if (bytes.empty()) return false;
    const auto theme = icons.sub(name, true);
    if (!theme) return false;
    const auto cursors = theme->sub(kCursorsDirectory, true);
    if (!cursors) return false;
    for (const char* cursor : cursorNames)
        if (!cursors->write(cursor, bytes)) return false;
    // Last, so that a theme that names itself is whole.
    return theme->write(kIndexFile, IndexTheme(name, inherits));
}

bool RemoveCursorTheme(const OwnDirectory& icons, const std::string& name,
                       std::span<const char* const> cursorNames) {
    if (!icons.has(name)) return true;
    const auto theme = icons.sub(name, false);
    if (!theme) return false;  // not a directory of ours: it is left as it is
    bool gone = theme->remove(kIndexFile);
    if (const auto cursors = theme->sub(kCursorsDirectory, false)) {
        for (const char* cursor : cursorNames) gone = cursors->remove(cursor) && gone;
        gone = theme->remove(kCursorsDirectory, true) && gone;
    }
    return icons.remove(name, true) && gone;
}

}  // namespace wayland
