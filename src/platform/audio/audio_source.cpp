/*
 * Controls one voice of the audio backend through commands, while keeping its own copy of the
 * settings and a local guess of state and position. Play takes a voice through EnsureVoice, which
 * sends the stored settings in full; later setters send just their change, and only while HasVoice
 * is true. CurrentState replaces the guess with the mixer's own values once the last command has
 * been applied. The clip's samples and the reverb travel as raw pointers, so replaced ones go to
 * Retire with the number of the last command sent.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/audio/reverb.hpp"
#include "platform/audio/reverb_filter.hpp"

namespace vk {

using audio_detail::CurrentBackend;
using Cmd = MixCommand::Type;

namespace {
MixCommand Command(Cmd type) {
    MixCommand c;
    c.type = type;
    return c;
}
}  // namespace

AudioSource::~AudioSource() { ReleaseVoice(); }

void AudioSource::Awake() {
    // A filter added before this voice could not attach itself then.
    if (auto* f = GetComponent<AudioReverbFilter>(); f && f->enabled()) f->Attach();
}

void AudioSource::Start() {
    if (playOnAwake && clip_) Play();
}

// Silences the voice but keeps it; the destructor gives it back.
void AudioSource::OnDisable() { Stop(); }

// The generation test rejects a slot number left over from an earlier run of the backend.
bool AudioSource::HasVoice() const {
    auto* b = CurrentBackend();
    return b && slot_ >= 0 && generation_ == b->generation();
}

// Resets state_ and position_ when it takes a new voice, so callers must set theirs afterwards.
// False means no backend or no voice to be had; the next Play tries again.
bool AudioSource::EnsureVoice() const {
    auto* b = CurrentBackend();
    if (!b) return false;
    if (HasVoice()) return true;
    slot_ = b->AcquireVoice();
    generation_ = b->generation();
    state_ = VoiceState::Stopped;
    position_ = 0;
    if (slot_ < 0) return false;
    // A clean slate first, so nothing a former owner left is read back as ours.
    Send(Command(Cmd::VoiceRelease));
    SendClip();
    MixCommand c = Command(Cmd::VoiceLoop);
    c.flag = loop_;
    Send(c);
    c = Command(Cmd::VoiceVolume);
    c.value = volume_;
    Send(c);
    c = Command(Cmd::VoicePitch);
    c.value = pitch_;
    Send(c);
    SendGroup();
    SendReverb();
    return true;
}

// Needs a running backend and a valid slot, which callers establish with HasVoice or EnsureVoice.
// Commands must go through here so that lastSeq_ stays current for CurrentState and Retire.
void AudioSource::Send(MixCommand c) const {
    c.slot = slot_;
    lastSeq_ = CurrentBackend()->Send(c);
}

void AudioSource::SendClip() const {
    MixCommand c = Command(Cmd::VoiceClip);
    if (clip_) {
        c.data = clip_->data().data();
        // In this command delay carries the clip's frame count, not a wait.
        c.delay = clip_->samples();
        c.index = clip_->channels();
        c.rate = clip_->frequency();
    }
    Send(c);
}

void AudioSource::SendGroup() const {
    MixCommand c = Command(Cmd::VoiceGroup);
    // Slot may open the group at this point, which sends the group's own commands ahead of this
    // one; -1 stands for no group or no slot.
    c.index = group_ ? group_->Slot() : -1;
    Send(c);
}

void AudioSource::SendReverb() const {
    MixCommand c = Command(Cmd::VoiceReverb);
    c.reverb = reverb_.get();
    Send(c);
    if (reverb_) {
        c = Command(Cmd::VoiceReverbPreset);
        c.index = reverbPreset_;
        Send(c);
    }
}

VoiceState AudioSource::CurrentState() const {
    if (HasVoice()) {
        auto* b = CurrentBackend();
        // Before the last command is applied the mixer can still report the former state, so
        // isPlaying right after Play could read Stopped. The local guess stands until then.
        if (b->Applied(lastSeq_)) {
            state_ = b->core().voiceState(slot_);
            position_ = b->core().voicePosition(slot_);
        }
    } else if (slot_ >= 0) {
        // The system stopped under this voice.
        slot_ = -1;
        state_ = VoiceState::Stopped;
        position_ = 0;
    }
    return state_;
}

void AudioSource::ReleaseVoice() {
    if (HasVoice()) {
        auto* b = CurrentBackend();
        // Sent first, so that lastSeq_ below is the number of the command that ends the voice's
        // use of the clip and the reverb.
        Send(Command(Cmd::VoiceRelease));
        b->Retire(lastSeq_, clip_);
        b->Retire(lastSeq_, reverb_);
        b->ReleaseVoice(slot_);
    }
    slot_ = -1;
}

// Needs a clip. At 44100 Hz, 0.1f gives about 4410.00007 frames, which is within the tolerance, so
// 4410 is returned; a result such as 10.5 keeps its fraction.
double AudioSource::ClipFrames(float seconds) const {
    double f = static_cast<double>(seconds) * clip_->frequency();
    double r = std::round(f);
    // 0.1 s is not exact in float; land on the frame that was meant.
    return std::abs(f - r) < 1e-3 ? r : f;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // Keeps the old clip alive until the voice has been told of the new one.
    std::shared_ptr<AudioClip> old = std::move(clip_);
    clip_ = std::move(clip);
    startAt_ = 0;
    if (HasVoice()) {
        SendClip();
        CurrentBackend()->Retire(lastSeq_, old);
    }
    state_ = VoiceState::Stopped;
    position_ = 0;
}

void AudioSource::Play() {
    if (!clip_) return;
    // The start position is used once; a further Play begins at 0 unless SetTime is called again.
    double start = startAt_;
    startAt_ = 0;
    bool voice = EnsureVoice();
    state_ = VoiceState::Playing;
    position_ = start;
    if (!voice) return;
    MixCommand c = Command(Cmd::VoicePlay);
    c.position = start;
    Send(c);
}

void AudioSource::PlayDelayed(float seconds) {
    // A day is far beyond any use and keeps the frame count in range.
    auto delay = std::llround(std::min(static_cast<double>(seconds), 86400.0) * kMixRate);
    // The delay counts frames at the mix rate, while start counts frames of the clip. The negated
    // test also catches NaN, and a delay that rounds to 0 frames plays at once.
    if (!clip_ || !(seconds > 0) || delay <= 0) {
        Play();
        return;
    }
    double start = startAt_;
    startAt_ = 0;
    bool voice = EnsureVoice();
    state_ = VoiceState::Scheduled;
    position_ = start;
    if (!voice) return;
    MixCommand c = Command(Cmd::VoicePlay);
    c.position = start;
    c.delay = delay;
    Send(c);
}

void AudioSource::Pause() {
    bool voice = HasVoice();
    VoiceState s = CurrentState();
    // A scheduled start can be paused too; a stopped source stays stopped.
    if (s == VoiceState::Playing || s == VoiceState::Scheduled) state_ = VoiceState::Paused;
    if (voice) Send(Command(Cmd::VoicePause));
}

void AudioSource::UnPause() {
    bool voice = HasVoice();
    if (CurrentState() == VoiceState::Paused) state_ = VoiceState::Playing;
    if (voice) Send(Command(Cmd::VoiceUnPause));
}

// Leaves startAt_ alone, so a time set earlier and not yet used still applies to the next Play.
void AudioSource::Stop() {
    bool voice = HasVoice();
    state_ = VoiceState::Stopped;
    position_ = 0;
    if (voice) Send(Command(Cmd::VoiceStop));
}

float AudioSource::time() const {
    if (!clip_) return 0;
    VoiceState s = CurrentState();
    // A stopped source reports where the next Play will begin.
    double frames = s == VoiceState::Stopped ? startAt_ : position_;
    return static_cast<float>(frames / clip_->frequency());
}

void AudioSource::SetTime(float seconds) {
    if (!clip_) return;
    double frames = ClipFrames(std::clamp(seconds, 0.0f, clip_->length()));
    // length() is rounded to float and may come out slightly past the last frame.
    frames = std::min(frames, static_cast<double>(clip_->samples()));
    startAt_ = frames;
    bool voice = HasVoice();
    if (CurrentState() != VoiceState::Stopped) position_ = frames;
    if (!voice) return;
    MixCommand c = Command(Cmd::VoiceSeek);
    c.position = frames;
    Send(c);
}

// A delayed start counts as playing while it is still waiting.
bool AudioSource::isPlaying() const {
    VoiceState s = CurrentState();
    return s == VoiceState::Playing || s == VoiceState::Scheduled;
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (!HasVoice()) return;
    MixCommand c = Command(Cmd::VoiceLoop);
    c.flag = loop;
    Send(c);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!HasVoice()) return;
    MixCommand c = Command(Cmd::VoiceVolume);
    c.value = volume_;
    Send(c);
}

void AudioSource::SetPitch(float pitch) {
    // Negative values and NaN both fail the test and become 0.
    pitch_ = pitch >= 0 ? std::min(pitch, kMaxVoicePitch) : 0.0f;
    if (!HasVoice()) return;
    MixCommand c = Command(Cmd::VoicePitch);
    c.value = pitch_;
    Send(c);
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    // Held to the end of the function: it may be the last handle on its mixer, whose destructor
    // closes the groups, and the voice must be rerouted before that.
    std::shared_ptr<AudioMixerGroup> old = std::move(group_);
    group_ = std::move(group);
    if (HasVoice()) SendGroup();
}

void AudioSource::SetReverb(std::shared_ptr<ReverbDsp> reverb, int preset) {
    std::shared_ptr<ReverbDsp> old = std::move(reverb_);
    reverb_ = std::move(reverb);
    reverbPreset_ = preset;
    if (!HasVoice()) return;
    SendReverb();
    // SendReverb has moved lastSeq_ to or past the command that swapped the reverb, so the old one
    // is not retired against an earlier number.
    CurrentBackend()->Retire(lastSeq_, old);
}

}  // namespace vk
