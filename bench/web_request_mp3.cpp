// What a backing track costs the frame: decoding the longest built-in track
// outright, and the longest main-thread frame while a cached request for it
// decodes on the worker.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "core/main_thread.hpp"
#include "core/web_request.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace {

// The largest MP3 among the built-in songs.
std::filesystem::path LongestTrack() {
    // Stays empty when the folder holds no .mp3 with content; the benchmarks notice that by the
    // failed read and skip themselves.
    std::filesystem::path best;
    std::uintmax_t size = 0;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(VK_ASSET_DIR) / "Songs"))
        if (e.path().extension() == ".mp3" && e.file_size() > size) {
            size = e.file_size();
            best = e.path();
        }
    return best;
}

void BM_DecodeMp3Outright(benchmark::State& state) {
    // Read once, outside the loop, so disk time stays out of the decoding figure.
    auto bytes = vk::ReadFileBytes(LongestTrack());
    if (!bytes) {
        state.SkipWithError("no built-in MP3");
        return;
    }
    float seconds = 0;
    for (auto _ : state) {
        auto clip = vk::AudioClip::DecodeMp3(*bytes);
        seconds = clip ? clip->length() : 0;
        // Keeps the compiler from dropping a decode whose clip is otherwise barely used.
        benchmark::DoNotOptimize(clip);
    }
    state.counters["track_seconds"] = seconds;
}
BENCHMARK(BM_DecodeMp3Outright)->Unit(benchmark::kMillisecond);

// Puts the track in a temporary data folder, requests it, and steps the engine until the callback
// reports a clip, keeping the longest time any single main-thread call took.
void BM_CachedMp3RequestLongestFrame(benchmark::State& state) {
    auto bytes = vk::ReadFileBytes(LongestTrack());
    if (!bytes) {
        state.SkipWithError("no built-in MP3");
        return;
    }
    auto dir = std::filesystem::temp_directory_path() / "velkari-bench-web";
    std::filesystem::create_directories(dir);
    vk::SetDataDir(dir);
    // Title and extension must match those given to OnRequestFile below, or the request would not
    // find this file and would turn to its URL.
    WebRequest::SaveFile(*bytes, WebRequest::CombineFileSong("bench track", "mp3"));

    // Declared outside the loop, so it holds the worst frame of all iterations, not that of the
    // last one.
    double longest = 0;
    int frames = 0;
    for (auto _ : state) {
        // A fresh engine and WebRequest for each iteration, so no request starts with state left
        // by the one before.
        vk::Engine engine(std::make_unique<vk::ManualClock>());
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        auto* web = vk::CreateObject("WebRequest")->AddComponent<WebRequest>();
        engine.Step(1.0 / 60);
        bool done = false;
        auto start = std::chrono::steady_clock::now();
        // The call itself runs on the main thread, so its time is a candidate for the longest
        // frame too.
        web->OnRequestFile(
            "http://127.0.0.1:9/unused.mp3", "bench track", "mp3", [](float) {},
            [&](std::shared_ptr<const WebRequest::RequestResult> r) { done = r && r->request->audioClip; },
            "");
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        frames = 0;
        // Bounds the wait: a result without a clip leaves done false, and the loop then ends after
        // ten seconds with an error.
        auto deadline = start + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            // Only the Step is timed; the loop's own checks stay out of the figure.
            auto t = std::chrono::steady_clock::now();
            engine.Step(1.0 / 60);
            longest = std::max(
                longest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
            ++frames;
        }
        if (!done) state.SkipWithError("the request did not finish");
    }
    state.counters["longest_frame_ms"] = longest;
    std::filesystem::remove_all(dir);
}
// The count is fixed at five because each iteration is a whole request, not a small repeatable
// step.
BENCHMARK(BM_CachedMp3RequestLongestFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
