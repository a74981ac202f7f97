// The audio system: device choice, the null device, the command queue.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "audio_test_util.hpp"
#include "platform/audio/spsc_queue.hpp"
#include "platform/engine/options.hpp"

namespace {

// The audio system, the options and the environment are shared by the whole process. Each test
// therefore begins with the system stopped, and the destructor undoes a paused output, headless
// mode and a changed driver so that the next test is not affected.
class AudioSystemTest : public vktest::EngineTest {
protected:
    AudioSystemTest() { vk::AudioSystem::Stop(); }
    ~AudioSystemTest() override {
        vk::AudioSystem::SetOutputPaused(false);
        vk::AudioSystem::Stop();
        vk::AppOptions::Get().headless = false;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(AudioSystemTest, HeadlessUsesTheNullDeviceOnTheFrameClock) {
    vk::AppOptions::Get().headless = true;
    // False does not mean that audio failed to start: it reports that no real device was opened,
    // while the system runs on the null device.
    EXPECT_FALSE(vk::AudioSystem::Start());
    EXPECT_TRUE(vk::AudioSystem::running());
    EXPECT_TRUE(vk::AudioSystem::device().nullDevice);
    EXPECT_TRUE(log.Contains("using the null device"));
    auto* v = vk::CreateObject("v")->AddComponent<vk::AudioSource>();
    v->SetClip(audiotest::RampClip(48000));
    v->Play();
    // Thirty frames of 1/60 s advance the voice 0.5 s, or 24000 samples, with one sample of
    // tolerance. The 0.6 s frame below then passes the end of the one-second clip.
    for (int i = 0; i < 30; ++i) Frame(1.0 / 60);
    EXPECT_NEAR(v->time(), 0.5f, 1.0f / 48000);
    Frame(0.6);
    EXPECT_FALSE(v->isPlaying());
}

TEST_F(AudioSystemTest, OpensTheDeviceTheDriverOffers) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(vk::AudioSystem::Start());
    const auto& d = vk::AudioSystem::device();
    EXPECT_FALSE(d.nullDevice);
    EXPECT_EQ(d.sampleRate, 48000);
    EXPECT_GT(d.bufferFrames, 0);
    // Latency is the length of one buffer: 480 frames would give 0.01 s.
    EXPECT_DOUBLE_EQ(d.latency, d.bufferFrames / 48000.0);
    float buf[4];
    EXPECT_FALSE(vk::AudioSystem::Mix(buf, 2));  // the device pulls, not us
    vk::AudioSystem::Stop();
    EXPECT_FALSE(vk::AudioSystem::running());
}

TEST_F(AudioSystemTest, NoDeviceFallsBackWithAWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(vk::AudioSystem::Start());
    EXPECT_TRUE(vk::AudioSystem::running());
    EXPECT_TRUE(vk::AudioSystem::device().nullDevice);
    auto lines = log.Lines();
    EXPECT_TRUE(log.Contains("WARN audio:")) << (lines.empty() ? "" : lines[0]);
}

TEST_F(AudioSystemTest, StoppedSystemMixesNothingAndVoicesStayUsable) {
    float buf[4];
    EXPECT_FALSE(vk::AudioSystem::Mix(buf, 2));
    auto* v = vk::CreateObject("v")->AddComponent<vk::AudioSource>();
    v->SetClip(audiotest::RampClip(100));
    v->SetTime(0.001f);
    v->Play();
    // No mixer is running to confirm the start, so the answer has to come from the voice's own
    // record of the calls.
    EXPECT_TRUE(v->isPlaying());
    v->Stop();
    EXPECT_FALSE(v->isPlaying());
}

TEST_F(AudioSystemTest, StoppingTheSystemStopsItsVoices) {
    vk::AudioSystem::StartNull();
    auto* v = vk::CreateObject("v")->AddComponent<vk::AudioSource>();
    v->SetClip(audiotest::RampClip(48000));
    v->Play();
    float buf[20];
    // Mixing ten frames moves the voice off zero, so the final time check shows a real rewind.
    vk::AudioSystem::Mix(buf, 10);
    EXPECT_TRUE(v->isPlaying());
    vk::AudioSystem::Stop();
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(v->time(), 0.0f);
}

TEST_F(AudioSystemTest, APausedOutputIsSilentAndEveryVoiceKeepsItsPlaceAcrossARestart) {
    vk::AudioSystem::StartNull();
    auto* v = vk::CreateObject("v")->AddComponent<vk::AudioSource>();
    v->SetClip(audiotest::RampClip(48000));
    v->SetLoop(true);
    v->Play();
    // The loud filler makes sure that silence is written: a Mix that left the buffer untouched
    // would show a peak of 123.
    std::vector<float> buf(2 * 480, 123.0f);
    auto loud = [&] {
        float peak = 0;
        for (float f : buf) peak = std::max(peak, std::fabs(f));
        return peak;
    };
    vk::AudioSystem::Mix(buf.data(), 480);
    ASSERT_GT(loud(), 0.0f);
    float at = v->time();

    vk::AudioSystem::SetOutputPaused(true);
    vk::AudioSystem::Mix(buf.data(), 480);
    EXPECT_EQ(loud(), 0.0f);
    // Exact equality is meant: a held output must not consume even one sample.
    EXPECT_EQ(v->time(), at);
    EXPECT_TRUE(v->isPlaying()) << "paused with the output, not by itself";

    vk::AudioSystem::Stop();
    vk::AudioSystem::StartNull();
    EXPECT_TRUE(vk::AudioSystem::outputPaused());
    // Stopping the system ended the voice, so it has to be played again. The pause flag outlives
    // the restart, and the new play stays at zero until the output is released.
    v->Play();
    vk::AudioSystem::Mix(buf.data(), 480);
    EXPECT_EQ(loud(), 0.0f) << "a restarted device is still held";
    EXPECT_EQ(v->time(), 0.0f);

    vk::AudioSystem::SetOutputPaused(false);
    vk::AudioSystem::Mix(buf.data(), 480);
    EXPECT_GT(loud(), 0.0f);
    // Only the 480 frames mixed after the release count, which is 0.01 s.
    EXPECT_NEAR(v->time(), 0.01f, 1.0f / 48000);
}

TEST(SpscQueueTest, DeliversEveryItemInOrderAcrossThreads) {
    // With 64 slots for 200000 items the indices wrap about 3000 times, and both the full and the
    // empty case can come up while the threads race.
    vk::SpscQueue<std::uint64_t> q(64);
    constexpr std::uint64_t kCount = 200000;
    std::thread consumer([&] {
        std::uint64_t expected = 0, v;
        while (expected < kCount) {
            if (q.TryPop(v)) {
                ASSERT_EQ(v, expected++);
            }
        }
    });
    // The counter moves only after a successful push, so an item refused by a full queue is tried
    // again and none is skipped.
    for (std::uint64_t i = 0; i < kCount;)
        if (q.TryPush(i)) ++i;
    consumer.join();
    std::uint64_t v;
    EXPECT_FALSE(q.TryPop(v));
}

// All four requested slots are usable, with none held back to tell full from empty. One pop makes
// room for exactly one more push.
TEST(SpscQueueTest, RefusesWhenFull) {
    vk::SpscQueue<int> q(4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.TryPush(i));
    EXPECT_FALSE(q.TryPush(9));
    int v;
    EXPECT_TRUE(q.TryPop(v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(q.TryPush(9));
}

}  // namespace
