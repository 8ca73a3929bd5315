/*
 * Maps small handles to the host's descriptors and carries out reads and seeks on them. Opening
 * adds an entry and closing removes it; every other call looks the handle up first and fails if it
 * is not there. The file position lives in the host's descriptor, so reads and seeks on one handle
 * follow on from each other. Both read calls go through readAll, which also keeps them within the
 * last position a LONG can express.
 */
#include "fileregistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "host.h"

namespace layer {

namespace {

constexpr HFILE kFirstHandle = 5;  // 0 to 4 belong to the standard devices

// The platform counts positions in a LONG: a host file longer than that ends, for the program,
// at the last position a LONG holds. What lies beyond is out of its reach.
constexpr long long kLastPosition = std::numeric_limits<LONG>::max();

}  // namespace

// Files the program never closed are closed here; copying is deleted, so no descriptor is closed
// twice.
FileRegistry::~FileRegistry() {
    for (auto& [handle, fd] : descriptors_) host::Close(fd);
}

HFILE FileRegistry::openForReading(const char* path) {
    if (path == nullptr) return HFILE_ERROR;
    int fd = host::OpenForReading(path);
    if (fd < 0) return HFILE_ERROR;
    bool regular = false;
    long long size = 0;
    // The kind is checked on the open descriptor, not on the name, so the file checked is the one
    // later read.
    if (!host::Stat(fd, regular, size) || !regular) {
        host::Close(fd);
        return HFILE_ERROR;
    }
    // The lowest free handle is taken, so a closed one is soon used again. When all up to 0x7FFF
    // are taken, the new descriptor is closed before failing.
    HFILE handle = kFirstHandle;
    while (descriptors_.contains(handle)) {
        if (handle == 0x7FFF) {
            host::Close(fd);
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
    const long long at = host::Seek(it->second, 0, SEEK_CUR);
    if (at < 0) return -1;
    // Cuts the count to what is left before the last position: 1000 bytes asked for at 2147483000
    // become 647. At or beyond the limit it is 0, which reads as the end of the file.
    count = static_cast<std::size_t>(std::min<long long>(static_cast<long long>(count),
                                                         std::max(0LL, kLastPosition - at)));
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // One host read may give fewer bytes than asked, so it repeats until the count is met or the
    // file ends. An error discards the count of bytes already read.
    while (done < count) {
        const long long n = host::Read(it->second, out + done, count - done);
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
        base = host::Seek(fd, 0, SEEK_CUR);
    } else if (origin == 2) {
        bool regular = false;
        // The end is the file's size or the last reachable position, whichever is less.
        base = host::Stat(fd, regular, base) ? std::min(base, kLastPosition) : -1;
    } else if (origin != 0) {
        return HFILE_ERROR;
    }
    if (base < 0) return HFILE_ERROR;
    // Added in 64 bits, so the sum cannot wrap before the range check. From the end of a 100-byte
    // file, -30 gives 70. A target past the end but within a LONG is allowed.
    const long long target = base + offset;
    if (target < 0 || target > kLastPosition) return HFILE_ERROR;
    if (host::Seek(fd, target, SEEK_SET) < 0) return HFILE_ERROR;
    return static_cast<LONG>(target);
}

bool FileRegistry::close(HFILE handle) {
    auto it = descriptors_.find(handle);
    if (it == descriptors_.end()) return false;
    host::Close(it->second);
    descriptors_.erase(it);
    return true;
}

}  // namespace layer
