#pragma once
// Large blocks of a parsed song (its note records, sorted order, groups),
// kept when the song is freed and handed to the next one: a song of a few
// megabytes otherwise touches some 25 MB of fresh pages on every load, which
// costs as much as the reading itself. Small blocks go to the heap as usual.
#include <cstddef>
#include <new>

namespace song_blocks {

// Blocks below this go straight to the heap.
inline constexpr size_t kMinBytes = 256 * 1024;
// Kept blocks past this total are freed.
inline constexpr size_t kMaxKeptBytes = 48u << 20;

// At least bytes of storage aligned for any standard type; Give returns it.
void* Take(size_t bytes);
void Give(void* block, size_t bytes) noexcept;
// The bytes held for reuse now; false from Keeps() when blocks are never
// kept (under AddressSanitizer).
size_t KeptBytes();
bool Keeps();
// Frees every kept block.
void Release();

template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return static_cast<T*>(Take(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const {
        return true;
    }
};

}  // namespace song_blocks
