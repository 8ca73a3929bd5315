// The host files open through _lopen, each under a small DOS-style handle.
#pragma once

#include <map>

#include "win16.h"

namespace layer {

class FileRegistry {
public:
    FileRegistry() = default;
    FileRegistry(const FileRegistry&) = delete;
    FileRegistry& operator=(const FileRegistry&) = delete;
    ~FileRegistry();

    // A regular file opened for reading, or HFILE_ERROR; never waits on a FIFO or a device.
    HFILE openForReading(const char* path);
    // Bytes read, up to `count`, or HFILE_ERROR as a UINT when the read fails.
    UINT read(HFILE handle, void* buffer, UINT count);
    bool close(HFILE handle);

private:
    std::map<HFILE, int> descriptors_;
};

}  // namespace layer
