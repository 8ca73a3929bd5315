// The process's memory running out, as a test makes it: while a RefusedAllocations lives, every
// allocation through operator new of at least a given size throws std::bad_alloc. The binary that
// links refused_allocations.cpp has its operator new and delete replaced, over malloc and free.
#pragma once

#include <cstddef>

namespace fixtures {

class RefusedAllocations {
public:
    explicit RefusedAllocations(std::size_t fromBytes);
    ~RefusedAllocations();
    RefusedAllocations(const RefusedAllocations&) = delete;
    RefusedAllocations& operator=(const RefusedAllocations&) = delete;

    // How many were refused since it was made: a test that counts on memory running out shows
    // that it did.
    int refused() const;
};

}  // namespace fixtures
