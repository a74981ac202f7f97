// Clips: WAV and MP3 decoding from bytes and files, damaged input, resources.
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "audio_test_util.hpp"
#include "platform/data/resources.hpp"

namespace {

using audiotest::MakeWav;
using audiotest::WavKind;

// A file that cannot be opened gives an empty vector and no error, so a missing data file shows up
// later as a failed decode.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
const std::string kData = VK_TEST_DATA_DIR;

TEST(ClipTest, WavFormatsDecodeToTheirSamples) {
    // Each tolerance has to exceed the rounding of its format: 8 bits move in steps of 1/127,
    // about 0.008, which fits inside 0.01.
    struct Case {
        WavKind kind;
        int channels, rate;
        float tolerance;  // quantisation step of the format
    } cases[] = {
        {WavKind::Pcm8, 1, 8000, 1.0f / 100},       {WavKind::Pcm16, 2, 44100, 1.0f / 16000},
        {WavKind::Pcm24, 1, 48000, 1e-6f},         {WavKind::Pcm32, 2, 22050, 1e-7f},
        {WavKind::Float32, 2, 48000, 0},           {WavKind::Float64, 1, 96000, 1e-7f},
        {WavKind::Extensible24, 2, 48000, 1e-6f},
    };
    for (const Case& c : cases) {
        // An enum class has no stream output, so the trace shows its number: 3 is Pcm32.
        SCOPED_TRACE(static_cast<int>(c.kind));
        const int frames = 1234;
        auto pcm = audiotest::Sine(frames, 440, c.rate, c.channels, 0.8f);
        pcm[1] = -1.0f;  // full scale both ways
        pcm[2] = 0.99f;
        auto clip = vk::AudioClip::DecodeWav(MakeWav(pcm, c.channels, c.rate, c.kind), "t");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        // samples() counts frames, while data() holds one value per channel: 1234 stereo frames
        // are 2468 values.
        EXPECT_EQ(clip->samples(), frames);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(frames) / c.rate);
        ASSERT_EQ(clip->data().size(), pcm.size());
        // The added 1e-7 leaves the Float32 row, whose tolerance is 0, room for a difference of
        // rounding size.
        for (std::size_t i = 0; i < pcm.size(); ++i) ASSERT_NEAR(clip->data()[i], pcm[i], c.tolerance + 1e-7f) << i;
    }
}

// MP3 frames at these rates carry 1152 samples, and neither 24000 nor 44100 is a multiple of that.
// The exact lengths therefore require the decoder to drop the padding around the sound.
TEST(ClipTest, Mp3DecodesToTheEncodedLength) {
    struct Case {
        const char* file;
        int channels, rate;
        std::int64_t frames;
    } cases[] = {
        {"tone_48k_mono.mp3", 1, 48000, 24000},
        {"tone_44k_stereo.mp3", 2, 44100, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto clip = vk::AudioClip::DecodeMp3(ReadAll(kData + "/" + c.file), c.file);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->samples(), c.frames);
        // And it is the tone, not noise.
        std::vector<float> left;
        for (std::int64_t i = 0; i < clip->samples(); ++i) left.push_back(clip->data()[i * c.channels]);
        // The channel count selects the expected tone: 440 Hz for the mono file, 330 Hz for the
        // left side of the stereo one.
        EXPECT_NEAR(audiotest::MeasureHz(left, c.rate), c.channels == 1 ? 440 : 330, 2);
    }
}

TEST(ClipTest, LoadFilePicksTheDecoderByContent) {
    vktest::TempDir dir;
    auto wav = MakeWav(audiotest::Sine(100, 440, 48000), 1, 48000, WavKind::Pcm16);
    // The bytes are WAV although the name says mp3, so choosing by extension would fail. The
    // temporary stream closes at the end of this statement, which puts the data on disk before
    // LoadFile opens it.
    std::ofstream(dir.str() + "/a.mp3", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    auto clip = vk::AudioClip::LoadFile(dir.path() / "a.mp3");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 100);
    EXPECT_EQ(clip->name(), "a");
    EXPECT_TRUE(vk::AudioClip::LoadFile(kData + "/tone_48k_mono.mp3"));
    // Starts after the loads that succeed, so the message checked below can come from the missing
    // file alone.
    vktest::LogCapture log;
    EXPECT_FALSE(vk::AudioClip::LoadFile(dir.path() / "missing.wav"));
    EXPECT_TRUE(log.Contains("cannot read"));
}

