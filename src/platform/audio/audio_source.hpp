#pragma once
// A voice: plays one clip through the mixer.
//
// Play starts at the time last set through SetTime since the voice last
// started, else at 0; so a seek followed by Play starts there, whether or not
// the voice was stopped in between. Setting the time while playing or paused
// also moves the running voice. time() and isPlaying() follow what the mixer
// has really played (the frames it consumed), and reflect a command at once.
#include <cstdint>
#include <memory>

#include "platform/audio/mixer_core.hpp"
#include "platform/engine/object.hpp"

namespace vk {

class AudioClip;
class AudioMixerGroup;
class ReverbDsp;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    void Awake() override;
    void Start() override;       // plays at once when playOnAwake is set
    void OnDisable() override;   // a hidden voice stops

    // Starts playing at the first frame when set (off by default).
    bool playOnAwake = false;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops the voice and rewinds it.
    void SetClip(std::shared_ptr<AudioClip> clip);

    void Play();
    // Starts after seconds of output, to the sample.
    void PlayDelayed(float seconds);
    void Pause();
    void UnPause();
    void Stop();

    // Seconds into the clip.
    float time() const;
    // Clamped to [0, the clip's length].
    void SetTime(float seconds);

    // Playing, or waiting out a delay; not when paused or stopped.
    bool isPlaying() const;

    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]
    // Playback rate: 2 plays twice as fast and an octave higher.
    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // clamped to [0, 8]

    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
    // Null routes to the master output.
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

    // The reverb filter on this object attaches itself here.
    void SetReverb(std::shared_ptr<ReverbDsp> reverb, int preset);

private:
    // A mixer voice is taken at the first Play and kept until destruction.
    bool HasVoice() const;
    bool EnsureVoice() const;
    void Send(MixCommand c) const;
    void SendClip() const;
    void SendGroup() const;
    void SendReverb() const;
    VoiceState CurrentState() const;
    void ReleaseVoice();
    double ClipFrames(float seconds) const;

    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<AudioMixerGroup> group_;
    std::shared_ptr<ReverbDsp> reverb_;
    int reverbPreset_ = 0;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    double startAt_ = 0;  // clip frame the next Play starts at

    // The mixer voice, and what it is predicted to do until it catches up.
    mutable int slot_ = -1;
    mutable std::uint32_t generation_ = 0;
    mutable std::uint64_t lastSeq_ = 0;
    mutable VoiceState state_ = VoiceState::Stopped;
    mutable double position_ = 0;
};

}  // namespace vk
