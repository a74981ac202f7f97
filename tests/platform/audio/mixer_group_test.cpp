// Mixer groups, exposed parameters and the pitch correction.
#include "audio_test_util.hpp"

#include <string>

namespace {

using audiotest::AudioTest;

class MixerGroupTest : public AudioTest {
protected:
    MixerGroupTest() {
        mixer = vk::AudioMixer::Create("Main");
        music = mixer->CreateGroup("Music");
        mixer->ExposeParameter("MyPitch", music, vk::MixerParam::Pitch);
        mixer->ExposeParameter("MusicVolume", music, vk::MixerParam::Volume);
    }
    std::shared_ptr<vk::AudioMixer> mixer;
    std::shared_ptr<vk::AudioMixerGroup> music;
};

TEST_F(MixerGroupTest, PitchCorrectionHoldsAFastTrackAtItsPitch) {
    // A track played twice as fast, corrected by half, keeps its tone.
    struct Case {
        float speed, myPitch;
        double expectedHz;
    } cases[] = {
        {2.0f, 0.5f, 440},
        {2.0f, 0.6f, 528},   // the correction's floor lets the pitch rise
        {1.25f, 0.8f, 440},
        {2.0f, 1.0f, 880},   // no correction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myPitch);
        auto* v = Voice(audiotest::SineClip(4.0, 440));
        v->SetOutputAudioMixerGroup(music);
        v->SetPitch(c.speed);
        ASSERT_TRUE(mixer->SetFloat("MyPitch", c.myPitch));
        v->Play();
        auto out = Pull(48000, 256);
        // Past the correction's start-up; the voice itself runs at full speed.
        auto tail = audiotest::Left(out, 24000);
        EXPECT_NEAR(audiotest::MeasureHz(tail), c.expectedHz, c.expectedHz * 0.03);
        // Continuous: no gap where the stretcher ran dry.
        int run = 0, longest = 0;
        for (float x : tail) longest = std::max(longest, run = std::abs(x) < 1e-3f ? run + 1 : 0);
        EXPECT_LE(longest, 4);
        EXPECT_NEAR(v->time(), c.speed * 1.0f, 1e-3);
        vk::DestroyImmediate(v->gameObject());
        Frame();
    }
}

// The correction readies itself off the caller's thread: groups dropped at
// once, or used at once, neither hang nor touch a stretcher being readied.
TEST_F(MixerGroupTest, PitchGroupsMadeAndDroppedAtOnceEndCleanly) {
    for (int i = 0; i < 6; ++i) {
        auto m = vk::AudioMixer::Create("Short" + std::to_string(i));
        auto g = m->CreateGroup("Track");
        ASSERT_TRUE(m->ExposeParameter("P", g, vk::MixerParam::Pitch));
        if (i % 2 == 1) {
            auto* v = Voice(audiotest::SineClip(0.5, 440));
            v->SetOutputAudioMixerGroup(g);
            ASSERT_TRUE(m->SetFloat("P", 0.7f));
            v->Play();
            Pull(2048);
            vk::DestroyImmediate(v->gameObject());
        }
        Frame();
    }
    SUCCEED();
}

TEST_F(MixerGroupTest, NoCorrectionPassesTheSoundUntouched) {
    auto* routed = Voice(audiotest::RampClip(2000));
    routed->SetOutputAudioMixerGroup(music);
    mixer->SetFloat("MyPitch", 1.0f);
    routed->Play();
    auto out = Pull(1000);
    for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], audiotest::RampValue(i));
}

TEST_F(MixerGroupTest, GroupVolumeScalesOnlyItsVoices) {
    auto* routed = Voice(audiotest::RampClip(100));
    auto* direct = Voice(audiotest::RampClip(100));
    routed->SetOutputAudioMixerGroup(music);
    mixer->SetFloat("MusicVolume", 0.25f);
    routed->Play();
    auto out = Pull(10);
    EXPECT_FLOAT_EQ(out[2 * 3], audiotest::RampValue(3) * 0.25f);
    routed->Stop();
    direct->Play();
    out = Pull(10);
    EXPECT_FLOAT_EQ(out[2 * 3], audiotest::RampValue(3));
}

