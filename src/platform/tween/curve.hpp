#pragma once
// Animation curves: keys with in and out slopes, joined by cubic Hermite
// pieces. Before the first key the curve holds the first value, after the
// last key the last value; an infinite slope makes a step.
#include <vector>

namespace vk {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving it
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line between two keys (slopes set to it).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat at both keys: slow in, slow out.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // Inserts in time order; -1 (and nothing added) when a key already has that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    void RemoveKey(int index);
    void MoveKey(int index, const Keyframe& key);

    float Evaluate(float time) const;
    int length() const { return static_cast<int>(keys_.size()); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    const Keyframe& operator[](int i) const { return keys_[static_cast<std::size_t>(i)]; }
    // First and last key times (0 without keys).
    float startTime() const { return keys_.empty() ? 0.f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace vk
