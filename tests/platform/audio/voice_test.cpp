// Voices on the hand-pulled null device: timing to the sample.
#include <atomic>
#include <thread>

#include "audio_test_util.hpp"

namespace {

using audiotest::AudioTest;
using audiotest::RampClip;
using audiotest::RampValue;

// Index of the first output frame that is not silent, or -1.
int FirstSound(const std::vector<float>& stereo) {
    // Looks at the left channel only and compares with exact zero, so a clip used to find a start
    // needs a first sample that is not zero.
    for (std::size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0.0f) return static_cast<int>(i);
    return -1;
}

using VoiceTest = AudioTest;

// Delays become whole frames at 48000 per second: 0.0053 s is 254.4 frames and starts on 254. Each
// start falls inside a pulled block, as 12000 does with blocks of 256, so a voice that could begin
// only on a block edge would fail.
TEST_F(VoiceTest, DelayedPlayStartsOnItsSample) {
    struct Case {
        float seconds;
        int expectedFrame;
        int chunk;  // how the device pulls: blocks of odd sizes cross the start
    } cases[] = {
        {0.01f, 480, 100}, {0.25f, 12000, 256}, {1.0f / 48000, 1, 7}, {0.0053f, 254, 1000}, {0.5f, 24000, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto* v = Voice(RampClip(30000));
        v->PlayDelayed(c.seconds);
        EXPECT_TRUE(v->isPlaying());  // waiting counts as playing
        auto out = Pull(c.expectedFrame + 50, c.chunk);
        EXPECT_EQ(FirstSound(out), c.expectedFrame);
        EXPECT_FLOAT_EQ(out[2 * c.expectedFrame], RampValue(0));
        EXPECT_FLOAT_EQ(out[2 * c.expectedFrame + 1], RampValue(0));  // mono reaches both sides
        v->Stop();
        vk::DestroyImmediate(v->gameObject());
    }
}

TEST_F(VoiceTest, PitchScalesThePeriod) {
    struct Case {
        int clipRate;
        double hz;
        float pitch;
        double expectedHz;
    } cases[] = {
        {48000, 480, 1.0f, 480}, {48000, 480, 2.0f, 960}, {48000, 480, 0.5f, 240},
        {24000, 480, 1.0f, 480},  // a clip at another rate keeps its pitch
        {44100, 441, 2.0f, 882},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        auto* v = Voice(audiotest::SineClip(2.0, c.hz, c.clipRate));
        v->SetPitch(c.pitch);
        v->Play();
        auto out = Pull(9600);
        EXPECT_NEAR(audiotest::MeasureHz(audiotest::Left(out)), c.expectedHz, c.expectedHz * 0.002);
        // The voice's time counts clip seconds consumed.
        EXPECT_NEAR(v->time(), 0.2 * c.pitch, 1e-4);
        vk::DestroyImmediate(v->gameObject());
    }
}

// Times map to samples at the clip's rate, so 0.25 s is sample 12000. Output is interleaved, which
// makes out[18] the left side of frame 9 and so sample 12009.
TEST_F(VoiceTest, SeekThenPlayStartsAtThatSample) {
    auto* v = Voice(RampClip(48000));
    v->SetTime(0.25f);
    EXPECT_FLOAT_EQ(v->time(), 0.25f);
    EXPECT_FALSE(v->isPlaying());
    v->Play();
    auto out = Pull(10);
    EXPECT_FLOAT_EQ(out[0], RampValue(12000));
    EXPECT_FLOAT_EQ(out[18], RampValue(12009));

    // Seek, Stop, Play still starts at the seek (the backing track's pattern).
    v->SetTime(0.5f);
    v->Stop();
    v->Play();
    out = Pull(1);
    EXPECT_FLOAT_EQ(out[0], RampValue(24000));

    // A later Play without a seek starts from the top again.
    v->Play();
    out = Pull(1);
    EXPECT_FLOAT_EQ(out[0], RampValue(0));

    // A seek while playing moves the running voice.
    v->SetTime(0.75f);
    EXPECT_FLOAT_EQ(v->time(), 0.75f);
    out = Pull(1);
    EXPECT_FLOAT_EQ(out[0], RampValue(36000));
}

TEST_F(VoiceTest, SeekToTheEndPlaysNothingAndBeyondIsClamped) {
    auto* v = Voice(RampClip(4800));
    v->SetTime(5.0f);
    // The clip is 4800 frames long, so a seek to 5 s stops at its end, 0.1 s. Playing from there
    // finishes within the first pull without a sound.
    EXPECT_FLOAT_EQ(v->time(), 0.1f);
    v->Play();
    auto out = Pull(100);
    EXPECT_EQ(FirstSound(out), -1);
    EXPECT_FALSE(v->isPlaying());
}

// The odd block sizes put the pause and the resume at uneven places in the mixer's blocks. The
// second stretch must begin with sample 1000, so nothing is repeated or dropped around the gap.
TEST_F(VoiceTest, PauseAndResumeLoseNoSamples) {
    auto* v = Voice(RampClip(20000));
    v->Play();
    auto a = Pull(1000, 333);
    v->Pause();
    EXPECT_FALSE(v->isPlaying());
    float pausedAt = v->time();
    auto gap = Pull(700);
    EXPECT_EQ(FirstSound(gap), -1);
    EXPECT_FLOAT_EQ(v->time(), pausedAt);
    EXPECT_FLOAT_EQ(pausedAt, 1000.0f / 48000);
    v->UnPause();
    EXPECT_TRUE(v->isPlaying());
    auto b = Pull(1000, 77);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_FLOAT_EQ(a[2 * i], RampValue(i));
        ASSERT_FLOAT_EQ(b[2 * i], RampValue(1000 + i));
    }
}

TEST_F(VoiceTest, PauseDuringADelayKeepsTheRestOfTheDelay) {
    auto* v = Voice(RampClip(20000));
    v->PlayDelayed(0.01f);  // 480 frames
    Pull(200);
    v->Pause();
    EXPECT_FALSE(v->isPlaying());
    // These frames pass while the voice is paused and must not use up the delay: 480 - 200 leaves
    // 280 after UnPause.
    Pull(1000);
    v->UnPause();
    auto out = Pull(400);
    EXPECT_EQ(FirstSound(out), 280);
}

TEST_F(VoiceTest, LoopWraps) {
    auto* v = Voice(RampClip(1000));
    v->SetLoop(true);
    v->Play();
    // Blocks of 256 make the wrap at frame 1000 fall inside a block. After 2500 frames the voice
    // is 500 samples into its third pass, which is what its time reports.
    auto out = Pull(2500, 256);
    for (int i = 0; i < 2500; ++i) ASSERT_FLOAT_EQ(out[2 * i], RampValue(i % 1000)) << i;
    EXPECT_TRUE(v->isPlaying());
    EXPECT_NEAR(v->time(), 500.0 / 48000, 1e-7);
}

TEST_F(VoiceTest, LoopWrapsWithPitch) {
    auto* v = Voice(RampClip(1000));
    v->SetLoop(true);
    v->SetPitch(3.0f);
    v->Play();
    auto out = Pull(1000);
    // The overshoot has to survive the wrap: frame 333 reads sample 999, and frame 334 reads 1002
    // - 1000 = 2. Restarting from 0 would shift the rest of the loop.
    for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], RampValue((3 * i) % 1000)) << i;
}

