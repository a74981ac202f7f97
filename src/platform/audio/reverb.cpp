/*
 * Adds echoes to interleaved stereo blocks in place, shaped by one row of a fixed preset table.
 * The constructor sizes the delay lines for the largest preset, so SetPreset only has to choose
 * working lengths and gains within them before Process runs. Each frame enters the pre-delay,
 * comes out as a mono sum, and passes per channel through parallel combs and then all-passes in
 * series before it is mixed with the dry input.
 */
#include "platform/audio/reverb.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/mixer_core.hpp"

namespace vk {
namespace {

// Rows are indexed by the value of ReverbPreset, so the table must keep the enum's order.
struct PresetParams {
    const char* name;
    float feedback;  // comb feedback: how slowly the echo dies
    float damp;      // high-frequency loss per echo
    // Output gains of the echo and of the direct sound.
    float wet, dry;
    float size;      // delay-line length factor
    float preDelay;  // seconds before the first echo
};

// Small rooms: short, bright, quiet tails. Halls: long, darker. Caves: long
// pre-delay and little damping (hard walls).
constexpr PresetParams kPresets[kReverbPresetCount] = {
    {"Off", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    {"SmallRoom", 0.70f, 0.45f, 0.18f, 0.92f, 0.55f, 0.002f},
    {"Room", 0.76f, 0.40f, 0.24f, 0.88f, 0.75f, 0.006f},
    {"LargeRoom", 0.81f, 0.35f, 0.28f, 0.84f, 0.95f, 0.012f},
    {"Hall", 0.86f, 0.30f, 0.34f, 0.78f, 1.15f, 0.020f},
    {"LargeHall", 0.90f, 0.28f, 0.38f, 0.74f, 1.35f, 0.030f},
    {"Cave", 0.94f, 0.12f, 0.45f, 0.66f, 1.50f, 0.045f},
};
// Upper bounds for the size and preDelay columns. The buffers are allocated from them, so a preset
// beyond either one would run past the end of a delay line.
constexpr float kMaxSize = 1.5f;
constexpr float kMaxPreDelay = 0.05f;
// Tunings at 44.1 kHz, mutually prime-ish so the echoes do not pile up.
constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
// Extra samples on the right channel's lines, so the two sides echo at different times and the
// mono input comes out wide.
constexpr int kStereoSpread = 23;
// Offsets the gain of the combs: at Cave a steady input grows by 1 / (1 - 0.94), about 16.7, in
// each of eight combs, or 133 in total, which this brings back to about 2.
constexpr float kInputGain = 0.015f;
constexpr float kAllpassFeedback = 0.5f;

// Converts a tuning to frames at the mixer rate. At 44100 Hz, 556 with size 0.55 gives 305.8,
// rounded to 306. The minimum of 1 leaves each line a slot to read.
int Scaled(int tuning, float size) {
    return std::max(1, static_cast<int>(std::lround(tuning * size * kMixRate / 44100.0)));
}

}  // namespace

const char* ReverbPresetName(ReverbPreset preset) {
    int i = static_cast<int>(preset);
    return i >= 0 && i < kReverbPresetCount ? kPresets[i].name : "";
}

// Leaves out untouched when no name matches.
bool ParseReverbPreset(std::string_view name, ReverbPreset& out) {
    for (int i = 0; i < kReverbPresetCount; ++i)
        if (name == kPresets[i].name) {
            out = static_cast<ReverbPreset>(i);
            return true;
        }
    return false;
}

std::vector<std::string> ReverbPresetNames() {
    std::vector<std::string> names;
    for (const auto& p : kPresets) names.emplace_back(p.name);
    return names;
}

ReverbDsp::ReverbDsp() {
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < kCombs; ++i) combs_[ch][i].buf.assign(Scaled(kCombTuning[i] + kStereoSpread, kMaxSize), 0);
        for (int i = 0; i < kAllpasses; ++i)
            allpasses_[ch][i].buf.assign(Scaled(kAllpassTuning[i] + kStereoSpread, kMaxSize), 0);
    }
    // Two floats per frame; the added 1 covers the fraction that the cast cuts off.
    pre_.assign(static_cast<std::size_t>(kMaxPreDelay * kMixRate + 1) * 2, 0);
    SetPreset(ReverbPreset::Off);
}

