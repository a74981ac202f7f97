/*
 * Ties a reverb preset to the AudioSource on the same object: handed over on enable, removed on
 * disable.
 */
#include "platform/audio/reverb_filter.hpp"

#include "platform/audio/audio_source.hpp"

namespace vk {

void AudioReverbFilter::OnEnable() { Attach(); }

void AudioReverbFilter::OnDisable() {
    if (auto* s = GetComponent<AudioSource>()) s->SetReverb(nullptr, 0);
}

void AudioReverbFilter::SetReverbPreset(ReverbPreset preset) {
    preset_ = preset;
    // While disabled only the value is kept; OnEnable hands it over later.
    if (enabled()) Attach();
}

void AudioReverbFilter::Attach() {
    if (auto* s = GetComponent<AudioSource>()) s->SetReverb(dsp_, static_cast<int>(preset_));
}

}  // namespace vk
