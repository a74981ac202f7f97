// One frame of the board during play: spawning ahead, autoplay taps with
// their piano notes, held long tiles, recycling, the camera, and the HUD
// scoring every tap (score, combo badge, star bar rising through its levels,
// the theme's background fading at the first star and crown). A dense piano
// song (a tile every 1/16 s, a pair for every short note, a long note every
// eighth) keeps the pool busy. Reports the heap allocations per frame once the
// pool is warm and the star bar has risen through every level once, to rise
// again in the measured frames (allocs: the count in the measured frames,
// allocs_per_frame: per frame; both should be 0); the drawn
// variant also renders the frame off screen and counts the label textures it
// makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <new>

#include "core/game_services.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/display.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/sprite.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_kinds.hpp"
#include "ui/gui_start_in_game.hpp"
#include "scenes/scenes.hpp"
#include "support/alloc_counter.hpp"

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void PutVar(std::vector<std::uint8_t>& out, unsigned v) {
    std::uint8_t g[5];
    int n = 0;
    do {
        g[n++] = v & 0x7F;
        v >>= 7;
    } while (v);
    while (n > 1) out.push_back(g[--n] | 0x80);
    out.push_back(g[0]);
}

// 480 ticks a quarter at 120 bpm; a note every 30 ticks, every other one short enough for a twin,
// every eighth one held for four tiles.
std::vector<std::uint8_t> DenseSong(int notes) {
    std::vector<std::uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    for (int i = 0; i < notes; ++i) {
        auto key = static_cast<std::uint8_t>(48 + (i * 7) % 25);
        unsigned length = i % 8 == 4 ? 192 : i % 2 ? 20 : 30;
        PutVar(track, 0);
        track.insert(track.end(), {0x90, key, 90});
        PutVar(track, length);
        track.insert(track.end(), {0x80, key, 0});
        if (length < 30) {
            PutVar(track, 30 - length);
            track.insert(track.end(), {0xFF, 0x01, 0x00});  // an empty text event to fill the gap
        }
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    Put16(out, 480);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(track.size() >> s));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

void RunBoard(benchmark::State& state, bool draw, int width = 540, int height = 960, bool kept = true) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vk::SetDataDir(std::filesystem::temp_directory_path() / "velkari_bench_board");
    vk::Display::SetSize(width, height);
    vk::AudioSystem::StartNull(true);
    scenes::RegisterAll();
    // The hub holds the play's record, which the HUD writes on every tap.
    vk::CreateObject("GameServices")->AddComponent<GameServices>();
    engine.Step(1.0 / 60);
    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
    if (draw) {
        renderer = vk::Renderer::CreateOffscreen(width, height);
        renderer->keepScaledCopies = kept;
        vk::Sprites::InstallPass(*renderer);
        gui = std::make_unique<vk::GuiLayer>(*renderer);
    }
    vk::Scene* scene = engine.scenes().LoadSceneNow("GamePlay");
    for (vk::GameObject* root : scene->GetRootGameObjects())
        if (auto* overlay = root->FindChild("LoadSongFile")) overlay->SetActive(false);
    GamePlayCtrl* ctrl = GamePlayCtrl::instance.get();
    ctrl->autoPlay = true;
    // Short enough that the star bar rises a level every few hundred frames, the song looping.
    ctrl->OnInitMidiFile(DenseSong(700), 48, true);
    ctrl->OnGamePlayStart();
    auto frame = [&] {
        engine.Step(1.0 / 60);
        if (renderer) renderer->RenderFrame();
    };
    // Warm the pool, the voices and the HUD's tweens: at least 600 frames, and
    // through the star bar's first level and its icons' pop (a steady play has
    // risen a level before).
    int levels = 0;
    const vk::ListenerToken levelUps = GUIStartInGame::OnStarChange.Join([&](int) { ++levels; });
    int warm = 0;
    for (int since = -1; (warm < 600 || since < 240) && warm < 20000; ++warm) {
        frame();
        if (since >= 0 || levels > 0) ++since;
    }
    // Then on through every star level, so each level's pictures and looks have been shown once
    // (the first showing of a picture makes its copies), and the bar starts again from empty: the
    // measured frames rise through the levels as a play on a warm game does. Only for the run
    // whose figures are kept: the short runs that size it need no warm-up this long.
    GUIStartInGame* bar = nullptr;
    if (state.max_iterations >= 500)
        for (vk::GameObject* root : scene->GetRootGameObjects())
            if (!bar) bar = root->GetComponentInChildren<GUIStartInGame>(true);
    for (; bar && bar->starLevel < GUIStartInGame::kMaxLevel && warm < 20000; ++warm) frame();
    if (bar) {
        for (int i = 0; i < 600; ++i, ++warm) frame();  // the last level's pop and fade run out
        bar->starLevel = 0;
        bar->tappedTiles = 0;
        bar->UpdateStar(0);
        for (auto& box : bar->listStepBox)
            if (StepBox* b = box.get()) b->ResetStep();
    }
    levels = 0;

    long before = vkbench::Allocations();
    long textures = vk::Text::texturesBuilt();
    int scoreBefore = GameServices::instance->sessionData.score;
    long held = 0;
    for (auto _ : state) {
        frame();
        for (TileData* t : ctrl->activeTiles)
            if (auto* l = dynamic_cast<TileLong*>(t); l && l->isTapped && !l->isFinish && !l->released) {
                ++held;
                break;
            }
    }
    // Read first: the counters below allocate themselves.
    long allocations = vkbench::Allocations() - before;
    GUIStartInGame::OnStarChange.Leave(levelUps);
    double frames = static_cast<double>(state.iterations());
    state.counters["held_share"] = static_cast<double>(held) / frames;
    state.counters["levels_per_1000_frames"] = levels * 1000.0 / frames;
    // Every heap allocation of the process (SDL, the mixer and the decoders too) in the measured frames.
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / frames);
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["warm_frames"] = warm;
    state.counters["textures_per_frame"] =
        benchmark::Counter(static_cast<double>(vk::Text::texturesBuilt() - textures) / frames);
    state.counters["points_per_frame"] = benchmark::Counter(
        static_cast<double>(GameServices::instance->sessionData.score - scoreBefore) / frames);
    state.counters["tiles"] = static_cast<double>(ctrl->activeTiles.size());
    state.counters["loop_speed"] = ctrl->speedAddToLoop;
    gui.reset();
    vk::AudioSystem::Stop();
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The board shown and waiting for the start tile: nothing moves, so a frame
// should cost next to nothing. Reports the share of one core it takes at 60
// frames a second (the whole process: the mixer thread too), allocations and
// how many frames were drawn again.
void BM_WaitingFrame(benchmark::State& state) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vk::SetDataDir(std::filesystem::temp_directory_path() / "velkari_bench_board");
    vk::Display::SetSize(540, 960);
    vk::AudioSystem::StartNull(true);
    scenes::RegisterAll();
    vk::CreateObject("GameServices")->AddComponent<GameServices>();
    engine.Step(1.0 / 60);
    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    vk::Sprites::InstallPass(*renderer);
    vk::GuiLayer gui(*renderer);
    vk::Scene* scene = engine.scenes().LoadSceneNow("GamePlay");
    for (vk::GameObject* root : scene->GetRootGameObjects())
        if (auto* overlay = root->FindChild("LoadSongFile")) overlay->SetActive(false);
    GamePlayCtrl::instance->OnInitMidiFile(DenseSong(400), 48, true);
    auto frame = [&] {
        engine.Step(1.0 / 60);
        renderer->RenderFrame();
    };
    for (int i = 0; i < 240; ++i) frame();  // the screen's tweens settle
    long before = vkbench::Allocations();
    long drawn = renderer->framesRedrawn();
    double cpu = ProcessSeconds();
    for (auto _ : state) frame();
    long allocations = vkbench::Allocations() - before;  // before the counters, which allocate
    double frames = static_cast<double>(state.iterations());
    state.counters["core_percent_at_60fps"] = (ProcessSeconds() - cpu) / frames * 60 * 100;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["redrawn_per_frame"] = static_cast<double>(renderer->framesRedrawn() - drawn) / frames;
    vk::AudioSystem::Stop();
}

void BM_BoardFrame(benchmark::State& state) {
    RunBoard(state, false);
}
// Drawn at a window size (width, height), from kept copies (1) or scaled by SDL as drawn (0).
void BM_BoardFrameDrawn(benchmark::State& state) {
    RunBoard(state, true, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaitingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardFrameDrawn)
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->ArgNames({"w", "h", "kept"})
    ->MinTime(3)  // long enough to pass a few of the star bar's levels
    ->Unit(benchmark::kMicrosecond);
// The same frames on every run (the timed ones above run as many as fit their time, and a play's
// frames differ in cost as it goes), for comparing two builds.
BENCHMARK(BM_BoardFrameDrawn)
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->ArgNames({"w", "h", "kept"})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
