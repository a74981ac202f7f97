#pragma once
// The process-wide audio output: the SDL device (or the null device) and the
// mixer behind it. Start and Stop belong to the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/mixer_core.hpp"

namespace vk {

class Engine;

struct AudioDeviceInfo {
    bool nullDevice = true;
    int sampleRate = kMixRate;
    int bufferFrames = 0;  // frames per device callback
    double latency = 0;    // seconds of output buffering the device reports
    std::string driver;
};

class AudioSystem {
public:
    // Opens the audio device at 48 kHz float stereo, asking for 256-frame
    // buffers. With --headless, or when no device opens (a warning line), the
    // null device takes its place and follows the current engine's unscaled
    // frame time. True when a real device is open. Does nothing if running.
    static bool Start();
    // The null device. With followFrames each frame of the current engine
    // mixes that frame's unscaled time; without, only Mix moves it.
    static void StartNull(bool followFrames = false);
    // Closes the device. Voices and groups stay usable (silent) and take new
    // mixer slots if the system starts again.
    static void Stop();
    static bool running();
    static const AudioDeviceInfo& device();
    // Null device only: mixes the next frames (interleaved stereo) into out.
    // False, with nothing written, when a real device or nothing runs.
    static bool Mix(float* out, int frames);
    // While paused the output is silent and every voice keeps its place, as
    // when a full-screen ad takes the device. It holds across a restart.
    static void SetOutputPaused(bool paused);
    static bool outputPaused();
};

namespace audio_detail {

// The main-thread side of the running mixer, for voices and groups.
class Backend {
public:
    explicit Backend(std::uint32_t generation) : generation_(generation) {}
    std::uint32_t generation() const { return generation_; }
    MixerCore& core() { return core_; }

    // Queues a command; returns its sequence number.
    std::uint64_t Send(MixCommand cmd);
    bool Applied(std::uint64_t seq) const { return core_.appliedSeq() >= seq; }
    // Keeps what the mixer may still read until the command seq has applied.
    void Retire(std::uint64_t seq, std::shared_ptr<const void> keep);
    int AcquireVoice();  // -1 when none is free (logged)
    void ReleaseVoice(int slot);
    int AcquireGroup();
    void ReleaseGroup(int slot);

private:
    void Collect();
    std::uint32_t generation_;
    MixerCore core_;
    std::uint64_t nextSeq_ = 0;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const void>>> retired_;
    // A command lost to a full queue may be the one that ends the mixer's use
    // of what is retired right after it: such things stay while this lives.
    std::vector<std::shared_ptr<const void>> kept_;
    std::uint64_t lostSeq_ = 0;        // the last command dropped
    std::uint64_t lastRetireSeq_ = 0;
    std::vector<int> freeVoices_, freeGroups_;
    int voicesUsed_ = 0, groupsUsed_ = 0;
    bool warnedFull_ = false;
};

// The running backend, or null.
Backend* CurrentBackend();

}  // namespace audio_detail
}  // namespace vk