void ReverbDsp::Clear() {
    for (auto& side : combs_)
        for (auto& l : side) {
            std::fill(l.buf.begin(), l.buf.end(), 0.0f);
            l.pos = 0;
            l.store = 0;
        }
    for (auto& side : allpasses_)
        for (auto& l : side) {
            std::fill(l.buf.begin(), l.buf.end(), 0.0f);
            l.pos = 0;
        }
    std::fill(pre_.begin(), pre_.end(), 0.0f);
    prePos_ = 0;
}

void ReverbDsp::SetPreset(ReverbPreset preset) {
    int index = static_cast<int>(preset);
    // A value outside the table falls back to Off.
    if (index < 0 || index >= kReverbPresetCount) index = 0;
    preset_ = static_cast<ReverbPreset>(index);
    const PresetParams& p = kPresets[index];
    feedback_ = p.feedback;
    damp_ = p.damp;
    wet_ = p.wet;
    dry_ = p.dry;
    for (int ch = 0; ch < 2; ++ch) {
        int spread = ch * kStereoSpread;
        for (int i = 0; i < kCombs; ++i) combs_[ch][i].len = Scaled(kCombTuning[i] + spread, p.size);
        for (int i = 0; i < kAllpasses; ++i) allpasses_[ch][i].len = Scaled(kAllpassTuning[i] + spread, p.size);
    }
    preLen_ = std::max(1, static_cast<int>(p.preDelay * kMixRate));
    // Samples stored under the old lengths would come back as echoes at the wrong times. Choosing
    // the current preset again therefore also cuts off its tail.
    Clear();
    // Frames until the longest comb has decayed by 60 dB.
    if (p.feedback <= 0) {
        tail_ = 0;
    } else {
        // Each pass multiplies the echo by feedback, and 60 dB is a factor of 0.001. At 0.90 that
        // takes about 65.6 passes through the longest comb.
        double repeats = std::log(0.001) / std::log(static_cast<double>(p.feedback));
        tail_ = static_cast<std::int64_t>(repeats * Scaled(kCombTuning[7] + kStereoSpread, p.size)) + preLen_;
    }
}

void ReverbDsp::Process(float* s, int frames) {
    if (preset_ == ReverbPreset::Off) return;
    for (int f = 0; f < frames; ++f) {
        float inL = s[2 * f], inR = s[2 * f + 1];
        // The echo starts after the pre-delay; the dry sound does not wait.
        float* slot = &pre_[static_cast<std::size_t>(prePos_) * 2];
        // The slot is read before it is overwritten, so it still holds the frame from preLen_
        // frames ago.
        float input = (slot[0] + slot[1]) * kInputGain;
        slot[0] = inL;
        slot[1] = inR;
        if (++prePos_ >= preLen_) prePos_ = 0;
        float out[2];
        for (int ch = 0; ch < 2; ++ch) {
            float acc = 0;
            for (auto& c : combs_[ch]) {
                float y = c.buf[c.pos];
                // A one-pole low-pass inside the loop: a higher damp_ keeps more of the previous
                // value, so high frequencies fade faster with each pass.
                c.store = y * (1 - damp_) + c.store * damp_;
                c.buf[c.pos] = input + c.store * feedback_;
                if (++c.pos >= c.len) c.pos = 0;
                acc += y;
            }
            for (auto& a : allpasses_[ch]) {
                float b = a.buf[a.pos];
                // The stored value needs the incoming acc, so it must be written before acc
                // becomes this stage's output.
                a.buf[a.pos] = acc + b * kAllpassFeedback;
                acc = b - acc;
                if (++a.pos >= a.len) a.pos = 0;
            }
            out[ch] = acc;
        }
        s[2 * f] = inL * dry_ + out[0] * wet_;
        s[2 * f + 1] = inR * dry_ + out[1] * wet_;
    }
}

}  // namespace vk
