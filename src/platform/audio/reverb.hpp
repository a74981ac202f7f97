#pragma once
// Reverb: named presets and the filter itself (parallel damped combs into
// series all-passes, per channel).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// In value order; the names are what a drop-down shows.
enum class ReverbPreset : int { Off, SmallRoom, Room, LargeRoom, Hall, LargeHall, Cave };
inline constexpr int kReverbPresetCount = 7;

const char* ReverbPresetName(ReverbPreset preset);
// Exact names, as ReverbPresetName gives them. False for any other text.
bool ParseReverbPreset(std::string_view name, ReverbPreset& out);
// Every preset name, in value order.
std::vector<std::string> ReverbPresetNames();

class ReverbDsp {
public:
    // Main thread: every delay line at its largest size.
    ReverbDsp();

    // Audio thread from here on; neither allocates.
    void SetPreset(ReverbPreset preset);
    ReverbPreset preset() const { return preset_; }
    // In place, interleaved stereo at the mixer rate.
    void Process(float* stereo, int frames);
    // How long the echo of a sound lasts after it ends, in frames.
    std::int64_t tailFrames() const { return tail_; }
    void Clear();

private:
    static constexpr int kCombs = 8;
    static constexpr int kAllpasses = 4;
    struct Line {
        std::vector<float> buf;
        int len = 1;
        int pos = 0;
        float store = 0;  // comb damping state
    };
    std::array<std::array<Line, kCombs>, 2> combs_;
    std::array<std::array<Line, kAllpasses>, 2> allpasses_;
    std::vector<float> pre_;  // pre-delay, interleaved stereo
    int preLen_ = 1, prePos_ = 0;
    float feedback_ = 0, damp_ = 0, wet_ = 0, dry_ = 1;
    std::int64_t tail_ = 0;
    ReverbPreset preset_ = ReverbPreset::Off;
};

}  // namespace vk
