/*
 * Draws numbers from one Mersenne Twister shared by the whole process, with a mutex held around
 * each use. It starts from random_device; after Seed, results depend on the seed and on the order
 * of all draws.
 */
#include "platform/engine/random.hpp"

#include <mutex>
#include <random>

namespace vk {
namespace {
std::mutex g_mutex;
std::mt19937& gen() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
}  // namespace

void Random::Seed(std::uint32_t seed) {
    std::lock_guard lock(g_mutex);
    gen().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::lock_guard lock(g_mutex);
    // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(gen());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::lock_guard lock(g_mutex);
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(gen());
}

float Random::Value() { return Range(0.f, 1.f); }

}  // namespace vk