TEST(ClipTest, DamagedBytesGiveNullAndALogLine) {
    auto wav = MakeWav(audiotest::Sine(100, 440, 48000), 1, 48000, WavKind::Pcm16);
    auto mp3 = ReadAll(kData + "/tone_48k_mono.mp3");
    // With a fixed seed this generator yields the same sequence everywhere, so a failure on the
    // noise can be repeated.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> noise(5000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    // Both helpers take the vector by value, so wav and mp3 stay whole for the next case.
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n) {
        v.resize(n);
        return v;
    };
    auto patch = [](std::vector<std::uint8_t> v, std::size_t at, std::uint8_t value) {
        v[at] = value;
        return v;
    };
    std::vector<std::uint8_t> riffNoise(noise);
    // Puts the largest possible size field in front of the noise. The letter W is not a hex digit,
    // so the last escape ends before it.
    std::memcpy(riffNoise.data(), "RIFF\xff\xff\xff\xffWAVE", 12);
    // The offsets follow MakeWav: 12 bytes of RIFF header, 12 of LIST chunk, then an 8-byte chunk
    // head with 16 bytes of format data. In that data the tag is at 0, the channels at 2 and the
    // sample size at 14, so 12 + 12 + 8 + 14 changes 16 bits to 12. The patches replace a low
    // byte, which is enough because the high bytes are 0. A change to MakeWav's chunks moves these
    // numbers.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"riff only", cut(wav, 12)},
        {"cut in the format chunk", cut(wav, 30)},
        {"no data chunk", cut(wav, 12 + 12 + 24)},
        {"bad sample size", patch(wav, 12 + 12 + 8 + 14, 12)},
        {"no channels", patch(wav, 12 + 12 + 8 + 2, 0)},
        {"compressed format", patch(wav, 12 + 12 + 8, 2)},
        {"riff header on noise", riffNoise},
        {"noise", noise},
        {"mp3 cut inside its first frame", cut(mp3, 300)},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture per case, so a message from one cannot satisfy the next.
        vktest::LogCapture log;
        EXPECT_FALSE(vk::AudioClip::Decode(c.bytes, "bad"));
        EXPECT_TRUE(log.Contains("cannot decode bad")) << (log.Lines().empty() ? "" : log.Lines()[0]);
    }
}

TEST(ClipTest, CutOffDataKeepsWhatArrived) {
    vktest::LogCapture log;
    auto wav = MakeWav(audiotest::Sine(1000, 440, 48000), 1, 48000, WavKind::Pcm16);
    wav.resize(wav.size() - 1001);  // 500.5 frames short
    auto clip = vk::AudioClip::Decode(wav, "cut");
    ASSERT_TRUE(clip);
    // Of the 2000 data bytes 999 remain: 499 whole frames and one odd byte, which is dropped.
    EXPECT_EQ(clip->samples(), 499);
    EXPECT_TRUE(log.Contains("truncated"));

    auto mp3 = ReadAll(kData + "/tone_44k_stereo.mp3");
    mp3.resize(mp3.size() / 2);
    auto half = vk::AudioClip::Decode(mp3, "half");
    ASSERT_TRUE(half);
    // Half of the bytes need not hold exactly half of the frames, so the bounds lie loosely around
    // 22050.
    EXPECT_GT(half->samples(), 15000);
    EXPECT_LT(half->samples(), 30000);
}

TEST(ClipTest, FromPcmRefusesImpossibleLayouts) {
    vktest::LogCapture log;
    // Three samples do not divide into two channels, and zero channels or a zero rate describe no
    // sound. Each refusal logs one line, which makes the count 3.
    EXPECT_FALSE(vk::AudioClip::FromPcm({0, 0, 0}, 2, 48000));
    EXPECT_FALSE(vk::AudioClip::FromPcm({0, 0}, 0, 48000));
    EXPECT_FALSE(vk::AudioClip::FromPcm({0, 0}, 1, 0));
    EXPECT_EQ(log.Count("bad PCM layout"), 3);
}

class ClipResourceTest : public ::testing::Test {
protected:
    // The old directory is saved before the body replaces it, and the destructor puts it back,
    // because the setting outlasts the fixture and would reach later tests.
    ClipResourceTest() : before_(vk::AssetDir()) { vk::SetAssetDir(kData); }
    ~ClipResourceTest() override { vk::SetAssetDir(before_); }
    std::filesystem::path before_;
    vktest::LogCapture log;
};

TEST_F(ClipResourceTest, ResolvesAPathWithoutExtension) {
    auto clip = vk::LoadClipResource("Piano/60");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 4800);
    EXPECT_TRUE(vk::LoadClipResource("tone_48k_mono"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ClipResourceTest, MissingIsSilentAndBadPathsAreRefused) {
    EXPECT_FALSE(vk::LoadClipResource("Piano/61"));
    // A clip that does not exist is an ordinary outcome and logs nothing, unlike a path that is
    // refused for its form.
    EXPECT_TRUE(log.Lines().empty());
    // The form of the path decides, not its target: "Piano/../Piano/60" leads to the clip that
    // loads under its plain name, yet it is refused.
    for (const char* bad : {"../data/Piano/60", "Piano/../Piano/60", "/etc/passwd", "Piano\\60", ""}) {
        SCOPED_TRACE(bad);
        log.Clear();
        EXPECT_FALSE(vk::LoadClipResource(bad));
        EXPECT_TRUE(log.Contains("Refused resource path"));
    }
}

TEST_F(ClipResourceTest, ALoadOnItsOwnThreadGivesTheClipOnceDone) {
    auto found = vk::ClipLoad::Start("Piano/60");
    auto missing = vk::ClipLoad::Start("Piano/61");
    // done() has to be read before clip(). In the other order the thread could finish between the
    // two reads and make a good load look wrong.
    EXPECT_FALSE(found->done() && !found->clip());  // never done without its clip
    // Bounds the loop, so a load that is too slow fails the asserts below. The steady clock is not
    // moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!found->done() || !missing->done()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(found->done());
    ASSERT_TRUE(found->clip());
    EXPECT_EQ(found->clip()->samples(), 4800);
    // A load that finds nothing also becomes done, so a caller has to look at clip() to learn
    // whether it succeeded.
    EXPECT_TRUE(missing->done());
    EXPECT_FALSE(missing->clip());
    // Dropped while it still decodes: the object waits for its thread.
    vk::ClipLoad::Start("tone_48k_mono").reset();
}

}  // namespace
