#include "platform/audio/pitch_shift.hpp"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/mixer_core.hpp"

namespace vk {
namespace {
// Output waits until this much is buffered past one block, so the uneven
// chunks the stretcher produces never leave a gap.
constexpr unsigned kPrimeFrames = 256;
// The resampler's buffer: several of the stretcher's 40 ms sequences at the
// fastest stretch, so it never has to grow.
constexpr std::size_t kStretchedFrames = kMixRate / 2;
}  // namespace

PitchShift::PitchShift()
    : st_(std::make_unique<soundtouch::SoundTouch>()), stretched_(kStretchedFrames * 2, 0.0f) {
    st_->setChannels(2);
    st_->setSampleRate(kMixRate);
    // Shorter windows than the defaults: less delay, fine for music.
    st_->setSetting(SETTING_SEQUENCE_MS, 40);
    st_->setSetting(SETTING_SEEKWINDOW_MS, 15);
    st_->setSetting(SETTING_OVERLAP_MS, 8);
    warm_ = std::thread([this] { Warm(); });
}

PitchShift::~PitchShift() {
    if (warm_.joinable()) warm_.join();
}

void PitchShift::Warm() {
    // Run both extremes once so every internal buffer reaches its final size.
    std::vector<float> block(kMixBlock * 2, 0.0f);
    for (float p : {kMinPitch, kMaxPitch}) {
        st_->setTempo(1.0f / p);
        for (int i = 0; i < kMixRate / 2 / kMixBlock; ++i) {
            st_->putSamples(block.data(), kMixBlock);
            while (st_->receiveSamples(block.data(), kMixBlock) > 0) {
            }
        }
    }
    st_->setTempo(1.0f);
    st_->clear();
    warmed_.store(true, std::memory_order_release);
    warmed_.notify_all();
}

void PitchShift::AwaitWarm() {
    if (ready_) return;
    warmed_.wait(false, std::memory_order_acquire);
    ready_ = true;
}

void PitchShift::Reset() {
    // Before the warm-up ends the stretcher is its own (and left cleared by it).
    if (ready_ || warmed()) {
        ready_ = true;
        st_->clear();
    }
    pitch_ = 1;
    engaged_ = false;
    primed_ = false;
    have_ = 0;
    at_ = 0;
}

void PitchShift::SetPitch(float pitch) {
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (pitch == pitch_) return;
    AwaitWarm();
    pitch_ = pitch;
    bool engage = pitch != 1.0f;
    if (engage != engaged_) {
        st_->clear();
        primed_ = false;
        engaged_ = engage;
        have_ = 0;
        at_ = 0;
    }
    // Stretched by 1/pitch, then read pitch frames a frame: the same length at the new pitch.
    if (engage) st_->setTempo(1.0f / pitch);
}

void PitchShift::Drain() {
    while (have_ < kStretchedFrames) {
        unsigned got = st_->receiveSamples(stretched_.data() + have_ * 2, static_cast<unsigned>(kStretchedFrames - have_));
        if (got == 0) break;
        have_ += got;
    }
}

void PitchShift::Process(float* stereo, int frames) {
    if (!engaged_) return;
    st_->putSamples(stereo, static_cast<unsigned>(frames));
    Drain();
    const double step = pitch_;
    // The frames the resampler reads for this block, the one after the last included.
    auto needed = static_cast<std::size_t>(std::floor(at_ + step * frames)) + 2;
    if (!primed_ && have_ >= needed + kPrimeFrames) primed_ = true;
    int got = 0;
    if (primed_) {
        const float* in = stretched_.data();
        for (; got < frames; ++got) {
            auto i = static_cast<std::size_t>(at_);
            if (i + 1 >= have_) break;
            auto f = static_cast<float>(at_ - static_cast<double>(i));
            stereo[2 * got] = in[2 * i] + (in[2 * i + 2] - in[2 * i]) * f;
            stereo[2 * got + 1] = in[2 * i + 1] + (in[2 * i + 3] - in[2 * i + 1]) * f;
            at_ += step;
        }
        // Frames read past are dropped from the front.
        auto used = std::min(static_cast<std::size_t>(at_), have_);
        if (used > 0) {
            std::memmove(stretched_.data(), stretched_.data() + used * 2, (have_ - used) * 2 * sizeof(float));
            have_ -= used;
            at_ -= static_cast<double>(used);
        }
    }
    if (got < frames) {
        std::memset(stereo + got * 2, 0, static_cast<std::size_t>(frames - got) * 2 * sizeof(float));
        primed_ = false;
    }
}

}  // namespace vk
