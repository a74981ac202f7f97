#pragma once
// Counts every C++ heap allocation of the process, for benchmarks that report
// allocations per frame. Replaces the global operator new, so include it in
// exactly one source file of a benchmark executable.
#include <atomic>
#include <cstdlib>
#include <new>

namespace vkbench {
inline std::atomic<long> gAllocations{0};
inline long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace vkbench

// The pair below hands out and frees malloc memory.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    vkbench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
