/*
 * Keeps mixer groups and their named parameters on the caller's side and mirrors them to the audio
 * backend as commands. SetFloat finds an exposed name and calls Set on its group, which stores the
 * value first and then sends it if Slot yields a slot. A slot number holds only for one backend
 * generation, so after a change of generation Slot acquires a new one and sends the stored
 * settings again.
 */
#include "platform/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.hpp"
#include "platform/audio/pitch_shift.hpp"
#include "platform/engine/log.hpp"

namespace vk {

using audio_detail::CurrentBackend;
using Cmd = MixCommand::Type;

int AudioMixerGroup::Slot() {
    auto* b = CurrentBackend();
    if (!b) return -1;
    if (slot_ >= 0 && generation_ == b->generation()) return slot_;
    slot_ = b->AcquireGroup();
    generation_ = b->generation();
    if (slot_ < 0) return -1;
    MixCommand c;
    c.type = Cmd::GroupOpen;
    c.slot = slot_;
    // Only the raw pointer travels, null when Pitch was never exposed; the group owns the effect.
    c.pitchShift = pitchShift_.get();
    b->Send(c);
    c = MixCommand{};
    c.slot = slot_;
    c.type = Cmd::GroupVolume;
    c.value = volume_;
    b->Send(c);
    c.type = Cmd::GroupPitch;
    c.value = pitch_;
    b->Send(c);
    return slot_;
}

void AudioMixerGroup::Set(MixerParam param, float value) {
    MixCommand c;
    if (param == MixerParam::Volume) {
        // Argument order matters: max returns its first argument when the comparison fails, so NaN
        // gives 0 here.
        volume_ = std::max(0.0f, value);
        c.type = Cmd::GroupVolume;
        c.value = volume_;
    } else {
        // NaN passes a clamp and would reach the stretcher on the audio thread.
        pitch_ = std::isnan(value) ? 1.0f : std::clamp(value, PitchShift::kMinPitch, PitchShift::kMaxPitch);
        c.type = Cmd::GroupPitch;
        c.value = pitch_;
    }
    int slot = Slot();
    if (slot < 0) return;
    c.slot = slot;
    CurrentBackend()->Send(c);
}

void AudioMixerGroup::Close() {
    auto* b = CurrentBackend();
    // A slot number from an earlier generation may now belong to another group, so it must not be
    // closed or released.
    if (!b || slot_ < 0 || generation_ != b->generation()) return;
    MixCommand c;
    c.type = Cmd::GroupClose;
    c.slot = slot_;
    // The effect goes to Retire with the number of the close command, because the mixer was given
    // only a raw pointer to it.
    b->Retire(b->Send(c), pitchShift_);
    b->ReleaseGroup(slot_);
    slot_ = -1;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    std::shared_ptr<AudioMixer> m(new AudioMixer(std::move(name)));
    // Held weakly, since a strong pointer to itself would keep the mixer alive for good.
    m->self_ = m;
    return m;
}

AudioMixer::~AudioMixer() {
    for (auto& g : groups_) g->Close();
}

std::shared_ptr<AudioMixerGroup> AudioMixer::CreateGroup(std::string name) {
    // Held by unique_ptr so that a group's address survives growth of the vector; exposed_ and the
    // handles point straight at it.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, std::move(name))));
    AudioMixerGroup* g = groups_.back().get();
    g->Slot();
    // Shares the mixer's reference count while pointing at the group, so the mixer's destructor
    // runs only once the last group handle is gone too.
    return std::shared_ptr<AudioMixerGroup>(self_.lock(), g);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) {
    for (auto& g : groups_)
        if (g->name() == name) return std::shared_ptr<AudioMixerGroup>(self_.lock(), g.get());
    return nullptr;
}

bool AudioMixer::ExposeParameter(std::string name, const std::shared_ptr<AudioMixerGroup>& group, MixerParam param) {
    if (!group || group->audioMixer() != this) {
        Log::Error("audio: mixer " + name_ + " cannot expose " + name + " on a group it does not own");
        return false;
    }
    for (auto& e : exposed_)
        if (e.name == name) {
            Log::Error("audio: mixer " + name_ + " already exposes " + name);
            return false;
        }
    if (param == MixerParam::Pitch && !group->pitchShift_) {
        auto* b = CurrentBackend();
        group->pitchShift_ = std::make_shared<PitchShift>();
        // The open slot has no effect yet: reopen it with one.
        if (b && group->slot_ >= 0 && group->generation_ == b->generation()) {
            MixCommand c;
            c.type = Cmd::GroupOpen;
            c.slot = group->slot_;
            c.pitchShift = group->pitchShift_.get();
            b->Send(c);
            // Volume is sent again but pitch_ is not: SetFloat reaches it only through an exposed
            // Pitch entry, and this group had none, so it is still 1.
            c = MixCommand{};
            c.type = Cmd::GroupVolume;
            c.slot = group->slot_;
            c.value = group->volume_;
            b->Send(c);
        }
    }
    exposed_.push_back({std::move(name), group.get(), param});
    return true;
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    for (auto& e : exposed_)
        if (e.name == name) {
            e.group->Set(e.param, value);
            return true;
        }
    Log::Warn("audio: mixer " + name_ + " has no exposed parameter " + std::string(name));
    return false;
}

// Reads the setting stored in the group, not the audio thread, and leaves value untouched on
// false.
bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    for (auto& e : exposed_)
        if (e.name == name) {
            value = e.param == MixerParam::Volume ? e.group->volume() : e.group->pitch();
            return true;
        }
    Log::Warn("audio: mixer " + name_ + " has no exposed parameter " + std::string(name));
    return false;
}

}  // namespace vk
