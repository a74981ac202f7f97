#pragma once
// The audio-thread side of the mixer: voices and groups in fixed slots, fed
// by commands from the main thread through a lock-free queue. Mix never
// allocates, locks or logs.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/audio/spsc_queue.hpp"

namespace vk {

class PitchShift;
class ReverbDsp;

inline constexpr int kMixRate = 48000;
inline constexpr int kMixBlock = 256;  // frames mixed at a time
inline constexpr int kMaxVoices = 256;
inline constexpr int kMaxGroups = 32;
inline constexpr float kMaxVoicePitch = 8.0f;
// The master's limiter holds peaks at kMasterLimit; what overshoots it while
// the gain comes down is rounded off below kMasterCeiling, so the output never
// reaches full scale and a chord of many voices is turned down, not cut off.
inline constexpr float kMasterLimit = 0.8f;
inline constexpr float kMasterCeiling = 0.98f;
inline constexpr float kMasterAttackSeconds = 0.0005f;
inline constexpr float kMasterReleaseSeconds = 0.15f;

enum class VoiceState : std::uint8_t { Stopped, Scheduled, Playing, Paused };

struct MixCommand {
    enum class Type : std::uint8_t {
        VoiceClip,       // data, frames, channels, rate; stops the voice
        VoicePlay,       // position (frames), delay (output frames)
        VoiceStop,
        VoicePause,
        VoiceUnPause,
        VoiceSeek,       // position
        VoiceLoop,       // flag
        VoiceVolume,     // value
        VoicePitch,      // value
        VoiceGroup,      // index (-1: the master)
        VoiceReverb,     // reverb (null: none)
        VoiceReverbPreset,  // index
        VoiceRelease,
        GroupOpen,       // pitch shift (may be null)
        GroupClose,
        GroupVolume,     // value
        GroupPitch,      // value
        OutputPause,     // flag: while set the output is silent and no voice moves
    };
    Type type = Type::VoiceStop;
    int slot = 0;
    std::uint64_t seq = 0;
    double position = 0;
    std::int64_t delay = 0;  // also the frame count of a clip
    float value = 0;
    int index = 0;           // also the channel count of a clip
    int rate = 0;
    bool flag = false;
    const float* data = nullptr;
    PitchShift* pitchShift = nullptr;
    ReverbDsp* reverb = nullptr;
};

class MixerCore {
public:
    MixerCore();
    ~MixerCore();

    // Main thread. False when the queue is full.
    bool Push(const MixCommand& cmd) { return queue_.TryPush(cmd); }
    // Every command with a sequence number up to this one has taken effect.
    std::uint64_t appliedSeq() const { return applied_.load(std::memory_order_acquire); }
    VoiceState voiceState(int slot) const { return feedback_[slot].state.load(std::memory_order_relaxed); }
    // In clip frames.
    double voicePosition(int slot) const { return feedback_[slot].position.load(std::memory_order_relaxed); }
    std::int64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }

    // Audio thread: interleaved stereo.
    void Mix(float* out, int frames);

private:
    struct Voice {
        const float* data = nullptr;
        std::int64_t frames = 0;
        int channels = 0;
        double rateRatio = 1;  // clip rate / mix rate
        VoiceState state = VoiceState::Stopped;
        double position = 0;
        std::int64_t delay = 0;
        bool loop = false;
        float volume = 1;
        float pitch = 1;
        int group = -1;
        ReverbDsp* reverb = nullptr;
        std::int64_t tail = 0;  // reverb frames still to run after the voice ended
    };
    struct Group {
        bool open = false;
        float volume = 1;
        PitchShift* pitchShift = nullptr;
        float buffer[kMixBlock * 2];
    };
    struct Feedback {
        std::atomic<VoiceState> state{VoiceState::Stopped};
        std::atomic<double> position{0};
    };
    static_assert(std::atomic<double>::is_always_lock_free);

    void Apply(const MixCommand& c);
    void MixBlock(float* out, int frames);
    void Render(Voice& v, float* dst, int from, int frames);
    void Publish(int slot);
    void Limit(float* out, int frames);

    SpscQueue<MixCommand> queue_;
    std::array<Voice, kMaxVoices> voices_;
    std::array<Feedback, kMaxVoices> feedback_;
    std::array<Group, kMaxGroups> groups_;
    float master_[kMixBlock * 2];
    float scratch_[kMixBlock * 2];
    float reduction_ = 0;  // 1 - the limiter's gain
    float envelope_ = 0;   // the master's recent peak
    // Per frame: how much of the reduction is kept while it eases off, and how
    // much of the way to a larger one is made.
    const float releaseKeep_ = std::exp(-1.0f / (kMasterReleaseSeconds * kMixRate));
    const float attackStep_ = 1.0f - std::exp(-1.0f / (kMasterAttackSeconds * kMixRate));
    std::atomic<std::uint64_t> applied_{0};
    std::atomic<std::int64_t> framesMixed_{0};
    bool outputPaused_ = false;
};

}  // namespace vk
