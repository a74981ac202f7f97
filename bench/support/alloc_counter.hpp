#pragma once
// Counts every heap allocation of the process, for benchmarks that report
// allocations per frame: the C++ ones and those of the C libraries underneath
// (SDL, its image and font loaders, the decoders). The executable defines
// malloc and its kin over glibc's own entry points, so every shared library's
// calls land here; operator new reaches them through malloc. Include it in
// exactly one source file of a benchmark executable.
#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}

namespace vkbench {
inline std::atomic<long> gAllocations{0};
inline long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace vkbench

extern "C" {
void* malloc(std::size_t size) {
    vkbench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    vkbench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    vkbench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
