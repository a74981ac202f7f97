/*
 * Presses and bound controls share one play path, silent without a source.
 */
#include "play/audio_ctrl.hpp"

void AudioCtrl::Start() {
    au_s = GetComponent<vk::AudioSource>();
}

void AudioCtrl::OnPointerDown(vk::PointerEventData&) {
    PlayTapSound();
}

void AudioCtrl::PlayTapSound() {
    if (au_s) au_s->Play();
}
