/*
 * Drives one audio source that may be missing: calls then do nothing, though Scale still records
 * its value.
 */
#include "play/audio_player.hpp"

#include <algorithm>

#include "platform/audio/audio_mixer.hpp"

void AudioPlayer::OnInit(std::shared_ptr<vk::AudioClip> clip) {
    if (!source) return;
    source->Stop();
    source->SetClip(std::move(clip));
}

void AudioPlayer::Play() {
    if (!source) return;
    source->Stop();
    source->Play();
}

void AudioPlayer::Pause() {
    if (source) source->Pause();
}

void AudioPlayer::Seek(float seconds) {
    // A time past the clip's end is ignored, not clamped; one equal to its length passes.
    if (!source || !source->clip() || seconds > source->clip()->length()) return;
    source->SetTime(seconds);
}

void AudioPlayer::Scale(float s) {
    scale = s;
    if (!source) return;
    source->SetPitch(s);
    const auto& group = source->outputAudioMixerGroup();
    // Slowing down gets no correction: at 0.5, 1/s is 2, clamped to 1, so pitch drops too.
    if (!group || !group->audioMixer()) return;
    // 1/s undoes the speed-up's pitch rise; past 1/0.6 the pitch rises with the speed.
    group->audioMixer()->SetFloat(kPitchParameter, std::clamp(1.0f / scale, kMinPitchCorrection, 1.0f));
}

void AudioPlayer::Clear() {
    if (!source) return;
    source->Stop();
    source->SetClip(nullptr);
}
