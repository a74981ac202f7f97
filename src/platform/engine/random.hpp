#pragma once
// The shared seedable pseudo-random generator.
#include <cstdint>

namespace vk::Random {
void Seed(std::uint32_t seed);
// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// Uniform float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// Uniform float in [0, 1].
float Value();
}  // namespace vk::Random
