#pragma once
// Pitch correction for a mixer group: changes pitch, keeps tempo. SoundTouch
// only stretches time (by 1/pitch) and our own resampler then moves the pitch:
// SoundTouch's own pitch change designs a new filter, on the heap, at every
// new pitch, and this one runs on the audio thread.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace vk {

class PitchShift {
public:
    // Main thread: allocates, and warms up every buffer on a thread of its
    // own, so the audio thread never allocates and the caller does not wait
    // (the audio thread waits for it only if it needs the stretcher sooner).
    PitchShift();
    ~PitchShift();
    PitchShift(const PitchShift&) = delete;
    PitchShift& operator=(const PitchShift&) = delete;

    // Audio thread from here on.
    void Reset();
    // 1 passes the sound through untouched (and with no added latency).
    void SetPitch(float pitch);
    float pitch() const { return pitch_; }
    // In place, interleaved stereo at the mixer rate.
    void Process(float* stereo, int frames);

    static constexpr float kMinPitch = 0.5f;
    static constexpr float kMaxPitch = 2.0f;

    // Any thread: the warm-up is over.
    bool warmed() const { return warmed_.load(std::memory_order_acquire); }

private:
    void Warm();
    // Audio thread: waits for the warm-up, once.
    void AwaitWarm();

    // Moves what the stretcher has ready into the resampler's kept buffer.
    void Drain();

    std::unique_ptr<soundtouch::SoundTouch> st_;
    std::vector<float> stretched_;  // interleaved stereo, sized once; used from the front
    std::size_t have_ = 0;          // frames in stretched_
    double at_ = 0;                 // the resampler's read position in stretched_, in frames
    std::atomic<bool> warmed_{false};
    bool ready_ = false;  // audio thread's own copy of warmed_, once seen
    std::thread warm_;
    float pitch_ = 1;
    bool engaged_ = false;
    bool primed_ = false;
};

}  // namespace vk
