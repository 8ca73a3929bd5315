/*
 * Finds the arrow sizes of an installed cursor theme, and writes and removes a theme of the
 * program's own. The search goes through the theme folders and then along the Inherits= chain
 * until it meets a left_ptr file. Writing puts the cursor files in place before index.theme, and
 * removal starts with index.theme. Both take the list of cursor names from the caller, so removal
 * needs the names that were written.
 */
#include "cursor_theme_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace wayland {

namespace {

constexpr const char* kIndexFile = "index.theme";
constexpr const char* kCursorsDirectory = "cursors";
constexpr const char* kFallbackTheme = "default";

// A theme name that index.theme can hold on its one line.
bool InheritableName(const std::string& name) {
    if (name.empty()) return false;
    // A control character could break the line, and a comma or semicolon would split the name in
    // two. The cast keeps bytes above 0x7f, as in UTF-8 names, from counting as negative and being
    // refused.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ',' || c == ';') return false;
    return true;
}

}  // namespace

namespace {

constexpr const char* kSystemThemeFolders[] = {"/usr/share/icons", "/usr/share/pixmaps"};
constexpr int kMostInherited = 8;  // themes inheriting themes, followed this deep at most
constexpr std::size_t kLargestCursorFile = 16u << 20;

// A regular file's bytes, none when larger than `limit` or unreadable. Whatever a theme's folder
// holds in its place (a pipe, a folder, a device) is not waited on nor read.
std::string FileText(const std::string& path, std::size_t limit) {
    std::string text;
    // With O_NONBLOCK, opening a pipe that has no writer returns at once. The type is then checked
    // on the open descriptor, so what is checked is also what is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= limit) {
        char block[4096];
        // The file may grow after fstat, so the size is watched here too. The text can pass the
        // limit by one block at most and is then dropped below.
        for (ssize_t n; text.size() <= limit && (n = ::read(fd, block, sizeof block)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Part of a file must not pass for the whole; callers take empty text as no file.
                text.clear();
                break;
            }
            text.append(block, static_cast<std::size_t>(n));
        }
        if (text.size() > limit) text.clear();
    }
    ::close(fd);
    return text;
}

std::vector<std::string> ThemeFolders() {
    std::vector<std::string> folders;
    // The user's own folder comes first, so a theme there is found before a system one of the same
    // name. A HOME that is not an absolute path is passed over.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        folders.push_back(std::string(home) + "/.icons");
    for (const char* folder : kSystemThemeFolders) folders.emplace_back(folder);
    return folders;
}

// What index.theme's Inherits= names first.
std::string Inherited(const std::string& index) {
    // The line feed ties the key to the start of a line and is counted in the 10 characters
    // skipped. "Inherits=one,two" on a line of its own gives "one".
    const auto at = index.find("\nInherits=");
    if (at == std::string::npos) return {};
    const auto start = at + 10;
    const auto end = index.find_first_of(",;\n", start);
    return index.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::vector<std::uint32_t> ThemeArrowSizes(const std::string& name) {
    std::string theme = name;
    // The name is tested on each round because an inherited one comes from a file and becomes part
    // of a path.
    for (int depth = 0; depth < kMostInherited && PlainName(theme); ++depth) {
        std::string next;
        for (const std::string& folder : ThemeFolders()) {
            const std::string bytes =
                FileText(folder + "/" + theme + "/cursors/left_ptr", kLargestCursorFile);
            if (!bytes.empty())
                return XcursorFileSizes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                  bytes.size()));
            // The first folder whose index names a parent decides, but the remaining folders are
            // still searched for the arrow before that parent is tried.
            if (next.empty()) next = Inherited(FileText(folder + "/" + theme + "/index.theme", 1 << 16));
        }
        // Stops a theme that inherits itself. A longer circle, such as a to b to a, ends at
        // kMostInherited rounds.
        if (next.empty() || next == theme) break;
        theme = next;
    }
    return {};
}

std::optional<OwnDirectory> IconsDirectory(bool create) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') return std::nullopt;
    return OwnDirectory::AtPath(std::string(home) + "/.icons", create);
}

std::string IndexTheme(const std::string& name, const std::string& inherits) {
    return "[Icon Theme]\nName=" + name + "\nComment=MOXEL's arrow, while MOXEL runs\nInherits=" +
           (InheritableName(inherits) ? inherits : kFallbackTheme) + "\n";
}

bool WriteCursorTheme(const OwnDirectory& icons, const std::string& name,
                      const std::string& inherits, std::span<const char* const> cursorNames,
                      std::span<const CursorFrame> frames) {
    // Made before any folder is, so frames that give no file leave nothing behind on disk.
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
    // A theme that is not there counts as removed, so a repeated call does no harm.
    if (!icons.has(name)) return true;
    const auto theme = icons.sub(name, false);
    if (!theme) return false;  // not a directory of ours: it is left as it is
    bool gone = theme->remove(kIndexFile);
    if (const auto cursors = theme->sub(kCursorsDirectory, false)) {
        // The removal stands left of && so that it is tried even after an earlier one has failed;
        // the result still remembers the failure.
        for (const char* cursor : cursorNames) gone = cursors->remove(cursor) && gone;
        gone = theme->remove(kCursorsDirectory, true) && gone;
    }
    // The theme's folder goes last, after what it holds.
    return icons.remove(name, true) && gone;
}

}  // namespace wayland
