/*
 * Drives two hand-test widgets, one for reverb presets and one for a faster track with two test
 * downloads. In the first, Start fills the drop-down with preset names, and a change of choice
 * leads to ApplyPreset, which reads the chosen text back into a preset. In the second, Start
 * launches two routines that share dic_progress and one fill bar, and ChangTempo sets the pitch of
 * the source and of its mixer.
 */
#include "play/audio_test_widgets.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/audio/audio_mixer.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/reverb.hpp"
#include "platform/audio/reverb_filter.hpp"
#include "platform/data/settings.hpp"
#include "platform/engine/log.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/net/http.hpp"
#include "play/audio_player.hpp"

namespace {
// std::to_string prints six decimals, so the zeros at the end go first and then a bare point:
// 2.400000 becomes "2.4" and 1.000000 becomes "1".
std::string Number(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

void AudioFillter::Start() {
    reverbFilter = GetComponent<vk::AudioReverbFilter>();
    const std::vector<std::string> names = vk::ReverbPresetNames();
    vk::Dropdown* list = drp.get();
    if (!list) return;
    list->onValueChanged.Join(this, &AudioFillter::OnDropdownChanged);
    list->ClearOptions();
    list->AddOptions(names);
}

void AudioFillter::OnDropdownChanged(int /*index*/) { ApplyPreset(); }

void AudioFillter::ApplyPreset() {
    vk::Dropdown* list = drp.get();
    vk::AudioReverbFilter* filter = reverbFilter.get();
    // The empty list must be ruled out before the clamp, whose upper bound would otherwise be -1,
    // below its lower one.
    if (!list || !filter || list->options.empty()) return;
    int index = std::clamp(list->value(), 0, static_cast<int>(list->options.size()) - 1);
    vk::ReverbPreset preset;
    if (vk::ParseReverbPreset(list->options[static_cast<std::size_t>(index)].text, preset))
        filter->SetReverbPreset(preset);
}

void TempoFillter::Start() {
    tempoVoice = GetComponent<vk::AudioSource>();
    vk::Log::Info(Number(std::lerp(0.f, 2.f, 0.2f)));
    vk::Log::Info(Number((1.f - 0.f) / (2.f - 0.f)));
    if (auto* bar = fill.get()) bar->SetFillAmount(0);
    // Both keys must stand here before a download reports: UpdateProgress skips unknown keys and
    // divides by the size of this map.
    dic_progress = {{"mp3", 0.f}, {"midi", 0.f}};
    if (testHost.empty()) testHost = vk::Settings::Get("audioTestHost", "VELKARI_AUDIO_TEST_HOST", "");
    if (testHost.empty()) {
        vk::Log::Info("Tempo test: no test host set");
        return;
    }
    if (std::abs(dic_progress["mp3"]) < 1e-6f) StartCoroutine(GetRequest(testHost + kFirstPath));
    if (std::abs(dic_progress["midi"]) < 1e-6f) StartCoroutine(GetRequest2(testHost + kSecondPath));
}

vk::Routine TempoFillter::GetRequest(std::string url) { return Fetch(std::move(url), "mp3"); }
vk::Routine TempoFillter::GetRequest2(std::string url) { return Fetch(std::move(url), "midi"); }

// Both strings come by value, so the routine keeps its own copies across the frames it waits;
// references to the caller's temporaries would dangle.
vk::Routine TempoFillter::Fetch(std::string url, std::string key) {
    // The handle goes with the routine, also when the routine is stopped early.
    std::shared_ptr<vk::HttpRequest> request = vk::HttpRequest::Get(url);
    request->SetOwner(this).Send();
    while (!request->isDone()) {
        UpdateProgress(key, request->downloadProgress());
        co_await vk::NextFrame();
    }
    if (request->isNetworkError() || request->isHttpError()) {
        vk::Log::Info("Error: " + request->error());
    } else {
        // The loop ends without recording the last step, so the full share is booked here. After
        // an error the bar stays where it was.
        UpdateProgress(key, 1);
        vk::Log::Info("ok");
    }
}

void TempoFillter::UpdateProgress(const std::string& key, float progress) {
    auto it = dic_progress.find(key);
    if (it == dic_progress.end()) return;
    // Each download owns an equal part of the bar. With two keys, a progress of 0.5 gives a share
    // of 0.25, and the bar moves by the difference from the share noted before, so neither
    // download overwrites the other's part.
    const float share = std::clamp(progress / static_cast<float>(dic_progress.size()), 0.f, 1.f);
    const float delta = share - it->second;
    it->second = share;
    if (auto* bar = fill.get()) bar->SetFillAmount(bar->fillAmount() + delta);
}

void TempoFillter::ChangTempo() {
    vk::AudioSource* voice = tempoVoice.get();
    if (!voice) return;
    voice->SetPitch(kTempo);
    const auto& group = voice->outputAudioMixerGroup();
    vk::AudioMixer* mixer = group ? group->audioMixer() : nullptr;
    if (!mixer) return;
    // 1 / 2.4 is about 0.417, below the floor, so 0.6 is what gets sent.
    mixer->SetFloat(AudioPlayer::kPitchParameter,
                    std::clamp(1.0f / kTempo, AudioPlayer::kMinPitchCorrection, 1.0f));
    float value = 0;
    if (mixer->GetFloat(AudioPlayer::kPitchParameter, value)) vk::Log::Info(Number(value));
}
