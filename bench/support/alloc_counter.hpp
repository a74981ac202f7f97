#pragma once
// Counts every heap allocation of the process, for benchmarks that report
// allocations per frame: the C++ ones and those of the C libraries underneath
// (SDL, its image and font loaders, the decoders). The executable defines
// malloc and its kin over glibc's own entry points, so every shared library's
// calls land here; operator new reaches them through malloc. Include it in
// exactly one source file of a benchmark or test executable. Under the
// address sanitizer, which owns malloc, nothing is counted (kCounting false).
#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}

namespace vkbench {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCounting = false;
#else
inline constexpr bool kCounting = true;
#endif
inline std::atomic<long> gAllocations{0};
inline thread_local long tAllocations = 0;
inline long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
// The calling thread's only, for a test that must not count other threads.
inline long ThreadAllocations() { return tAllocations; }
}  // namespace vkbench

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* malloc(std::size_t size) {
    vkbench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++vkbench::tAllocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    vkbench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++vkbench::tAllocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    vkbench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++vkbench::tAllocations;
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
#endif
