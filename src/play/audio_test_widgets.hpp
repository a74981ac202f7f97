#pragma once
// Two widgets for trying sound features by hand from the developer panel:
// the reverb presets from a drop-down, and the speed-up with its pitch
// correction beside a two-download progress bar. Nothing in the game calls
// them; their operations are bound to the panel's controls.
#include <map>
#include <string>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

namespace vk {
class AudioReverbFilter;
class AudioSource;
class Dropdown;
class Image;
}  // namespace vk

class AudioFillter : public vk::Component {
  public:
    vk::Ref<vk::Dropdown> drp;
    vk::Ref<vk::AudioReverbFilter> reverbFilter;

    void Start() override;
    void OnDropdownChanged(int index);
    void ApplyPreset();
};

class TempoFillter : public vk::Component {
  public:
    // Paths of the two test files on the test host.
    static constexpr const char* kFirstPath = "/test_folder/song.mp3";
    static constexpr const char* kSecondPath = "/test_folder/singmetosleep.mp3";
    static constexpr float kTempo = 2.4f;

    vk::Ref<vk::AudioSource> tempoVoice;
    vk::Ref<vk::Image> fill;
    std::map<std::string, float> dic_progress{{"mp3", 0.f}, {"midi", 0.f}};
    // The test host ("audioTestHost"); empty: the downloads are not tried.
    std::string testHost;

    void Start() override;
    void ChangTempo();
    vk::Routine GetRequest(std::string url);
    vk::Routine GetRequest2(std::string url);
    void UpdateProgress(const std::string& key, float progress);

  private:
    vk::Routine Fetch(std::string url, std::string key);
};
