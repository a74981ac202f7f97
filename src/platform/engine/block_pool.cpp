#include "platform/engine/block_pool.hpp"

#include <new>

namespace vk::block_pool {
namespace {
// Size classes of 64 bytes up to 4 KB; larger blocks go straight to the heap.
// Blocks are never handed back to the heap: a chunk's blocks live for good.
constexpr std::size_t kStep = 64, kClasses = 64, kChunkBytes = 16384;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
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
    if (!g_free[c]) {
        // Refilled 16 KB at a time: a play's tweens and routines (a level-up's
        // three icons at once, each marker's punch kept) fit in its first chunk.
        std::size_t bytes = c * kStep, count = kChunkBytes / bytes < 4 ? 4 : kChunkBytes / bytes;
        auto* chunk = static_cast<unsigned char*>(::operator new(bytes * count));
        for (std::size_t i = count; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + i * bytes);
            b->next = g_free[c];
            g_free[c] = b;
        }
    }
    FreeBlock* b = g_free[c];
    g_free[c] = b->next;
    return b;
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
