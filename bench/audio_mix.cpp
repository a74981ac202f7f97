// Mixer cost per device buffer, and the output latency the device reports.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace {

// Fills interleaved PCM, one sine per channel. Channel c plays hz * (c + 1), so a 220 Hz stereo
// tone has 220 Hz on the left and 440 Hz on the right. The 0.02 amplitude leaves headroom: 32
// voices at volume 0.5 add up to about 0.32 at most. Sample 0 is sin(0), exactly zero, so even
// undelayed sound first shows up after frame 0.
std::shared_ptr<vk::AudioClip> Tone(double seconds, double hz, int rate, int channels) {
    int frames = static_cast<int>(seconds * rate);
    std::vector<float> pcm(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<std::size_t>(i) * channels + c] =
                0.02f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * (c + 1) * i / rate));
    return vk::AudioClip::FromPcm(std::move(pcm), channels, rate, "tone");
}

// Holds only for loops that mix exactly one block of kMixBlock frames per iteration. A result
// above 1 means mixing runs faster than playback. The cast to double comes first, which keeps the
// division by kMixRate from being an integer one.
void CountRealtime(benchmark::State& state) {
    // Seconds of sound mixed per second of CPU.
    state.counters["audio_seconds"] = benchmark::Counter(static_cast<double>(state.iterations()) * vk::kMixBlock / vk::kMixRate,
                                                      benchmark::Counter::kIsRate);
}

void BM_Mix32VoicesWithPitch(benchmark::State& state) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vk::AudioSystem::StartNull();
    // Clips at 44.1 kHz stereo, each voice at its own rate, all looping.
    auto clip = Tone(2.0, 220, 44100, 2);
    std::vector<vk::AudioSource*> voices;
    for (int i = 0; i < 32; ++i) {
        auto* v = vk::CreateObject("voice")->AddComponent<vk::AudioSource>();
        v->SetClip(clip);
        // Looping keeps the load constant. Without it the fastest voice would use up its 2 s clip
        // after about 0.68 s of output, and later iterations would mix fewer voices.
        v->SetLoop(true);
        // Rates run from 1.0 to 2.9375 in steps of 1/16, so no two voices read the shared clip at
        // the same speed.
        v->SetPitch(1.0f + 0.0625f * i);
        v->SetVolume(0.5f);
        v->Play();
        voices.push_back(v);
    }
    // Two floats per frame, since the mix is interleaved stereo.
    std::vector<float> out(vk::kMixBlock * 2);
    for (auto _ : state) {
        vk::AudioSystem::Mix(out.data(), vk::kMixBlock);
        benchmark::DoNotOptimize(out.data());
    }
    for (auto* v : voices) benchmark::DoNotOptimize(v->isPlaying());
    CountRealtime(state);
    vk::AudioSystem::Stop();
}
BENCHMARK(BM_Mix32VoicesWithPitch);

void BM_MixPitchCorrectedTrack(benchmark::State& state) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vk::AudioSystem::StartNull();
    auto mixer = vk::AudioMixer::Create("Main");
    auto group = mixer->CreateGroup("Music");
    // The parameter is exposed under the same name that SetFloat uses below, so the two strings
    // have to change together.
    mixer->ExposeParameter("MyPitch", group, vk::MixerParam::Pitch);
    auto* v = vk::CreateObject("track")->AddComponent<vk::AudioSource>();
    v->SetClip(Tone(4.0, 330, 44100, 2));
    v->SetLoop(true);
    v->SetOutputAudioMixerGroup(group);
    // The source runs at double rate while the group's pitch is set to 0.6, so the voice's own
    // rate and the group's pitch stage are both at work in the timed loop.
    v->SetPitch(2.0f);
    mixer->SetFloat("MyPitch", 0.6f);
    v->Play();
    std::vector<float> out(vk::kMixBlock * 2);
    for (auto _ : state) {
        vk::AudioSystem::Mix(out.data(), vk::kMixBlock);
        benchmark::DoNotOptimize(out.data());
    }
    CountRealtime(state);
    vk::AudioSystem::Stop();
}
BENCHMARK(BM_MixPitchCorrectedTrack);

// The device's reported buffering, and the delay the pitch correction adds.
void ReportLatency() {
    // The final 0 means do not overwrite: a driver chosen by the caller stays, and "dummy" applies
    // only when the variable is unset. It must be set before Start opens the device.
    setenv("SDL_AUDIODRIVER", std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy", 0);
    bool opened = vk::AudioSystem::Start();
    const auto& d = vk::AudioSystem::device();
    std::printf("audio device: %s, driver %s, %d Hz, %d frames per buffer, output latency %.2f ms\n",
                opened ? "open" : "none (null device)", d.driver.c_str(), d.sampleRate, d.bufferFrames,
                d.latency * 1000.0);
    // The real device is stopped before the null one starts below, so the delay is measured only
    // on blocks this function pulls itself.
    vk::AudioSystem::Stop();

    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vk::AudioSystem::StartNull();
    auto mixer = vk::AudioMixer::Create("Main");
    auto group = mixer->CreateGroup("Music");
    mixer->ExposeParameter("MyPitch", group, vk::MixerParam::Pitch);
    auto* v = vk::CreateObject("track")->AddComponent<vk::AudioSource>();
    v->SetClip(Tone(1.0, 330, 48000, 2));
    v->SetOutputAudioMixerGroup(group);
    mixer->SetFloat("MyPitch", 0.6f);
    v->Play();
    std::vector<float> out(vk::kMixBlock * 2);
    // -1 marks "no sound yet" and also keeps the outer loop going. If all 200 blocks are silent it
    // stays -1, and that is what gets printed.
    int first = -1;
    for (int block = 0; block < 200 && first < 0; ++block) {
        vk::AudioSystem::Mix(out.data(), vk::kMixBlock);
        for (int i = 0; i < vk::kMixBlock; ++i)
            if (out[2 * i] != 0.0f) {
                // Turns the position into frames since Play: a hit at i = 10 in block 3 gives 3 *
                // kMixBlock + 10. Only the left channel is examined.
                first = block * vk::kMixBlock + i;
                break;
            }
    }
    std::printf("pitch correction delay: %d frames (%.1f ms)\n", first, first * 1000.0 / vk::kMixRate);
    vk::AudioSystem::Stop();
}

}  // namespace

int main(int argc, char** argv) {
    vk::Log::SetQuiet(true);
    // Runs before the benchmark flags are parsed, so the latency lines are printed even when an
    // argument is then rejected.
    ReportLatency();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
