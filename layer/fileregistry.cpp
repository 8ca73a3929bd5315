#include "fileregistry.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>

#include <string>
#else
#include <unistd.h>
#endif

namespace layer {

namespace {

constexpr HFILE kFirstHandle = 5;  // 0 to 4 belong to the standard devices

// The platform counts positions in a LONG: a host file longer than that ends, for the program,
// at the last position a LONG holds. What lies beyond is out of its reach.
constexpr long long kLastPosition = std::numeric_limits<LONG>::max();

#ifdef _WIN32
// Names are UTF-8 inside MOXEL; Windows opens them by their UTF-16 name. Nothing, when the
// name is not UTF-8.
bool Utf16Name(const char* utf8, std::wstring& name) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s != 0) {
        unsigned long c = *s++;
        const int more = c < 0x80            ? 0
                         : (c & 0xE0) == 0xC0 ? 1
                         : (c & 0xF0) == 0xE0 ? 2
                         : (c & 0xF8) == 0xF0 ? 3
                                              : -1;
        if (more < 0) return false;
        if (more > 0) c &= 0x3Fu >> more;
        for (int i = 0; i < more; ++i, ++s) {
            if ((*s & 0xC0) != 0x80) return false;
            c = (c << 6) | (*s & 0x3Fu);
        }
        constexpr unsigned long kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c >= 0x10000) {
            c -= 0x10000;
            name += static_cast<wchar_t>(0xD800 + (c >> 10));
            name += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            name += static_cast<wchar_t>(c);
        }
    }
    return true;
}

// Binary, or the C library would stop at the first 0x1A byte; not inherited by programs the
// user's file might start.
int OpenForReading(const char* path) {
    std::wstring name;
    if (!Utf16Name(path, name)) return -1;
    return ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// The C library's plain calls count sizes and offsets in 32 bits, and a file of 4 GiB and more
// would seem short: these count in 64.
bool HostStat(int fd, bool& regular, long long& size) {
    struct _stati64 st {};
    if (::_fstati64(fd, &st) != 0) return false;
    regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    size = st.st_size;
    return true;
}

long long HostSeek(int fd, long long offset, int whence) { return ::_lseeki64(fd, offset, whence); }
#else
// O_NONBLOCK keeps a FIFO without a writer from holding the open; anything but a regular file
// is then turned away.
int OpenForReading(const char* path) {
    return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool HostStat(int fd, bool& regular, long long& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    regular = S_ISREG(st.st_mode);
    size = static_cast<long long>(st.st_size);
    return true;
}

long long HostSeek(int fd, long long offset, int whence) {
    return static_cast<long long>(::lseek(fd, static_cast<off_t>(offset), whence));
}
#endif

}  // namespace

FileRegistry::~FileRegistry() {
    for (auto& [handle, fd] : descriptors_) ::close(fd);
}

HFILE FileRegistry::openForReading(const char* path) {
    if (path == nullptr) return HFILE_ERROR;
    int fd = OpenForReading(path);
    if (fd < 0) return HFILE_ERROR;
    bool regular = false;
    long long size = 0;
    if (!HostStat(fd, regular, size) || !regular) {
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
    const long long at = HostSeek(it->second, 0, SEEK_CUR);
    if (at < 0) return -1;
    count = static_cast<std::size_t>(std::min<long long>(static_cast<long long>(count),
                                                         std::max(0LL, kLastPosition - at)));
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
    long long base = 0;
    if (origin == 1) {
        base = HostSeek(fd, 0, SEEK_CUR);
    } else if (origin == 2) {
        bool regular = false;
        base = HostStat(fd, regular, base) ? std::min(base, kLastPosition) : -1;
    } else if (origin != 0) {
        return HFILE_ERROR;
    }
    if (base < 0) return HFILE_ERROR;
    const long long target = base + offset;
    if (target < 0 || target > kLastPosition) return HFILE_ERROR;
    if (HostSeek(fd, target, SEEK_SET) < 0) return HFILE_ERROR;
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
