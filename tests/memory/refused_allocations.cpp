#include "refused_allocations.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> g_refusedFrom{std::numeric_limits<std::size_t>::max()};
std::atomic<int> g_refused{0};

void* Allocate(std::size_t bytes) {
    if (bytes >= g_refusedFrom.load(std::memory_order_relaxed)) {
        g_refused.fetch_add(1, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
    // malloc(0) may give null, which operator new must not.
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
}

}  // namespace

// The replaceable forms the others (nothrow, sized delete) come back to, as the library has them.
void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace fixtures {

RefusedAllocations::RefusedAllocations(std::size_t fromBytes) {
    g_refused.store(0);
    g_refusedFrom.store(fromBytes);
}

RefusedAllocations::~RefusedAllocations() {
    g_refusedFrom.store(std::numeric_limits<std::size_t>::max());
}

int RefusedAllocations::refused() const { return g_refused.load(); }

}  // namespace fixtures
