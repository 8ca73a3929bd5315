#include "globalheap.h"

#include <new>

namespace layer {

namespace {
// What memory holds before a program writes it: nothing it can count on, and not zeros.
constexpr BYTE kUnwritten = 0xA5;
}  // namespace

// The host's memory running out is the machine's running out: the block is refused.
bool GlobalHeap::allocate(HGLOBAL handle, DWORD bytes, bool zeroed) {
    if (bytes == 0 || bytes > capacity_ - used_ || blocks_.contains(handle)) return false;
    try {
        blocks_[handle].bytes.assign(bytes, zeroed ? BYTE{0} : kUnwritten);
    } catch (const std::bad_alloc&) {
        blocks_.erase(handle);
        return false;
    }
    used_ += bytes;
    return true;
}

BYTE* GlobalHeap::lock(HGLOBAL handle) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.data();
}

bool GlobalHeap::unlock(HGLOBAL handle, bool& stillLocked) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end() || it->second.locks == 0) return false;
    // Locks nest: from two, the first unlock reports true and the second false.
    stillLocked = --it->second.locks > 0;
    return true;
}

bool GlobalHeap::release(HGLOBAL handle) {
    auto it = blocks_.find(handle);
    // A locked block stays, as pointers given out by lock() still refer to its bytes.
    if (it == blocks_.end() || it->second.locks > 0) return false;
    used_ -= static_cast<DWORD>(it->second.bytes.size());
    blocks_.erase(it);
    return true;
}

}  // namespace layer
