/*
 * Hands out blocks of one fixed arena by first fit, from a list of blocks in address order that
 * covers it without gaps. Allocating splits a free block and releasing merges it with its free
 * neighbours, so two free blocks never lie side by side.
 */
#include "localheap.h"

#include <algorithm>
#include <cstring>

namespace layer {

namespace {
// Every block keeps a header's room in front of its data, as the platform's heap does; it also
// keeps offset 0 from ever being handed out.
constexpr std::size_t kHeader = 4;
constexpr std::size_t kAlign = 4;
}  // namespace

LocalHeap::LocalHeap(std::size_t bytes) : arena_(bytes, 0) {
    if (bytes > kHeader) blocks_.push_back({0, bytes, false});
}

WORD LocalHeap::allocate(WORD bytes, bool zeroed) {
    // A request of 0 bytes counts as 1, so it still gets an offset of its own. 10 bytes need 14
    // with the header, rounded up to 16.
    std::size_t need = kHeader + std::max<std::size_t>(bytes, 1);
    need = (need + kAlign - 1) / kAlign * kAlign;
    auto it = std::find_if(blocks_.begin(), blocks_.end(),
                           [need](const Block& b) { return !b.used && b.size >= need; });
    if (it == blocks_.end()) return 0;
    // A remainder under 8 bytes could not hold a header and data, so it stays with the block. The
    // insert may move the list, hence the iterator is taken anew from its result.
    if (it->size - need >= kHeader + kAlign) {
        Block rest{it->start + need, it->size - need, false};
        it->size = need;
        it = blocks_.insert(it + 1, rest) - 1;
    }
    it->used = true;
    std::size_t data = it->start + kHeader;
    if (zeroed) std::memset(arena_.data() + data, 0, it->size - kHeader);
    return static_cast<WORD>(data);
}

bool LocalHeap::release(WORD offset) {
    auto it = std::find_if(blocks_.begin(), blocks_.end(), [offset](const Block& b) {
        return b.used && b.start + kHeader == offset;
    });
    if (it == blocks_.end()) return false;
    it->used = false;
    // The following block is merged first: erasing it leaves the iterator valid for the look
    // backwards.
    if (it + 1 != blocks_.end() && !(it + 1)->used) {
        it->size += (it + 1)->size;
        blocks_.erase(it + 1);
    }
    if (it != blocks_.begin() && !(it - 1)->used) {
        (it - 1)->size += it->size;
        blocks_.erase(it);
    }
    return true;
}

void* LocalHeap::address(WORD offset) {
    if (offset == 0 || offset >= arena_.size()) return nullptr;
    return arena_.data() + offset;
}

std::size_t LocalHeap::bytesInUse() const {
    std::size_t n = 0;
    for (const Block& b : blocks_)
        if (b.used) n += b.size;
    return n;
}

}  // namespace layer
