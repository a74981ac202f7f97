/*
 * Checks the player that drives a music track's position, speed and pitch through an audio source.
 * The fixture routes a mixer group's pitch to an exposed parameter, and each test decides whether
 * the source plays through that group. A track is set with OnInit, then positioned with Seek and
 * started with Play. Pull renders samples, and since the clips are ramps, one sample's value tells
 * which position was played.
 */
#include "play/audio_player.hpp"

#include "platform/audio/audio_test_util.hpp"

namespace {

using audiotest::RampClip;
using audiotest::RampValue;

class AudioPlayerTest : public audiotest::AudioTest {
  protected:
    AudioPlayerTest() {
        auto* go = vk::CreateObject("Player");
        voice = go->AddComponent<vk::AudioSource>();
        player = go->AddComponent<AudioPlayer>();
        player->source = voice;
        mixer = vk::AudioMixer::Create("Music");
        group = mixer->CreateGroup("Track");
        // Scale writes the pitch by this name and MyPitch reads it back, so both depend on the
        // parameter being exposed here.
        mixer->ExposeParameter(AudioPlayer::kPitchParameter, group, vk::MixerParam::Pitch);
    }
    float MyPitch() const {
        float v = -1;
        EXPECT_TRUE(mixer->GetFloat(AudioPlayer::kPitchParameter, v));
        return v;
    }

    vk::AudioSource* voice = nullptr;
    AudioPlayer* player = nullptr;
    std::shared_ptr<vk::AudioMixer> mixer;
    std::shared_ptr<vk::AudioMixerGroup> group;
};

TEST_F(AudioPlayerTest, ScaleSetsTheRateAndHoldsThePitchDownWithinItsLimit) {
    voice->SetOutputAudioMixerGroup(group);
    player->OnInit(RampClip(vk::kMixRate * 4));
    struct Case {
        // The mixer pitch is 1 / speed but not below 0.6: 1.25 gives 0.8, while 2.0 would give 0.5
        // and stays at 0.6.
        float speed, myPitch;
    } cases[] = {{1.0f, 1.0f}, {1.25f, 0.8f}, {1.5f, 1.0f / 1.5f}, {2.0f, 0.6f}, {3.0f, 0.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        player->Scale(c.speed);
        EXPECT_FLOAT_EQ(player->scale, c.speed);
        EXPECT_FLOAT_EQ(voice->pitch(), c.speed);
        EXPECT_NEAR(MyPitch(), c.myPitch, 1e-6f);

        // The track really runs that much faster.
        player->Seek(0.0f);
        // The voice may still be running from the previous case, so the seek to 0 gives each one
        // the same start. 4800 samples are 0.1 s of output, which at speed 2 moves the track 0.2
        // s.
        player->Play();
        Pull(4800);
        EXPECT_NEAR(voice->time(), 0.1f * c.speed, 1e-3f);
    }
}

TEST_F(AudioPlayerTest, ScaleWithoutAGroupChangesOnlyTheRate) {
    // 0.9 is a value Scale would not leave at speed 2, so finding it unchanged shows that the
    // parameter was not written.
    mixer->SetFloat(AudioPlayer::kPitchParameter, 0.9f);
    player->OnInit(RampClip(1000));
    player->Scale(2.0f);
    EXPECT_FLOAT_EQ(voice->pitch(), 2.0f);
    EXPECT_FLOAT_EQ(MyPitch(), 0.9f);
    EXPECT_FALSE(log.Contains("ERROR"));
}

TEST_F(AudioPlayerTest, SeekAppliesUpToTheClipsLengthAndPlayStartsThere) {
    player->OnInit(RampClip(vk::kMixRate));  // 1 s
    struct Case {
        float seek;
        // A seek past the end is ignored, so 1.01 leaves the earlier 0.25 in place. A negative one
        // goes to 0, and one to exactly the clip's length is accepted.
        float expected;  // where the next Play starts
    } cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.01f, 0.25f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seek);
        player->Seek(0.25f);
        player->Seek(c.seek);
        EXPECT_NEAR(voice->time(), c.expected, 1e-6f);
        player->Play();
        auto out = Pull(1);
        // At the very end there is no sample left to play, so silence is expected instead of a
        // ramp value.
        float want =
            c.expected >= 1.0f ? 0.0f : RampValue(static_cast<std::int64_t>(c.expected * vk::kMixRate));
        EXPECT_FLOAT_EQ(out[0], want);
    }
}

TEST_F(AudioPlayerTest, PauseThenSeekAndPlayResumesFromTheTappedTile) {
    player->OnInit(RampClip(vk::kMixRate));
    player->Seek(0.0f);
    player->Play();
    Pull(480);
    player->Pause();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_FLOAT_EQ(Pull(1)[0], 0.0f);
    player->Seek(0.125f);
    player->Play();
    EXPECT_TRUE(voice->isPlaying());
    // 0.125 s at 48000 samples per second is sample 6000, not sample 480 where the pause came.
    EXPECT_FLOAT_EQ(Pull(1)[0], RampValue(6000));
}

TEST_F(AudioPlayerTest, InitStopsTheOldTrackAndClearRemovesIt) {
    player->OnInit(RampClip(1000));
    player->Play();
    auto next = RampClip(2000);
    player->OnInit(next);
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->clip(), next);
    player->Seek(0.01f);
    player->Play();
    player->Clear();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->clip(), nullptr);
    player->Seek(0.01f);  // no clip: ignored
    EXPECT_FLOAT_EQ(voice->time(), 0.0f);
    EXPECT_FLOAT_EQ(Pull(1)[0], 0.0f);
}

}  // namespace
