/*
 * Recycles the large blocks of songs. Take hands out a kept block that fits closely enough and
 * otherwise allocates, and Give puts a large block into a pool behind a mutex, dropping the oldest
 * ones while the total is over the cap. Both choose between the plain heap and the headed blocks
 * by the byte count alone, so a block must come back with the count it was taken with.
 */
#include "play/song_blocks.hpp"

#include <mutex>
#include <vector>

namespace song_blocks {
namespace {

// Under AddressSanitizer blocks are never kept, so a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeep = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeep = false;
#else
constexpr bool kKeep = true;
#endif
#else
constexpr bool kKeep = true;
#endif

// A kept block's true size sits in front of it.
constexpr size_t kHeader = alignof(std::max_align_t);

struct Kept {
    void* raw;
    size_t size;  // usable bytes after the header
};

struct Pool {
    std::mutex mutex;
    std::vector<Kept> blocks;  // oldest first
    size_t bytes = 0;
};

Pool& pool() {
    static Pool* p = new Pool;  // outlives every song freed at exit
    return *p;
}

void* Raw(void* block) { return static_cast<char*>(block) - kHeader; }
// The header is one full maximum alignment long, so the address after it is as well aligned as the
// raw one.
void* Usable(void* raw) { return static_cast<char*>(raw) + kHeader; }

}  // namespace

void* Take(size_t bytes) {
    if (bytes < kMinBytes) return ::operator new(bytes);
    if (kKeep) {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        // The smallest kept block that fits without wasting more than half of it.
        size_t best = p.blocks.size();
        for (size_t i = 0; i < p.blocks.size(); ++i) {
            const size_t size = p.blocks[i].size;
            // For a request of 1,000,000 bytes, a kept block of 1,500,000 fits and one of
            // 3,000,000 does not. Of two equal blocks the older wins.
            if (size >= bytes && size / 2 <= bytes && (best == p.blocks.size() || size < p.blocks[best].size)) best = i;
        }
        if (best < p.blocks.size()) {
            void* raw = p.blocks[best].raw;
            p.bytes -= p.blocks[best].size;
            p.blocks.erase(p.blocks.begin() + static_cast<std::ptrdiff_t>(best));
            return Usable(raw);
        }
    }
    // Otherwise the sum below would wrap round to a tiny allocation.
    if (bytes > static_cast<size_t>(-1) - kHeader) throw std::bad_alloc();
    void* raw = ::operator new(kHeader + bytes);
    *static_cast<size_t*>(raw) = bytes;
    return Usable(raw);
}

void Give(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (bytes < kMinBytes) {
        ::operator delete(block);
        return;
    }
    void* raw = Raw(block);
    // The caller's count may be smaller than the block, as a reused block can be about twice the
    // request; the pool must count the real size.
    const size_t size = *static_cast<size_t*>(raw);
    if (!kKeep || size > kMaxKeptBytes) {
        ::operator delete(raw);
        return;
    }
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        // Growing the list can throw, which must not leave a noexcept function. The block is then
        // freed and the total stays untouched.
        try {
            p.blocks.push_back({raw, size});
        } catch (...) {
            ::operator delete(raw);
            return;
        }
        p.bytes += size;
        size_t drop = 0;
        // Stops at the newest block at the latest, since that one alone is within the cap. With 30
        // and 10 MB kept, a 20 MB newcomer makes 60: the 30 MB block goes and 30 MB stay.
        while (p.bytes > kMaxKeptBytes) {
            p.bytes -= p.blocks[drop].size;
            ::operator delete(p.blocks[drop].raw);
            ++drop;
        }
        p.blocks.erase(p.blocks.begin(), p.blocks.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

bool Keeps() { return kKeep; }

size_t KeptBytes() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.bytes;
}

void Release() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    for (const Kept& k : p.blocks) ::operator delete(k.raw);
    p.blocks.clear();
    p.bytes = 0;
}

}  // namespace song_blocks
