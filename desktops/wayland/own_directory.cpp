/*
 * Holds a directory as an open descriptor and works on its entries by name relative to that, so
 * that a later change of the path does not send calls elsewhere. AtPath walks down from the root,
 * and sub goes one step further with stricter checks; the other calls take a single plain name.
 * The descriptor has one owner: it moves with the object, and -1 marks the object it was moved
 * from. Failures come back as false or nothing, without a reason.
 */
#include "own_directory.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wayland {

namespace {

constexpr mode_t kOwnDirectoryMode = 0700;
constexpr mode_t kFileMode = 0644;

// The system may take fewer bytes than offered, so the loop goes on with the rest. A return of 0
// counts as failure, since trying again could go on for ever.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The set's length is given because it holds a NUL, at which a plain C string would end, leaving
// only the slash to look for.
bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<OwnDirectory> OwnDirectory::AtPath(const std::string& path, bool create) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t start = 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        // Doubled slashes and single dots add nothing: /home//a/./b opens home, a and b.
        if (part.empty() || part == ".") continue;
        // Something already there is no failure here; openat below refuses it if it is not a
        // directory.
        if (create && ::mkdirat(fd, part.c_str(), kOwnDirectoryMode) != 0 && errno != EEXIST) {
            ::close(fd);
            return std::nullopt;
        }
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        if (next < 0) return std::nullopt;
        fd = next;
    }
    return OwnDirectory(fd);
}

OwnDirectory& OwnDirectory::operator=(OwnDirectory&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OwnDirectory::~OwnDirectory() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<OwnDirectory> OwnDirectory::sub(std::string_view name, bool create) const {
    if (!PlainName(name)) return std::nullopt;
    const std::string entry(name);
    if (create && ::mkdirat(fd_, entry.c_str(), kOwnDirectoryMode) != 0 && errno != EEXIST)
        return std::nullopt;
    const int fd = ::openat(fd_, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Owned from here on, so that each refusal below closes the descriptor.
    OwnDirectory directory(fd);
    struct stat st {};
    // Asked of the open descriptor and not of the name, so that the directory checked is the one
    // handed out.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    return directory;
}

bool OwnDirectory::write(std::string_view name, std::span<const std::uint8_t> bytes) const {
    if (!PlainName(name)) return false;
    const std::string target(name);
    // A name no one else writes in a directory no one else writes; a leftover of a MOXEL that was
    // killed while writing is taken away first.
    const std::string temporary = "." + target + ".new-" + std::to_string(::getpid());
    ::unlinkat(fd_, temporary.c_str(), 0);
    const int fd = ::openat(fd_, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) return false;
    // Flushed to disk before the rename, so that a crash does not leave the name on a file whose
    // contents are missing.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::renameat(fd_, temporary.c_str(), fd_, target.c_str()) == 0)
        return true;
    ::unlinkat(fd_, temporary.c_str(), 0);
    return false;
}

bool OwnDirectory::write(std::string_view name, std::string_view text) const {
    return write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> OwnDirectory::read(std::string_view name, std::size_t limit) const {
    if (!PlainName(name)) return std::nullopt;
    const int fd = ::openat(fd_, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    // The size is only a first check: the file may grow while it is read, so the loop below counts
    // as well.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= limit) {
        std::string content;
        std::vector<char> buffer(4096);
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                // Set only at the end of the file, so that a read error or too much content gives
                // nothing instead of a part. An empty file gives an empty string.
                text = std::move(content);
                break;
            }
            content.append(buffer.data(), static_cast<std::size_t>(n));
            if (content.size() > limit) break;
        }
    }
    ::close(fd);
    return text;
}

bool OwnDirectory::remove(std::string_view name, bool directory) const {
    if (!PlainName(name)) return false;
    // A name already missing counts as done, so a removal can be repeated. A directory that still
    // has entries stays, and the result is false.
    return ::unlinkat(fd_, std::string(name).c_str(), directory ? AT_REMOVEDIR : 0) == 0 ||
           errno == ENOENT;
}

bool OwnDirectory::has(std::string_view name) const {
    struct stat st {};
    // A symlink counts as an entry itself, even one that leads nowhere.
    return PlainName(name) &&
           ::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace wayland
