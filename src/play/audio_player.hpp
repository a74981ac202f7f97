#pragma once
// The backing track of a play. The board hands it the clip, seeks and plays
// it from the tapped tile, pauses it on a miss and speeds it up per loop.
#include <memory>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/object.hpp"

class AudioPlayer : public vk::Component {
  public:
    // The mixer parameter that holds the track's pitch down as it speeds up.
    static constexpr const char* kPitchParameter = "MyPitch";
    static constexpr float kMinPitchCorrection = 0.6f;

    vk::Ref<vk::AudioSource> source;  // scene value; may route to a group exposing "MyPitch"
    float scale = 1.0f;               // the speed factor set last

    void OnInit(std::shared_ptr<vk::AudioClip> clip);
    // Restarts from the position the Seek before it set.
    void Play();
    void Pause();
    // Ignored without a clip or past the clip's end.
    void Seek(float seconds);
    void Scale(float s);
    void Clear();
};
