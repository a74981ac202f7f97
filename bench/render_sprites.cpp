// CPU time of one frame that draws 200 board sprites (nine-sliced tiles and
// shapes) through the camera into the off-screen 540 x 960 target.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/sprite.hpp"


namespace {

struct Board {
    vk::Engine engine{std::make_unique<vk::ManualClock>()};
    std::unique_ptr<vk::Renderer> renderer;

    // size: the sprites' drawn size in world units (the view is 11.25 x 20);
    // grid: spread over the screen in 8 columns of 25 rather than 4 lanes.
    Board(vk::Vec2 size, bool grid) {
        vk::Display::SetSize(540, 960);
        renderer = vk::Renderer::CreateOffscreen(540, 960);
        auto* camGo = vk::CreateObject("Camera");
        camGo->transform.SetPosition({0, 0, -10});
        camGo->AddComponent<vk::Camera>()->orthographicSize = 10;
        auto tile = vk::ProceduralArt::RoundedRect(200, 400, 24);
        auto star = vk::ProceduralArt::Star(96);
        for (int i = 0; i < 200; ++i) {
            auto* go = vk::CreateObject("Sprite" + std::to_string(i));
            if (grid)
                go->transform.SetPosition({-4.9f + (i % 8) * 1.4f, -9.6f + (i / 8) * 0.8f, 0});
            else
                go->transform.SetPosition({-4.2f + (i % 4) * 2.8f, -9.f + (i / 4) * 0.36f, 0});
            auto* sr = go->AddComponent<vk::SpriteRenderer>();
            if (i % 5 == 4) {
                sr->sprite = star;
                sr->SetSize({size.x * 0.5f, size.x * 0.5f});
            } else {
                sr->sprite = tile;
                sr->drawMode = vk::SpriteDrawMode::Sliced;
                sr->SetSize(size);
            }
            sr->color = vk::Color::Hex(0x202830 + (i % 7) * 0x101010);
            sr->sortingOrder = i % 3;
        }
        vk::Sprites::InstallPass(*renderer);
        engine.Step(1.0 / 60);
    }
};

// Worst case: tile-sized sprites (a lane wide, one tile step high) stacked in
// four lanes, each pixel covered about thirteen times.
void BM_Frame200TileSprites(benchmark::State& state) {
    Board b({2.8f, 4.8f}, false);
    long before = vkbench::Allocations();
    for (auto _ : state) b.renderer->RenderFrame();
    long allocations = vkbench::Allocations() - before;
    state.counters["draw_calls"] = b.renderer->drawCalls();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Frame200TileSprites)->Unit(benchmark::kMicrosecond);

// Icon-sized sprites (about 43 px) spread over the screen: roughly one screen of fill.
void BM_Frame200IconSprites(benchmark::State& state) {
    Board b({0.9f, 0.9f}, true);
    for (auto _ : state) b.renderer->RenderFrame();
    state.counters["draw_calls"] = b.renderer->drawCalls();
}
BENCHMARK(BM_Frame200IconSprites)->Unit(benchmark::kMicrosecond);

// Collecting and ordering the 200 renderers alone.
void BM_Collect200Sprites(benchmark::State& state) {
    Board b({0.9f, 0.9f}, true);
    std::vector<vk::SpriteRenderer*> list;
    for (auto _ : state) {
        vk::SpriteRenderer::CollectInDrawOrder(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_Collect200Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