// The second pull holds the last 400 samples of the clip, so index 399 is sample 999 and index 400
// is already silent. Finishing also rewinds the time to zero.
TEST_F(VoiceTest, FinishedVoiceIsNotPlaying) {
    auto* v = Voice(RampClip(1000));
    v->Play();
    auto out = Pull(600);
    EXPECT_TRUE(v->isPlaying());
    out = Pull(600);
    EXPECT_FALSE(v->isPlaying());
    EXPECT_FLOAT_EQ(v->time(), 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 399], RampValue(999));
    EXPECT_EQ(out[2 * 400], 0.0f);
    // And plays again from the top.
    v->Play();
    EXPECT_TRUE(v->isPlaying());
    EXPECT_FLOAT_EQ(Pull(1)[0], RampValue(0));
}

// Nothing is pulled in this test, so each state has to follow from the call itself. Game code may
// ask isPlaying in the same frame in which it gave the command.
TEST_F(VoiceTest, CommandsShowBeforeTheMixerRuns) {
    auto* v = Voice(RampClip(48000));
    v->Play();
    EXPECT_TRUE(v->isPlaying());
    v->Stop();
    EXPECT_FALSE(v->isPlaying());
    v->PlayDelayed(0.5f);
    EXPECT_TRUE(v->isPlaying());
    v->Pause();
    EXPECT_FALSE(v->isPlaying());
    v->UnPause();
    EXPECT_TRUE(v->isPlaying());
    v->SetClip(RampClip(10));  // a new clip stops and rewinds
    EXPECT_FALSE(v->isPlaying());
    EXPECT_FLOAT_EQ(v->time(), 0.0f);
}

