#pragma once
// Mixer groups that voices route to, and float parameters exposed by name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class AudioMixer;
class PitchShift;

// What an exposed parameter drives on its group.
enum class MixerParam {
    Volume,  // linear gain, 0 or more
    Pitch,   // the group's pitch correction, 0.5 to 2 (1 leaves the sound alone)
};

class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixer* audioMixer() const { return mixer_; }
    float volume() const { return volume_; }
    float pitch() const { return pitch_; }

    // The group's mixer slot, opened on first use; -1 without a running system.
    int Slot();

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer* mixer, std::string name) : name_(std::move(name)), mixer_(mixer) {}
    void Set(MixerParam param, float value);
    void Close();

    std::string name_;
    AudioMixer* mixer_;
    std::shared_ptr<PitchShift> pitchShift_;
    float volume_ = 1;
    float pitch_ = 1;
    int slot_ = -1;
    std::uint32_t generation_ = 0;
};

class AudioMixer {
public:
    static std::shared_ptr<AudioMixer> Create(std::string name);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }

    // A group that sums its voices into the output. A group handle keeps its
    // mixer alive.
    std::shared_ptr<AudioMixerGroup> CreateGroup(std::string name);
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name);

    // Makes a group's parameter settable by name; exposing Pitch adds the
    // pitch correction to the group. False (logged) when the name is taken
    // or the group belongs to another mixer.
    bool ExposeParameter(std::string name, const std::shared_ptr<AudioMixerGroup>& group, MixerParam param);
    // False (logged) for a name that is not exposed. Values outside the
    // parameter's range are clamped, and GetFloat reads the clamped value.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;

private:
    explicit AudioMixer(std::string name) : name_(std::move(name)) {}
    struct Exposed {
        std::string name;
        AudioMixerGroup* group;
        MixerParam param;
    };
    std::string name_;
    std::weak_ptr<AudioMixer> self_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Exposed> exposed_;
};

}  // namespace vk
