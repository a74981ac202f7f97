#pragma once
// A control's tap sound: the voice on the control's own object plays at
// each press, whatever the sound setting says.
#include "platform/audio/audio_source.hpp"
#include "platform/engine/object.hpp"
#include "platform/input/pointer.hpp"

class AudioCtrl : public vk::Component, public vk::IPointerDownHandler {
  public:
    vk::Ref<vk::AudioSource> au_s;  // taken at the first frame

    void Start() override;
    void OnPointerDown(vk::PointerEventData& e) override;
    // Bound to controls.
    void PlayTapSound();
};
