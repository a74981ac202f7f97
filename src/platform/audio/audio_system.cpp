/*
 * Owns the process's one mixer backend and moves it forward, from the SDL audio callback or, on
 * the null device, from engine frames or direct Mix calls. Changes reach the mixer as numbered
 * commands, and what a command makes obsolete is held until the mixer reports that number as
 * applied. Stop ends whatever drives the mixer before it destroys the backend. The pause flag and
 * the generation counter live outside the backend, so they carry over to the next start.
 */
#include "platform/audio/audio_system.hpp"

#include <SDL.h>

#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/options.hpp"

namespace vk {
namespace audio_detail {

std::uint64_t Backend::Send(MixCommand cmd) {
    cmd.seq = ++nextSeq_;
    if (!core_.Push(cmd)) {
        if (!warnedFull_) Log::Error("audio: mixer command queue full; commands are being dropped");
        warnedFull_ = true;
        lostSeq_ = cmd.seq;
    } else {
        warnedFull_ = false;
    }
    Collect();
    return cmd.seq;
}

// A dropped command can look applied once a later one is, so after a drop the object goes to kept_
// instead. A drop counts if it came after the previous Retire. The equality test covers two
// objects retired under one number: if command 7 was dropped, the first Retire(7) sets
// lastRetireSeq_ to 7, and only 7 == 7 still catches the second.
void Backend::Retire(std::uint64_t seq, std::shared_ptr<const void> keep) {
    bool lost = lostSeq_ != 0 && (lostSeq_ > lastRetireSeq_ || lostSeq_ == seq);
    lastRetireSeq_ = seq;
    if (!keep) return;
    if (lost)
        kept_.push_back(std::move(keep));
    else
        retired_.emplace_back(seq, std::move(keep));
}

// Runs on the sending thread, so the mixer is not the one that lets go of these references. What
// is retired after the last Send waits for the next.
void Backend::Collect() {
    if (retired_.empty()) return;
    std::uint64_t applied = core_.appliedSeq();
    std::erase_if(retired_, [applied](const auto& r) { return r.first <= applied; });
}

int Backend::AcquireVoice() {
    if (!freeVoices_.empty()) {
        int slot = freeVoices_.back();
        freeVoices_.pop_back();
        return slot;
    }
    if (voicesUsed_ < kMaxVoices) return voicesUsed_++;
    Log::Error("audio: all " + std::to_string(kMaxVoices) + " voices are in use");
    return -1;
}

void Backend::ReleaseVoice(int slot) { freeVoices_.push_back(slot); }

int Backend::AcquireGroup() {
    if (!freeGroups_.empty()) {
        int slot = freeGroups_.back();
        freeGroups_.pop_back();
        return slot;
    }
    if (groupsUsed_ < kMaxGroups) return groupsUsed_++;
    Log::Error("audio: all " + std::to_string(kMaxGroups) + " mixer groups are in use");
    return -1;
}

void Backend::ReleaseGroup(int slot) { freeGroups_.push_back(slot); }

}  // namespace audio_detail

namespace {

struct SystemState {
    std::unique_ptr<audio_detail::Backend> backend;
    std::uint32_t generation = 0;
    SDL_AudioDeviceID device = 0;
    AudioDeviceInfo info;
    Engine* engine = nullptr;  // the engine whose frames pull the null device
    int systemId = 0;
    double carry = 0;
    bool outputPaused = false;
};

SystemState& state() {
    static SystemState s;
    return s;
}

// Runs on SDL's audio thread. len is in bytes and a stereo float frame takes 8, so 2048 bytes are
// 256 frames.
void DeviceCallback(void* user, Uint8* stream, int len) {
    static_cast<MixerCore*>(user)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

void SendOutputPause() {
    SystemState& s = state();
    if (!s.backend) return;
    MixCommand c;
    c.type = MixCommand::Type::OutputPause;
    c.flag = s.outputPaused;
    s.backend->Send(c);
}

void PullFrame() {
    SystemState& s = state();
    if (!s.backend || !s.info.nullDevice) return;
    // The fraction carries over so that no time is lost: at 1/144 s a frame is worth 333.33 output
    // frames, so two pulls mix 333 and about every third 334.
    s.carry += static_cast<double>(Engine::Get().unscaledDeltaTime()) * kMixRate;
    auto frames = static_cast<long>(std::floor(s.carry));
    s.carry -= static_cast<double>(frames);
    static float sink[kMixBlock * 2];  // nobody listens to the null device
    while (frames > 0) {
        int n = static_cast<int>(std::min<long>(frames, kMixBlock));
        s.backend->core().Mix(sink, n);
        frames -= n;
    }
}

}  // namespace

namespace audio_detail {
Backend* CurrentBackend() { return state().backend.get(); }
}  // namespace audio_detail

void AudioSystem::StartNull(bool followFrames) {
    SystemState& s = state();
    if (s.backend) return;
    s.backend = std::make_unique<audio_detail::Backend>(++s.generation);
    s.info = AudioDeviceInfo{};
    s.info.driver = "null";
    s.carry = 0;
    if (s.outputPaused) SendOutputPause();
    if (followFrames && Engine::Current()) {
        s.engine = Engine::Current();
        s.systemId = s.engine->AddSystem(Phase::EndFrame, PullFrame);
    }
}

bool AudioSystem::Start() {
    SystemState& s = state();
    if (s.backend) return !s.info.nullDevice;
    if (AppOptions::Get().headless) {
        Log::Info("audio: headless run, using the null device");
        StartNull(true);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warn(std::string("audio: no audio device (") + SDL_GetError() + "), using the null device");
        StartNull(true);
        return false;
    }
    // Built before the device opens because the callback needs the mixer's address; moving the
    // unique_ptr later leaves that address as it is.
    auto backend = std::make_unique<audio_detail::Backend>(s.generation + 1);
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kMixBlock;
    want.callback = DeviceCallback;
    want.userdata = &backend->core();
    SDL_AudioSpec have{};
    // Only the buffer size may differ from the request; SDL converts the rest, and the mixer
    // splits larger buffers into blocks.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (dev == 0) {
        Log::Warn(std::string("audio: cannot open an audio device (") + SDL_GetError() + "), using the null device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        StartNull(true);
        return false;
    }
    ++s.generation;
    s.backend = std::move(backend);
    s.device = dev;
    s.info = AudioDeviceInfo{};
    s.info.nullDevice = false;
    s.info.sampleRate = have.freq;
    s.info.bufferFrames = have.samples;
    s.info.latency = static_cast<double>(have.samples) / have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    s.info.driver = driver ? driver : "";
    // SDL opens a device paused, so this command is queued before the first callback can run and
    // no sound slips out.
    if (s.outputPaused) SendOutputPause();
    SDL_PauseAudioDevice(dev, 0);
    Log::Info("audio: " + s.info.driver + " device open, " + std::to_string(have.samples) + " frames per buffer");
    return true;
}

void AudioSystem::Stop() {
    SystemState& s = state();
    if (!s.backend) return;
    // The callback uses the core inside the backend, so the device has to be closed before the
    // reset below.
    if (s.device) {
        SDL_CloseAudioDevice(s.device);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.device = 0;
    }
    // The stored engine may be gone by now; it is touched only if it is still the current one.
    if (s.engine && Engine::Current() == s.engine) s.engine->RemoveSystem(s.systemId);
    s.engine = nullptr;
    s.systemId = 0;
    s.backend.reset();
    s.info = AudioDeviceInfo{};
}

bool AudioSystem::running() { return state().backend != nullptr; }

const AudioDeviceInfo& AudioSystem::device() { return state().info; }

void AudioSystem::SetOutputPaused(bool paused) {
    if (state().outputPaused == paused) return;
    state().outputPaused = paused;
    SendOutputPause();
}

bool AudioSystem::outputPaused() { return state().outputPaused; }

// Zero frames write nothing but still apply the queued commands.
bool AudioSystem::Mix(float* out, int frames) {
    SystemState& s = state();
    if (!s.backend || !s.info.nullDevice || frames < 0) return false;
    s.backend->core().Mix(out, frames);
    return true;
}

}  // namespace vk
