#include "fileregistry.h"

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace layer {

namespace {
constexpr HFILE kFirstHandle = 5;  // 0 to 4 belong to the standard devices
}

FileRegistry::~FileRegistry() {
    for (auto& [handle, fd] : descriptors_) ::close(fd);
}

HFILE FileRegistry::openForReading(const char* path) {
    if (path == nullptr) return HFILE_ERROR;
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; anything but a regular
    // file is then turned away.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return HFILE_ERROR;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return HFILE_ERROR;
    }
    HFILE handle = kFirstHandle;
    while (descriptors_.contains(handle)) {
        if (handle == 0x7FFF) {
            ::close(fd);
            return HFILE_ERROR;
        }
        ++handle;
    }
    descriptors_[handle] = fd;
    return handle;
}

long long FileRegistry::readAll(HFILE handle, void* buffer, std::size_t count) {
    auto it = descriptors_.find(handle);
    if (it == descriptors_.end() || buffer == nullptr) return -1;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(it->second, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

UINT FileRegistry::read(HFILE handle, void* buffer, UINT count) {
    const long long done = readAll(handle, buffer, count);
    return done < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(done);
}

LONG FileRegistry::readLong(HFILE handle, void* buffer, LONG count) {
    if (count < 0) return HFILE_ERROR;
    const long long done = readAll(handle, buffer, static_cast<std::size_t>(count));
    return done < 0 ? HFILE_ERROR : static_cast<LONG>(done);
}

LONG FileRegistry::seek(HFILE handle, LONG offset, int origin) {
    auto it = descriptors_.find(handle);
    if (it == descriptors_.end()) return HFILE_ERROR;
    const int fd = it->second;
    off_t base = 0;
    if (origin == 1) {
        base = ::lseek(fd, 0, SEEK_CUR);
    } else if (origin == 2) {
        struct stat st {};
        base = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    } else if (origin != 0) {
        return HFILE_ERROR;
    }
    if (base < 0) return HFILE_ERROR;
    const long long target = static_cast<long long>(base) + offset;
    if (target < 0 || target > std::numeric_limits<LONG>::max()) return HFILE_ERROR;
    if (::lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) return HFILE_ERROR;
    return static_cast<LONG>(target);
}

bool FileRegistry::close(HFILE handle) {
    auto it = descriptors_.find(handle);
    if (it == descriptors_.end()) return false;
    ::close(it->second);
    descriptors_.erase(it);
    return true;
}

}  // namespace layer
