#pragma once
// Audio clips: decoded PCM held in memory.
//
// Samples are interleaved 32-bit floats in [-1, 1]. A clip never changes
// after it is made, so the mixer reads it from the audio thread without locks.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vk {

class AudioClip {
public:
    // A clip from interleaved float samples; null (logged) when the layout is
    // impossible (no channels, a rate of 0, a sample count not a multiple of
    // the channel count).
    static std::shared_ptr<AudioClip> FromPcm(std::vector<float> interleaved, int channels, int frequency,
                                              std::string name = {});

    // Decoders. Each returns null and logs an error line when the bytes do not
    // decode; none of them throws.
    static std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, std::string name = {});
    static std::shared_ptr<AudioClip> DecodeMp3(std::span<const std::uint8_t> bytes, std::string name = {});
    // WAV when the bytes start as a RIFF/WAVE file, else MP3.
    static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string name = {});
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }  // frames per second
    std::int64_t samples() const { return frames_; }  // frames (samples per channel)
    float length() const { return static_cast<float>(static_cast<double>(frames_) / frequency_); }  // seconds
    const std::vector<float>& data() const { return data_; }

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 0;
    int frequency_ = 0;
    std::int64_t frames_ = 0;
    std::vector<float> data_;
};

// A built-in clip by resource path under the asset folder ("Piano/60" finds
// Piano/60.wav or Piano/60.mp3). A path of the wrong form is refused with an
// error line; a missing resource gives null without a line; a file that does
// not decode gives null with an error line.
std::shared_ptr<AudioClip> LoadClipResource(std::string_view path);

// LoadClipResource on a thread of its own, so whoever starts it does not wait
// for a long decode (the menu music at start-up). Poll done() from the main
// thread; the object waits for its thread when it goes.
class ClipLoad {
public:
    static std::shared_ptr<ClipLoad> Start(std::string_view path);
    ~ClipLoad();
    ClipLoad(const ClipLoad&) = delete;
    ClipLoad& operator=(const ClipLoad&) = delete;
    bool done() const { return done_.load(std::memory_order_acquire); }
    // Once done: the clip, or null when it did not load.
    std::shared_ptr<AudioClip> clip() const { return done() ? clip_ : nullptr; }

private:
    ClipLoad() = default;
    std::atomic<bool> done_{false};
    std::shared_ptr<AudioClip> clip_;
    std::thread worker_;
};

}  // namespace vk
