// A directory of MOXEL's own, and the files in it written safely: each written whole to a
// temporary file of ours and then renamed over its name, so that a reader sees the old file or
// the new one, never half of one; no name is ever followed if something (a symlink, say) has been
// planted in its place, and only names we give are touched.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <cstdint>

namespace wayland {

class OwnDirectory {
public:
    // The directory at `path` (absolute), it and the directories above it made 0700 where missing
    // when `create`; what already lies on the way is the user's and followed as it is. Nothing
    // when it cannot be had.
    static std::optional<OwnDirectory> AtPath(const std::string& path, bool create = true);

    OwnDirectory(OwnDirectory&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OwnDirectory& operator=(OwnDirectory&& other) noexcept;
    OwnDirectory(const OwnDirectory&) = delete;
    OwnDirectory& operator=(const OwnDirectory&) = delete;
    ~OwnDirectory();

    // The directory `name` in this one, made 0700 when missing; nothing when `name` is anything
    // but a directory of this user's that no one else may write (a symlink is refused, not followed).
    std::optional<OwnDirectory> sub(std::string_view name, bool create) const;

    // `bytes` as the file `name`, whole, in place of whatever had that name. False when it could
    // not be written (the old file, if any, then stays).
    bool write(std::string_view name, std::span<const std::uint8_t> bytes) const;
    bool write(std::string_view name, std::string_view text) const;
    // The file `name`, when it is a plain file (a symlink is not read) of at most `limit` bytes.
    std::optional<std::string> read(std::string_view name, std::size_t limit = 1 << 16) const;
    // `name` gone, whatever it is (a symlink goes itself, not what it names); true when it is gone
    // or was never there. `directory`: an empty directory of that name.
    bool remove(std::string_view name, bool directory = false) const;
    bool has(std::string_view name) const;

private:
    explicit OwnDirectory(int fd) : fd_(fd) {}
    int fd_;
};

// A name for one entry of a directory: no '/', not "." or "..", nothing empty, no NUL.
bool PlainName(std::string_view name);

}  // namespace wayland
