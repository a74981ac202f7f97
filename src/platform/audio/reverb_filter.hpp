#pragma once
// A reverb on the voice of the same object.
#include <memory>

#include "platform/audio/reverb.hpp"
#include "platform/engine/object.hpp"

namespace vk {

class AudioReverbFilter : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    ReverbPreset reverbPreset() const { return preset_; }
    // Takes effect from the next mixed buffer.
    void SetReverbPreset(ReverbPreset preset);

    // Hands the filter to the voice on this object, if there is one.
    void Attach();

private:
    std::shared_ptr<ReverbDsp> dsp_ = std::make_shared<ReverbDsp>();
    ReverbPreset preset_ = ReverbPreset::Off;
};

}  // namespace vk
