#pragma once
// Small blocks kept by size once freed and handed out again, for objects made
// and dropped over and over during play (routine frames, tweens, event
// listeners): once one of a size has gone, making another allocates nothing.
// Each thread keeps its own free blocks; a block may be freed on another
// thread than the one that took it. Under the address sanitizer every block
// is the heap's, so it still sees one used after it was freed.
#include <cstddef>
#include <memory>
#include <utility>

namespace vk::block_pool {

void* Get(std::size_t size);
void Put(void* p, std::size_t size) noexcept;

template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Get(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Put(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

// std::make_shared with the pool's memory.
template <class T, class... A>
std::shared_ptr<T> MakeShared(A&&... args) {
    return std::allocate_shared<T>(Allocator<T>{}, std::forward<A>(args)...);
}

}  // namespace vk::block_pool
