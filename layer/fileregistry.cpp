#include "fileregistry.h"

#include <cerrno>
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

UINT FileRegistry::read(HFILE handle, void* buffer, UINT count) {
    auto it = descriptors_.find(handle);
    if (it == descriptors_.end() || buffer == nullptr) return static_cast<UINT>(HFILE_ERROR);
    auto* out = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(it->second, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return static_cast<UINT>(HFILE_ERROR);
        if (n == 0) break;
        done = static_cast<UINT>(done + n);
    }
    return done;
}

bool FileRegistry::close(HFILE handle) {
    auto it = descriptors_.find(handle);
    if (it == descriptors_.end()) return false;
    ::close(it->second);
    descriptors_.erase(it);
    return true;
}

}  // namespace layer