TEST_F(MixerGroupTest, ParametersReadBackClampedAndUnknownNamesFail) {
    float value = -1;
    ASSERT_TRUE(mixer->GetFloat("MyPitch", value));
    EXPECT_FLOAT_EQ(value, 1.0f);
    struct Case {
        const char* name;
        float set, expected;
    } cases[] = {
        {"MyPitch", 0.6f, 0.6f}, {"MyPitch", 0.1f, 0.5f}, {"MyPitch", 9.0f, 2.0f},
        {"MyPitch", std::nanf(""), 1.0f},  // never handed to the stretcher
        {"MusicVolume", 0.5f, 0.5f}, {"MusicVolume", -3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mixer->SetFloat(c.name, c.set));
        Pull(256);  // the mixer applies it
        ASSERT_TRUE(mixer->GetFloat(c.name, value));
        EXPECT_FLOAT_EQ(value, c.expected) << c.name << " " << c.set;
    }
    EXPECT_FALSE(mixer->SetFloat("Nope", 1));
    EXPECT_FALSE(mixer->GetFloat("Nope", value));
    EXPECT_TRUE(log.Contains("no exposed parameter Nope"));
    EXPECT_FALSE(mixer->ExposeParameter("MyPitch", music, vk::MixerParam::Volume));
    auto other = vk::AudioMixer::Create("Other")->CreateGroup("x");
    EXPECT_FALSE(mixer->ExposeParameter("X", other, vk::MixerParam::Volume));
}

TEST_F(MixerGroupTest, GroupKnowsItsMixerAndKeepsItAlive) {
    EXPECT_EQ(music->audioMixer(), mixer.get());
    EXPECT_EQ(mixer->FindGroup("Music"), music);
    EXPECT_EQ(mixer->FindGroup("None"), nullptr);
    auto* v = Voice(audiotest::SineClip(1.0, 440));
    v->SetOutputAudioMixerGroup(music);
    mixer.reset();
    music.reset();
    // The voice's group still works through its own handle.
    auto* m = v->outputAudioMixerGroup()->audioMixer();
    EXPECT_TRUE(m->SetFloat("MyPitch", 0.6f));
    v->Play();
    Pull(1000);
    // Dropping the last handle closes the group; the voice goes on to the master.
    v->SetOutputAudioMixerGroup(nullptr);
    auto out = Pull(100);
    EXPECT_TRUE(v->isPlaying());
    EXPECT_NE(out[2 * 50], 0.0f);
}

TEST_F(MixerGroupTest, GroupsComeBackAfterASystemRestart) {
    mixer->SetFloat("MusicVolume", 0.5f);
    vk::AudioSystem::Stop();
    vk::AudioSystem::StartNull();
    auto* v = Voice(audiotest::RampClip(100));
    v->SetOutputAudioMixerGroup(music);
    v->Play();
    EXPECT_FLOAT_EQ(Pull(1)[0], audiotest::RampValue(0) * 0.5f);
}

}  // namespace

namespace {

using MasterLimiterTest = audiotest::AudioTest;

TEST_F(MasterLimiterTest, ASixteenVoiceChordIsTurnedDownNotClipped) {
    std::vector<vk::AudioSource*> chord;
    for (int k = 0; k < 16; ++k) {
        double hz = 130.81 * std::pow(2.0, k / 12.0);
        auto clip =
            vk::AudioClip::FromPcm(audiotest::Sine(48000, hz, vk::kMixRate, 1, 0.6f), 1, vk::kMixRate, "n");
        chord.push_back(Voice(clip));
    }
    for (auto* v : chord) v->Play();
    auto out = Pull(24000, 512);
    float peak = 0;
    double power = 0;
    int loud = 0;  // samples past the limiter's level once its gain has come down: new peaks of the beat
    for (std::size_t i = 0; i < out.size(); ++i) {
        float a = std::fabs(out[i]);
        peak = std::max(peak, a);
        power += static_cast<double>(out[i]) * out[i];
        if (i >= 2 * 960 && a > vk::kMasterLimit + 0.01f) ++loud;
    }
    EXPECT_LE(peak, vk::kMasterCeiling);  // never full scale
    // Turned down as a whole, not squashed against the top.
    EXPECT_LT(loud, static_cast<int>(out.size() / 20));
    EXPECT_GT(std::sqrt(power / static_cast<double>(out.size())), 0.1);  // still plainly heard

    // Once the chord is over the gain comes back, and a quiet sound passes as it is.
    for (auto* v : chord) v->Stop();
    Pull(48000 * 3, 4096);
    auto* quiet = Voice(audiotest::RampClip(2000));
    quiet->Play();
    out = Pull(1000);
    for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], audiotest::RampValue(i)) << i;
}

}  // namespace
