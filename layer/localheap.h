// The instance's local heap: a fixed arena handing out near offsets, as LocalAlloc does.
#pragma once

#include <cstddef>
#include <vector>

#include "win16.h"

namespace layer {

class LocalHeap {
public:
    // An arena of `bytes`, at most the 64 KiB near offsets reach.
    explicit LocalHeap(std::size_t bytes);

    // The offset of a new block of at least `bytes`, or 0 when no free block is large enough.
    WORD allocate(WORD bytes, bool zeroed);
    // False when `offset` is not a block in use.
    bool release(WORD offset);
    // The host address of an offset in the arena, or nullptr for 0 or one outside it.
    void* address(WORD offset);

    std::size_t bytesInUse() const;

private:
    struct Block {
        std::size_t start;  // of the header
        std::size_t size;   // header included
        bool used;
    };
    std::vector<BYTE> arena_;
    std::vector<Block> blocks_;  // in address order, covering the whole arena
};

}  // namespace layer
