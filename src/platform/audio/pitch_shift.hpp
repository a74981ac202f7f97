#pragma once
// Pitch correction for a mixer group: changes pitch, keeps tempo (SoundTouch).
#include <memory>

namespace soundtouch {
class SoundTouch;
}

namespace vk {

class PitchShift {
public:
    // Main thread: allocates and warms up every buffer, so the audio thread
    // never allocates.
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

private:
    std::unique_ptr<soundtouch::SoundTouch> st_;
    float pitch_ = 1;
    bool engaged_ = false;
    bool primed_ = false;
};

}  // namespace vk
