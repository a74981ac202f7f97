#include "platform/engine/block_pool.hpp"

#include <new>

namespace vk::block_pool {
namespace {
// Size classes of 64 bytes up to 4 KB; larger blocks go straight to the heap.
constexpr std::size_t kStep = 64, kClasses = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = true;
#else
constexpr bool kPooled = true;
#endif
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* g_free[kClasses] = {};
std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep; }
}  // namespace

void* Get(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (!kPooled || c == 0 || c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = g_free[c]) {
        g_free[c] = b->next;
        return b;
    }
    return ::operator new(c * kStep);
}

void Put(void* p, std::size_t size) noexcept {
    if (!p) return;
    std::size_t c = ClassOf(size);
    if (!kPooled || c == 0 || c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[c];
    g_free[c] = b;
}

}  // namespace vk::block_pool
