// The global heap: blocks of up to the machine's global memory, each under a handle, as
// GlobalAlloc hands them out. A block stays where it is; a locked one cannot be freed.
#pragma once

#include <map>
#include <vector>

#include "win16.h"

namespace layer {

class GlobalHeap {
public:
    explicit GlobalHeap(DWORD bytes) : capacity_(bytes) {}

    // False, taking nothing, when `bytes` is 0, more than is free, or more than the host gives.
    bool allocate(HGLOBAL handle, DWORD bytes, bool zeroed);
    bool contains(HGLOBAL handle) const { return blocks_.contains(handle); }
    // The block's first byte, its lock count raised; nullptr for no block.
    BYTE* lock(HGLOBAL handle);
    // False when the block is not locked; else `stillLocked` says whether it stays so.
    bool unlock(HGLOBAL handle, bool& stillLocked);
    // False when there is no such block or it is locked.
    bool release(HGLOBAL handle);

    DWORD bytesInUse() const { return used_; }

private:
    struct Block {
        std::vector<BYTE> bytes;
        int locks = 0;
    };
    std::map<HGLOBAL, Block> blocks_;
    DWORD capacity_;
    DWORD used_ = 0;
};

}  // namespace layer
