// The reverb filter and its presets.
#include "audio_test_util.hpp"

namespace {

using audiotest::AudioTest;

// The list index, the parsed enum value and the name must all agree. A preset added to the enum
// but not at the same place in the name list shifts the later entries and fails here.
TEST(ReverbPresetTest, NamesRoundTripInValueOrder) {
    auto names = vk::ReverbPresetNames();
    ASSERT_EQ(static_cast<int>(names.size()), vk::kReverbPresetCount);
    for (int i = 0; i < vk::kReverbPresetCount; ++i) {
        vk::ReverbPreset p{};
        ASSERT_TRUE(vk::ParseReverbPreset(names[i], p)) << names[i];
        EXPECT_EQ(static_cast<int>(p), i);
        EXPECT_EQ(names[i], vk::ReverbPresetName(p));
    }
    vk::ReverbPreset p = vk::ReverbPreset::Hall;
    // A failed parse must leave its output alone, which is why p starts as Hall and is compared
    // again afterwards. "cave" shows that case matters, and "Cave " that a trailing blank is not
    // trimmed.
    for (const char* bad : {"", "cave", "Cave ", "Hangar"}) EXPECT_FALSE(vk::ParseReverbPreset(bad, p)) << bad;
    EXPECT_EQ(p, vk::ReverbPreset::Hall);
}

class ReverbTest : public AudioTest {
protected:
    // A voice with a filter, added in either order.
    vk::AudioSource* Filtered(std::shared_ptr<vk::AudioClip> clip, bool filterFirst) {
        auto* go = vk::CreateObject("reverb");
        if (filterFirst) filter = go->AddComponent<vk::AudioReverbFilter>();
        auto* v = go->AddComponent<vk::AudioSource>();
        if (!filterFirst) filter = go->AddComponent<vk::AudioReverbFilter>();
        v->SetClip(std::move(clip));
        return v;
    }
    // Bounds count frames of interleaved stereo, so frame i sits at 2i and 2i+1 and the sum holds
    // 2 * (to - from) squares. The range must not be empty, or this divides zero by zero.
    static double Rms(const std::vector<float>& s, int from, int to) {
        double sum = 0;
        for (int i = from; i < to; ++i) sum += double(s[2 * i]) * s[2 * i] + double(s[2 * i + 1]) * s[2 * i + 1];
        return std::sqrt(sum / (2.0 * (to - from)));
    }
    // Set by the latest Filtered call and owned by its game object, so it must not be used once
    // that object is destroyed.
    vk::AudioReverbFilter* filter = nullptr;
};

TEST_F(ReverbTest, OffAndDisabledLeaveTheSoundUntouched) {
    for (bool filterFirst : {true, false}) {
        auto* v = Filtered(audiotest::RampClip(1000), filterFirst);
        filter->SetReverbPreset(vk::ReverbPreset::Off);
        v->Play();
        auto out = Pull(1000);
        for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], audiotest::RampValue(i));
        filter->SetReverbPreset(vk::ReverbPreset::Cave);
        // Cave would colour the ramp if it ran, so an exact match shows that disabling overrides
        // the preset.
        filter->SetEnabled(false);
        v->Play();
        out = Pull(1000);
        for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], audiotest::RampValue(i));
        vk::DestroyImmediate(v->gameObject());
    }
}

TEST_F(ReverbTest, PresetAppliesAtOnceInEitherAddOrder) {
    for (bool filterFirst : {true, false}) {
        SCOPED_TRACE(filterFirst);
        auto* v = Filtered(audiotest::SineClip(0.05, 440), filterFirst);
        v->Play();
        // Set after Play, so the filter has to take effect on a voice already started. The clip
        // lasts 2400 frames, and the window from 4800 to 9600 therefore holds nothing but echo.
        filter->SetReverbPreset(vk::ReverbPreset::Hall);
        auto out = Pull(24000);
        EXPECT_FALSE(v->isPlaying());
        EXPECT_GT(Rms(out, 4800, 9600), 1e-3);  // the echo goes on after the sound ended
        vk::DestroyImmediate(v->gameObject());
    }
}

TEST_F(ReverbTest, BiggerSpacesRingLonger) {
    const vk::ReverbPreset order[] = {vk::ReverbPreset::SmallRoom, vk::ReverbPreset::Room, vk::ReverbPreset::LargeRoom,
                                      vk::ReverbPreset::Hall, vk::ReverbPreset::LargeHall, vk::ReverbPreset::Cave};
    // Starting from zero makes even the smallest room leave some tail. Each later preset must then
    // beat the one before it, so the order of the array is part of the test.
    double previous = 0;
    for (vk::ReverbPreset p : order) {
        SCOPED_TRACE(vk::ReverbPresetName(p));
        auto* v = Filtered(audiotest::SineClip(0.05, 440), true);
        filter->SetReverbPreset(p);
        v->Play();
        auto out = Pull(48000);
        double late = Rms(out, 2400 + 14400, 2400 + 24000);  // 0.3 to 0.5 s after the sound
        EXPECT_GT(late, previous);
        previous = late;
        vk::DestroyImmediate(v->gameObject());
        Frame();
    }
    EXPECT_GT(previous, 1e-3);
}

}  // namespace
