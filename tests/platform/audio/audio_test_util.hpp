/*
 * Makes sound data with known values and runs the mixer by hand, so tests can compare its output
 * sample by sample. The makers fill float vectors that become clips directly or pass through
 * MakeWav as file bytes for the decoders. In a test on AudioTest, Voice creates a source, the test
 * plays it, and Pull fetches interleaved stereo frames. Left and MeasureHz then reduce that output
 * to one channel and a frequency.
 */
#pragma once
// Helpers shared by the audio tests: PCM makers, a WAV writer, signal
// measures, and a fixture on the hand-pulled null device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "support/test_support.hpp"

namespace audiotest {

// Frame i holds (i + 1) / 65536: every output sample names the frame it came from.
inline std::shared_ptr<vk::AudioClip> RampClip(int frames, int rate = vk::kMixRate) {
    std::vector<float> pcm(frames);
    // Counting from 1 keeps frame 0 distinct from silence. Dividing by a power of two is exact in
    // float, and the ramp stays within 1.0 up to 65536 frames.
    for (int i = 0; i < frames; ++i) pcm[i] = static_cast<float>(i + 1) / 65536.0f;
    return vk::AudioClip::FromPcm(std::move(pcm), 1, rate, "ramp");
}
// Must keep the same formula as RampClip, since tests compare the two for equality.
inline float RampValue(std::int64_t frame) { return static_cast<float>(frame + 1) / 65536.0f; }

// Every channel gets the same value, interleaved: frame 2 of a stereo sine fills indices 4 and 5.
inline std::vector<float> Sine(int frames, double hz, int rate, int channels = 1, float amp = 0.5f) {
    std::vector<float> pcm(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<std::size_t>(i) * channels + c] =
                amp * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    return pcm;
}
inline std::shared_ptr<vk::AudioClip> SineClip(double seconds, double hz, int rate = vk::kMixRate) {
    return vk::AudioClip::FromPcm(Sine(static_cast<int>(seconds * rate), hz, rate), 1, rate, "sine");
}

// The left channel of interleaved stereo.
inline std::vector<float> Left(const std::vector<float>& stereo, std::size_t from = 0) {
    std::vector<float> out;
    // The start is given in frames, so 24000 begins at index 48000.
    for (std::size_t i = from * 2; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

// Frequency from rising zero crossings, with the crossing points interpolated.
inline double MeasureHz(const std::vector<float>& s, int rate = vk::kMixRate) {
    // A crossing lies at 0 or later, so -1 can mean that none has been seen.
    double first = -1, last = -1;
    int count = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            // Samples of -0.1 and 0.3 put the crossing 0.25 of the way between them. The divisor
            // cannot be zero, as the first is below zero and the second is not.
            double x = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = x;
            last = x;
            ++count;
        }
    // Crossings enclose one period fewer than their count: three at 100, 200 and 300 give 2 / 200
    // * 48000 = 480 Hz. A single one encloses none and would divide by zero.
    if (count < 2) return 0;
    return (count - 1) / (last - first) * rate;
}

enum class WavKind { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64, Extensible24 };

// A WAV file of the samples (interleaved, in [-1, 1]).
inline std::vector<std::uint8_t> MakeWav(const std::vector<float>& pcm, int channels, int rate, WavKind kind) {
    int bits = 16;
    std::uint16_t format = 1;
    // In the WAV format tag 1 means integer PCM and 3 means IEEE float, while 0xFFFE defers to the
    // sub-format in an extended chunk.
    switch (kind) {
        case WavKind::Pcm8: bits = 8; break;
        case WavKind::Pcm16: bits = 16; break;
        case WavKind::Pcm24: bits = 24; break;
        case WavKind::Pcm32: bits = 32; break;
        case WavKind::Float32: bits = 32, format = 3; break;
        case WavKind::Float64: bits = 64, format = 3; break;
        case WavKind::Extensible24: bits = 24, format = 0xFFFE; break;
    }
    std::vector<std::uint8_t> b;
    // Writes the low n bytes, lowest first, whatever the host's byte order: 0x1234 in two bytes
    // becomes 34 12.
    auto put = [&](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
    };
    std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * (bits / 8));
    std::uint32_t fmtBytes = format == 0xFFFE ? 40 : 16;
    tag("RIFF");
    put(4 + 8 + fmtBytes + 8 + 8 + dataBytes, 4);
    tag("WAVE");
    tag("LIST");  // a chunk the reader must skip
    put(4, 4);
    tag("INFO");
    tag("fmt ");
    put(fmtBytes, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    if (format == 0xFFFE) {
        // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask and 16 for
        // the sub-format. With this 2-byte length and the 16 basic bytes it makes the 40 above.
        put(22, 2);
        put(bits, 2);
        put(0, 4);
        put(1, 2);  // PCM sub-format GUID
        const std::uint8_t guid[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        for (std::uint8_t g : guid) b.push_back(g);
    }
    tag("data");
    put(dataBytes, 4);
    for (float f : pcm) {
        // Keeps a sample beyond full scale from wrapping in the integer casts. The Float32 and
        // Float64 branches write f itself, unclamped.
        double x = std::clamp(static_cast<double>(f), -1.0, 1.0);
        switch (bits) {
            // 8-bit WAV is unsigned with silence at 128, so -1, 0 and 1 become 1, 128 and 255.
            case 8: put(static_cast<std::uint8_t>(std::lround(x * 127) + 128), 1); break;
            case 16: put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(x * 32767))), 2); break;
            // Keeps the low three bytes of the two's complement value: -1.0 gives -8388607, stored
            // as 01 00 80.
            case 24: put(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(x * 8388607))), 3); break;
            case 32:
                if (format == 3) {
                    std::uint32_t u;
                    float v = f;
                    std::memcpy(&u, &v, 4);
                    put(u, 4);
                } else {
                    // The scale has to be a double; as a float it would round up to 2147483648,
                    // which no int32 holds.
                    put(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(x * 2147483647.0))), 4);
                }
                break;
            case 64: {
                std::uint64_t u;
                double v = f;
                std::memcpy(&u, &v, 8);
                put(u, 8);
                break;
            }
        }
    }
    return b;
}

// Each test on a fresh null device that only the test pulls.
class AudioTest : public vktest::EngineTest {
protected:
    AudioTest() {
        vk::AudioSystem::Stop();
        vk::AudioSystem::StartNull();
    }
    // Runs before the EngineTest base is destroyed, so the audio system stops first.
    ~AudioTest() override { vk::AudioSystem::Stop(); }

    // The fill of 123 lies far outside the sample range, so frames that the mixer did not write
    // stand out. A chunk of 256 splits 1000 frames into 256, 256, 256 and 232; zero or less means
    // one call for everything, which also keeps the loop advancing.
    std::vector<float> Pull(int frames, int chunk = 0) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2, 123.0f);
        if (chunk <= 0) chunk = frames;
        for (int done = 0; done < frames; done += chunk)
            EXPECT_TRUE(vk::AudioSystem::Mix(out.data() + done * 2, std::min(chunk, frames - done)));
        return out;
    }

    // The returned pointer does not own the source, which lives on its game object; once that
    // object is destroyed the pointer must not be used.
    vk::AudioSource* Voice(std::shared_ptr<vk::AudioClip> clip) {
        auto* go = vk::CreateObject("voice");
        auto* s = go->AddComponent<vk::AudioSource>();
        s->SetClip(std::move(clip));
        return s;
    }
};

}  // namespace audiotest
