// A first start of the game in one process, from building its first scene to
// the tutorial board taking a tap (the camera settled on the start tile), on
// the software renderer at 540 x 960, frames paced at 60 a second. Reports
// the time a player waits (to_input_ms), the main thread's work in it
// (work_ms: the first scene's build and every frame) and the frames. Process
// start-up before main (loading libraries) is not in it. The play screen's
// own build is timed apart.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_system.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/options.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/gui.hpp"
#include "platform/input/input.hpp"
#include "platform/render/display.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/texture.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_kinds.hpp"
#include "scenes/scenes.hpp"
#include "support/alloc_counter.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path FreshDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkari_bench_start_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

// The song is loaded and the start tile waits on the board for its tap.
bool TakesATap() {
    GamePlayCtrl* ctrl = GamePlayCtrl::instance.get();
    vk::Engine* e = vk::Engine::Current();
    if (!ctrl || ctrl->inputBlocked || !e) return false;
    std::vector<TileStart*> starts;
    for (vk::Scene* scene : e->scenes().loadedScenes())
        for (vk::GameObject* root : scene->GetRootGameObjects()) root->GetComponentsInChildren<TileStart>(starts);
    for (TileStart* t : starts)
        if (t->isActiveAndEnabled() && !t->isTapped) return true;
    return false;
}

void BM_FirstStart(benchmark::State& state) {
    vk::AppOptions::Get().offline = true;
    scenes::RegisterAll();
    double waited = 0, work = 0, frames = 0, build = 0;
    long allocations = 0;
    for (auto _ : state) {
        std::filesystem::path dir = FreshDataDir();
        vk::SetDataDir(dir);
        const long allocBefore = vkbench::Allocations();
        const auto start = Clock::now();
        double wait = 0, frameWork = 0;
        int n = 0;
        {
            vk::Engine engine(std::make_unique<vk::ManualClock>());
            vk::Display::SetSize(540, 960);
            auto renderer = vk::Renderer::CreateOffscreen(540, 960);
            vk::Sprites::InstallPass(*renderer);
            vk::GuiLayer gui(*renderer);
            vk::Input::Install(engine);
            vk::AudioSystem::StartNull(true);
            engine.scenes().LoadSceneNow(scenes::kFirstScene);
            build += std::chrono::duration<double>(Clock::now() - start).count();
            // Frames paced to 60 a second as the window would, so the decoding threads get their real time.
            auto next = Clock::now();
            for (; n < 1800 && !TakesATap(); ++n) {
                const auto t = Clock::now();
                engine.Step(1.0 / 60);
                renderer->RenderFrame();
                frameWork += std::chrono::duration<double>(Clock::now() - t).count();
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
            wait = std::chrono::duration<double>(Clock::now() - start).count();
            work += frameWork;
            if (!TakesATap()) {
                state.SkipWithError("the tutorial board never took a tap");
            }
            engine.Shutdown();
            vk::AudioSystem::Stop();
        }
        allocations += vkbench::Allocations() - allocBefore;
        waited += wait;
        frames += n;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["to_input_ms"] = waited / runs * 1000;
    state.counters["work_ms"] = work / runs * 1000;
    state.counters["first_scene_ms"] = build / runs * 1000;
    state.counters["frames"] = frames / runs;
    state.counters["allocs"] = static_cast<double>(allocations) / runs;
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(3);

// The play screen built from nothing: its scene, the board's art and the HUD
// (the caches of drawn art emptied first, as in a fresh process).
void BM_PlayScreenBuild(benchmark::State& state) {
    vk::AppOptions::Get().offline = true;
    scenes::RegisterAll();
    std::filesystem::path dir = FreshDataDir();
    vk::SetDataDir(dir);
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vk::Display::SetSize(540, 960);
    vk::AudioSystem::StartNull(true);
    engine.scenes().LoadSceneNow(scenes::kFirstScene);
    engine.Step(1.0 / 60);
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vk::ProceduralArt::ClearCache();
        vk::TextureCache::Clear();
        state.ResumeTiming();
        const long before = vkbench::Allocations();
        engine.scenes().LoadSceneNow("GamePlay");
        engine.Step(1.0 / 60);
        allocations += vkbench::Allocations() - before;
    }
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    engine.Shutdown();
    vk::AudioSystem::Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PlayScreenBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
