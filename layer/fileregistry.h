// The host files open through _lopen, each under a small DOS-style handle.
#pragma once

#include <cstddef>
#include <map>

#include "win16.h"

namespace layer {

class FileRegistry {
public:
    FileRegistry() = default;
    FileRegistry(const FileRegistry&) = delete;
    FileRegistry& operator=(const FileRegistry&) = delete;
    ~FileRegistry();

    // A regular file opened for reading, or HFILE_ERROR; never waits on a FIFO or a device. A
    // file longer than a LONG counts ends at the last position a LONG holds: no read or seek goes
    // beyond it.
    HFILE openForReading(const char* path);
    // Bytes read, up to `count`, or HFILE_ERROR as a UINT when the read fails.
    UINT read(HFILE handle, void* buffer, UINT count);
    // The same for a count of up to 2 GB; HFILE_ERROR for a negative count.
    LONG readLong(HFILE handle, void* buffer, LONG count);
    // The new position, `offset` from the start (origin 0), the current position (1) or the end
    // (2); HFILE_ERROR, the position kept, for another origin, or a position before the start or
    // beyond what a LONG holds.
    LONG seek(HFILE handle, LONG offset, int origin);
    bool close(HFILE handle);

private:
    // Bytes read into `buffer`, up to `count` and stopping at the end, or -1 when a read fails.
    long long readAll(HFILE handle, void* buffer, std::size_t count);

    std::map<HFILE, int> descriptors_;
};

}  // namespace layer