TEST_F(VoiceTest, VolumeScalesAndVoicesSum) {
    auto* a = Voice(RampClip(100));
    auto* b = Voice(RampClip(100));
    a->SetVolume(0.5f);
    b->SetVolume(2.0f);  // clamped to full
    EXPECT_FLOAT_EQ(b->volume(), 1.0f);
    a->Play();
    b->Play();
    auto out = Pull(10);
    // The first voice adds half of the sample and the second, held to full volume, adds all of it,
    // hence 1.5.
    EXPECT_FLOAT_EQ(out[2 * 5], RampValue(5) * 1.5f);
}

// Negative and NaN pitches become 0, which holds the voice on its first sample while it goes on
// playing. A pitch of 100 becomes 8, so frame 299 reads 2392 % 1000 = 392; without the loop the
// clip would have ended by then.
TEST_F(VoiceTest, OutOfRangePitchIsClamped) {
    struct Case {
        float pitch, expected;
    } cases[] = {{-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {100.0f, 8.0f}};
    for (const Case& c : cases) {
        auto* v = Voice(RampClip(1000));
        v->SetLoop(true);
        v->SetPitch(c.pitch);
        EXPECT_FLOAT_EQ(v->pitch(), c.expected);
        v->Play();
        auto out = Pull(300);
        EXPECT_FLOAT_EQ(out[2 * 299], RampValue(static_cast<std::int64_t>(299 * c.expected) % 1000));
        vk::DestroyImmediate(v->gameObject());
    }
}

// A null clip is a valid state: both ways of starting must leave the voice stopped, not waiting
// for a delay to pass.
TEST_F(VoiceTest, PlayWithoutClipDoesNothing) {
    auto* v = Voice(nullptr);
    v->Play();
    v->PlayDelayed(0.1f);
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(v->time(), 0.0f);
    EXPECT_EQ(FirstSound(Pull(100)), -1);
}

TEST_F(VoiceTest, DisablingTheObjectStopsTheVoice) {
    auto* v = Voice(RampClip(48000));
    v->Play();
    Pull(10);
    v->gameObject()->SetActive(false);
    EXPECT_FALSE(v->isPlaying());
    // Checks the mixer's side as well: the flag alone could say stopped while samples still came
    // out.
    EXPECT_EQ(FirstSound(Pull(100)), -1);
}

TEST_F(VoiceTest, DestroyedVoiceFreesItsSlotCleanly) {
    // The next owner of the slot must not read the old voice's state.
    auto* a = Voice(RampClip(48000));
    a->Play();
    Pull(10);
    vk::DestroyImmediate(a->gameObject());
    Frame();
    auto* b = Voice(RampClip(48000));
    EXPECT_FALSE(b->isPlaying());
    // The new voice was never played, so any sound here would be left over from the destroyed one.
    EXPECT_EQ(FirstSound(Pull(100)), -1);
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(VoiceTest, ClipsOutliveTheMainThreadWhileTheMixerReadsThem) {
    // A device thread mixes while the main thread swaps and drops clips, as
    // on a real device; under ASan a read of freed samples fails here.
    std::atomic<bool> stop{false};
    std::thread device([&] {
        std::vector<float> buf(256 * 2);
        while (!stop.load()) vk::AudioSystem::Mix(buf.data(), 256);
    });
    auto* v = Voice(RampClip(4800));
    for (int i = 0; i < 3000; ++i) {
        v->SetClip(RampClip(4800));
        // Switching the loop flag on every pass varies whether the old clip could run on while it
        // is being replaced. Every hundredth pass also destroys the whole voice under the running
        // mixer.
        v->SetLoop(i % 2 == 0);
        v->Play();
        if (i % 100 == 99) {
            vk::DestroyImmediate(v->gameObject());
            Frame();
            v = Voice(RampClip(4800));
            v->Play();
        }
    }
    // Has to come before the join, since the device thread leaves its loop only when it sees this
    // flag.
    stop = true;
    device.join();
}

TEST_F(VoiceTest, ClipStaysAliveWhenTheCommandReplacingItIsLost) {
    auto first = RampClip(48000);
    // Watches the clip without keeping it alive. The test's own reference is moved into the voice
    // below, so what still holds the clip later is the audio code.
    std::weak_ptr<vk::AudioClip> weak = first;
    auto* v = Voice(std::move(first));
    v->Play();
    Pull(1);
    // Nobody pulls meanwhile, so the queue fills and the clip change is lost.
    for (int i = 0; i < 9000; ++i) v->SetVolume(i % 2 ? 0.5f : 1.0f);
    EXPECT_TRUE(log.Contains("queue full"));
    // The queue is still full here, so the mixer never hears of the second clip and goes on
    // reading the first. The pull after it drains the queue.
    v->SetClip(RampClip(48000));
    Pull(1);
    v->SetVolume(1.0f);  // applied by the next pull, so later sends collect
    Pull(1);
    v->SetVolume(1.0f);
    EXPECT_FALSE(weak.expired()) << "the mixer still reads the first clip";
    Pull(256);  // under ASan a read of freed samples fails here
}

TEST_F(VoiceTest, PlayOnAwakeStartsAtTheFirstFrame) {
    auto* go = vk::CreateObject("auto");
    auto* v = go->AddComponent<vk::AudioSource>();
    // Set after the component was added but before the first Frame, which is where the automatic
    // start happens.
    v->playOnAwake = true;
    v->SetClip(RampClip(48000));
    EXPECT_FALSE(v->isPlaying());
    Frame();
    EXPECT_TRUE(v->isPlaying());
}

TEST_F(VoiceTest, VoiceSurvivesASystemRestart) {
    auto* v = Voice(RampClip(48000));
    // The volume is set only before the restart, so hearing half of sample 24000 at the end shows
    // that the voice's settings reach the new mixer too.
    v->SetVolume(0.5f);
    v->Play();
    Pull(10);
    vk::AudioSystem::Stop();
    vk::AudioSystem::StartNull();
    v->SetTime(0.5f);
    v->Play();
    auto out = Pull(1);
    EXPECT_FLOAT_EQ(out[0], RampValue(24000) * 0.5f);
}

TEST_F(VoiceTest, RunningOutOfVoicesIsLogged) {
    // Voices that never played hold no mixer voice.
    for (int i = 0; i < vk::kMaxVoices + 10; ++i) {
        auto* idle = Voice(RampClip(10));
        idle->SetVolume(0.5f);
        idle->Stop();
        idle->gameObject()->SetActive(false);
    }
    std::vector<vk::AudioSource*> all;
    // Exactly fills the limit without a warning, so the one extra voice must be what triggers it.
    for (int i = 0; i < vk::kMaxVoices; ++i) {
        all.push_back(Voice(RampClip(10)));
        all.back()->Play();
    }
    EXPECT_FALSE(log.Contains("voices are in use"));
    auto* extra = Voice(RampClip(10));
    extra->Play();
    EXPECT_TRUE(log.Contains("voices are in use"));
    // Destroying one voice and running a frame makes its mixer voice available again. The
    // following pull takes one of ten samples, so the new voice is still playing when it is
    // checked.
    vk::DestroyImmediate(all[0]->gameObject());
    Frame();
    auto* again = Voice(RampClip(10));
    again->Play();
    Pull(1);
    EXPECT_TRUE(again->isPlaying());
}

}  // namespace
