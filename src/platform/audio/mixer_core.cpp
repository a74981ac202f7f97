/*
 * Mixes the voices into one stereo output that stays under a fixed ceiling. Each Mix call first
 * applies the queued commands, then works in blocks: voices are resampled and added to their group
 * or the master, groups are pitch shifted, scaled and added to the master, and the limiter writes
 * the result. Voice state and position go back to the main thread through atomics, and the applied
 * sequence number tells it which commands those values include.
 */
#include "platform/audio/mixer_core.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/pitch_shift.hpp"
#include "platform/audio/reverb.hpp"

namespace vk {
namespace {
constexpr std::size_t kQueueCapacity = 8192;

// Puts a voice at a clip position; past the end it wraps when looping and
// otherwise ends.
template <class V>
void Place(V& v, double position) {
    if (!(position > 0)) position = 0;  // also NaN
    if (position >= static_cast<double>(v.frames)) {
        // A position of 50000 in a looping clip of 48000 frames becomes 2000. An empty clip must
        // take the other branch, as fmod by 0 gives NaN.
        if (v.loop && v.frames > 0) {
            position = std::fmod(position, static_cast<double>(v.frames));
        } else {
            v.state = VoiceState::Stopped;
            v.delay = 0;
            position = 0;
        }
    }
    v.position = position;
}
}  // namespace

MixerCore::MixerCore() : queue_(kQueueCapacity) {
    std::memset(master_, 0, sizeof master_);
    std::memset(scratch_, 0, sizeof scratch_);
    for (auto& g : groups_) std::memset(g.buffer, 0, sizeof g.buffer);
}

MixerCore::~MixerCore() = default;

void MixerCore::Publish(int slot) {
    feedback_[slot].position.store(voices_[slot].position, std::memory_order_relaxed);
    feedback_[slot].state.store(voices_[slot].state, std::memory_order_relaxed);
}

void MixerCore::Apply(const MixCommand& c) {
    using T = MixCommand::Type;
    if (c.type == T::OutputPause) {
        outputPaused_ = c.flag;
        return;
    }
    // Relies on the enum order: the group commands come after the voice commands, and OutputPause,
    // which is last, has returned above.
    if (c.type >= T::GroupOpen) {
        if (c.slot < 0 || c.slot >= kMaxGroups) return;
        Group& g = groups_[c.slot];
        switch (c.type) {
            case T::GroupOpen:
                g.open = true;
                g.volume = 1;
                g.pitchShift = c.pitchShift;
                if (g.pitchShift) g.pitchShift->Reset();
                break;
            case T::GroupClose:
                g.open = false;
                g.pitchShift = nullptr;
                // Sends the voices to the master, or they would join the next group opened in this
                // slot.
                for (auto& v : voices_)
                    if (v.group == c.slot) v.group = -1;
                break;
            case T::GroupVolume: g.volume = std::max(0.0f, c.value); break;
            case T::GroupPitch:
                if (g.pitchShift) g.pitchShift->SetPitch(c.value);
                break;
            default: break;
        }
        return;
    }
    if (c.slot < 0 || c.slot >= kMaxVoices) return;
    Voice& v = voices_[c.slot];
    switch (c.type) {
        // The delay field carries the frame count here and index the channels. A 44100 Hz clip
        // gets a ratio of 0.91875. Loop, volume, pitch, group and reverb stay as they were.
        case T::VoiceClip:
            v.data = c.data;
            v.frames = c.data ? c.delay : 0;
            v.channels = c.index;
            v.rateRatio = c.rate > 0 ? static_cast<double>(c.rate) / kMixRate : 1.0;
            v.state = VoiceState::Stopped;
            v.position = 0;
            v.delay = 0;
            break;
        case T::VoicePlay:
            if (!v.data || v.frames <= 0 || v.channels <= 0) {
                v.state = VoiceState::Stopped;
                break;
            }
            v.delay = std::max<std::int64_t>(0, c.delay);
            v.state = v.delay > 0 ? VoiceState::Scheduled : VoiceState::Playing;
            // Comes after the state is set, because Place may turn it into Stopped when the start
            // lies past the end.
            Place(v, c.position);
            break;
        // The reverb tail is left alone, so the echo rings out after the stop.
        case T::VoiceStop:
            v.state = VoiceState::Stopped;
            v.position = 0;
            v.delay = 0;
            break;
        case T::VoicePause:
            if (v.state == VoiceState::Playing || v.state == VoiceState::Scheduled) v.state = VoiceState::Paused;
            break;
        case T::VoiceUnPause:
            // A delay left over from before the pause goes on where it stopped.
            if (v.state == VoiceState::Paused) v.state = v.delay > 0 ? VoiceState::Scheduled : VoiceState::Playing;
            break;
        case T::VoiceSeek:
            if (v.state != VoiceState::Stopped) Place(v, c.position);
            break;
        case T::VoiceLoop: v.loop = c.flag; break;
        case T::VoiceVolume: v.volume = std::clamp(c.value, 0.0f, 1.0f); break;
        case T::VoicePitch:
            // A NaN rate would index outside the clip.
            v.pitch = c.value >= 0 ? std::min(c.value, kMaxVoicePitch) : 0.0f;
            break;
        case T::VoiceGroup:
            // A group that is not open counts as the master, so GroupOpen has to be queued before
            // the voices that use it.
            v.group = (c.index >= 0 && c.index < kMaxGroups && groups_[c.index].open) ? c.index : -1;
            break;
        case T::VoiceReverb:
            v.reverb = c.reverb;
            v.tail = 0;
            break;
        case T::VoiceReverbPreset:
            if (v.reverb) v.reverb->SetPreset(static_cast<ReverbPreset>(c.index));
            v.tail = 0;
            break;
        case T::VoiceRelease: v = Voice{}; break;
        default: break;
    }
    Publish(c.slot);
}

// Adds to dst with linear interpolation between neighbouring clip frames. It needs a clip with
// data and a position inside it, which VoicePlay and Place ensure. At pitch 2 a 44100 Hz clip
// advances 1.8375 frames per output frame.
void MixerCore::Render(Voice& v, float* dst, int from, int frames) {
    const float* data = v.data;
    const int ch = v.channels;
    const std::int64_t length = v.frames;
    const double step = v.pitch * v.rateRatio;
    const float vol = v.volume;
    double pos = v.position;
    for (int f = from; f < frames; ++f) {
        std::int64_t i0 = static_cast<std::int64_t>(pos);
        float t = static_cast<float>(pos - static_cast<double>(i0));
        std::int64_t i1 = i0 + 1;
        if (i1 >= length) i1 = v.loop ? 0 : i0;
        const float* a = data + i0 * ch;
        const float* b = data + i1 * ch;
        float l = a[0] + (b[0] - a[0]) * t;
        float r = ch > 1 ? a[1] + (b[1] - a[1]) * t : l;
        dst[2 * f] += l * vol;
        dst[2 * f + 1] += r * vol;
        pos += step;
        if (pos >= static_cast<double>(length)) {
            if (v.loop) {
                // One step may span more than a whole short clip, so subtracting the length once
                // would not do.
                pos = std::fmod(pos, static_cast<double>(length));
            } else {
                v.state = VoiceState::Stopped;
                pos = 0;
                break;
            }
        }
    }
    v.position = pos;
}

// n may not exceed kMixBlock, the size of the buffers in frames.
void MixerCore::MixBlock(float* out, int n) {
    std::memset(master_, 0, sizeof(float) * 2 * n);
    for (auto& g : groups_)
        if (g.open) std::memset(g.buffer, 0, sizeof(float) * 2 * n);
    for (auto& v : voices_) {
        if (v.state == VoiceState::Stopped && v.tail <= 0) continue;
        int from = 0;
        if (v.state == VoiceState::Scheduled) {
            // With 256-frame blocks a delay of 300 leaves 44 after the first, and the second
            // starts the voice at its frame 44.
            if (v.delay >= n) {
                v.delay -= n;
                continue;
            }
            from = static_cast<int>(v.delay);
            v.delay = 0;
            v.state = VoiceState::Playing;
        }
        float* dst = (v.group >= 0 && groups_[v.group].open) ? groups_[v.group].buffer : master_;
        bool sounding = v.state == VoiceState::Playing;
        if (!v.reverb) {
            if (sounding) Render(v, dst, from, n);
            continue;
        }
        std::memset(scratch_, 0, sizeof(float) * 2 * n);
        if (sounding) {
            Render(v, scratch_, from, n);
            // Refilled in each block that sounds, so the full tail follows the end. A tail of 600
            // frames then runs for three 256-frame blocks, going 344, 88, -168.
            v.tail = v.reverb->tailFrames();
        } else {
            v.tail -= n;
        }
        v.reverb->Process(scratch_, n);
        for (int i = 0; i < 2 * n; ++i) dst[i] += scratch_[i];
    }
    for (auto& g : groups_) {
        if (!g.open) continue;
        if (g.pitchShift) g.pitchShift->Process(g.buffer, n);
        for (int i = 0; i < 2 * n; ++i) master_[i] += g.buffer[i] * g.volume;
    }
    Limit(out, n);
}

void MixerCore::Limit(float* out, int n) {
    // Linked across both sides, so a loud chord keeps its place between them.
    // The reduction, not the gain, eases back: near full gain the steps would
    // be lost under float rounding and the gain would never come back to 1.
    constexpr float room = kMasterCeiling - kMasterLimit;
    // Leaves values up to 0.8 as they are and bends larger ones towards 0.98: 1.0 comes out near
    // 0.945.
    auto round = [](float x) {
        float a = std::fabs(x);
        if (a <= kMasterLimit) return x;
        return std::copysign(kMasterLimit + room * std::tanh((a - kMasterLimit) / room), x);
    };
    float r = reduction_, env = envelope_;
    for (int i = 0; i < n; ++i) {
        float l = master_[2 * i], rt = master_[2 * i + 1];
        // A NaN or infinity from a voice must not stick the gain at nothing.
        if (!std::isfinite(l)) l = 0;
        if (!std::isfinite(rt)) rt = 0;
        // The envelope holds a peak and lets it go slowly, so the gain does
        // not follow the waveform inside one cycle.
        env = std::max(std::max(std::fabs(l), std::fabs(rt)), env * releaseKeep_);
        if (env < 1e-7f) env = 0;
        // A held peak of 1.6 needs a reduction of 0.5, which brings it to 0.8.
        float need = env > kMasterLimit ? 1.0f - kMasterLimit / env : 0.0f;
        // A larger reduction is approached by about 4 % of the gap per frame; a smaller one is
        // taken at once, since the envelope already falls slowly.
        r = need > r ? r + (need - r) * attackStep_ : need;
        float g = 1.0f - r;
        out[2 * i] = round(l * g);
        out[2 * i + 1] = round(rt * g);
    }
    reduction_ = r;
    envelope_ = env;
}

void MixerCore::Mix(float* out, int frames) {
    MixCommand c;
    bool any = false;
    std::uint64_t last = 0;
    while (queue_.TryPop(c)) {
        Apply(c);
        last = c.seq;
        any = true;
    }
    // Stored only after the popped commands have run, with release order, so a main thread that
    // sees the number also sees the states they published and may free what they replaced.
    if (any) applied_.store(last, std::memory_order_release);
    // Nothing below runs while paused, so positions, delays and tails stand still, yet commands
    // have been applied above.
    if (outputPaused_) {
        std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(frames), 0.0f);
        return;
    }
    for (int done = 0; done < frames;) {
        int n = std::min(kMixBlock, frames - done);
        MixBlock(out + 2 * done, n);
        done += n;
    }
    for (int i = 0; i < kMaxVoices; ++i) Publish(i);
    framesMixed_.fetch_add(frames, std::memory_order_relaxed);
}

}  // namespace vk
