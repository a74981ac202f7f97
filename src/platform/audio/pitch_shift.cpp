#include "platform/audio/pitch_shift.hpp"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/mixer_core.hpp"

namespace vk {
namespace {
// Output waits until this much is buffered past one block, so the uneven
// chunks the stretcher produces never leave a gap.
constexpr unsigned kPrimeFrames = 256;
}  // namespace

PitchShift::PitchShift() : st_(std::make_unique<soundtouch::SoundTouch>()) {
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
        st_->setPitch(p);
        for (int i = 0; i < kMixRate / 2 / kMixBlock; ++i) {
            st_->putSamples(block.data(), kMixBlock);
            while (st_->receiveSamples(block.data(), kMixBlock) > 0) {
            }
        }
    }
    st_->setPitch(1.0f);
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
    }
    if (engage) st_->setPitch(pitch);
}

void PitchShift::Process(float* stereo, int frames) {
    if (!engaged_) return;
    st_->putSamples(stereo, static_cast<unsigned>(frames));
    if (!primed_ && st_->numSamples() >= static_cast<unsigned>(frames) + kPrimeFrames) primed_ = true;
    unsigned got = 0;
    if (primed_) got = st_->receiveSamples(stereo, static_cast<unsigned>(frames));
    if (got < static_cast<unsigned>(frames)) {
        std::memset(stereo + got * 2, 0, (frames - got) * 2 * sizeof(float));
        primed_ = false;
    }
}

}  // namespace vk
