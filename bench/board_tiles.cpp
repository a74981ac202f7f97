// The board's per-press and per-tile costs: finding the tile under a press on
// a full board of 15 tiles, and one tile through the pool and back.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "play/themes.hpp"
#include "play/tile_pool.hpp"
#include "scenes/board_templates.hpp"

namespace {

// A small play screen without the game's scene: camera, theme and tile pool. The engine is the
// first member, so it is built before the objects the constructor creates. The raw pointers are
// only handles; Board never deletes them.
struct Board {
    Board() : engine(std::make_unique<vk::ManualClock>()) {
        vk::Log::SetQuiet(true);
        scenes::RegisterBoardTemplates();
        vk::Display::SetSize(540, 960);
        vk::Input::Install(engine);
        engine.scenes().CreateScene("GamePlay");
        auto* camGo = vk::CreateObject("BoardCamera");
        // With the camera at y 9.6 and a half-height of 9.6, the view spans y 0 to 19.2. At 540 x
        // 960 that is 10.8 wide, which fits four lanes of 2.7.
        camGo->transform.SetPosition({0, 9.6f, -10});
        cam = camGo->AddComponent<vk::Camera>();
        cam->orthographicSize = 9.6f;
        auto* screen = vk::CreateObject("GamePlay");
        setting = vk::CreateObject("ThemeSetting", camGo)->AddComponent<ThemeSetting>();
        scenes::ConfigureThemeSetting(*setting);
        pool = screen->AddComponent<TilePool>();
        pool->poolTf = vk::CreateObject("Pool", screen);
        scenes::ConfigureTilePool(*pool, screen);
        // The theme has to be loaded before the next line, which hands currentTheme to the pool to
        // fill it.
        setting->LoadTheme("Normal");
        pool->CachePoolTileForNewGame(setting->currentTheme.get());
        engine.Step(1.0 / 60);
    }
    vk::Engine engine;
    vk::Camera* cam = nullptr;
    ThemeSetting* setting = nullptr;
    TilePool* pool = nullptr;
};

void BM_PressOnFullBoard(benchmark::State& state) {
    Board b;
    // 15 tiles climbing the lanes, long ones reaching over the next; the lower half tapped.
    std::vector<TileData*> tiles;
    for (int i = 0; i < 15; ++i) {
        // Every third tile, from 0 to 12, is long: 5 long and 10 short. The cast gives both
        // branches of the conditional one type.
        TileData* t = i % 3 ? static_cast<TileData*>(b.pool->GetTileShort()) : b.pool->GetTileLong();
        float height = i % 3 ? 4.8f : 9.6f;
        t->OnInit({-4.05f + 2.7f * static_cast<float>(i % 4), 2.4f * static_cast<float>(i), 0},
                  {2.7f, height}, nullptr, i, i % 4);
        t->isTapped = i < 7;
        tiles.push_back(t);
    }
    b.engine.Step(1.0 / 60);
    // Aims one unit above the position of tile 7 (lane 3, x 4.05, y 16.8), the lowest tile not yet
    // tapped. It is projected once, outside the loop, so only the raycast is timed.
    vk::Vec2 press = b.cam->WorldToScreenPoint({-4.05f + 2.7f * 3, 2.4f * 7 + 1, 0}).xy();
    for (auto _ : state) benchmark::DoNotOptimize(vk::Input::Raycast(press));
}
BENCHMARK(BM_PressOnFullBoard)->Unit(benchmark::kMicrosecond);

void BM_PoolTakeAndRecycle(benchmark::State& state) {
    Board b;
    // Both tiles go back in the same iteration, so at most one of each kind is out and the pool
    // never runs down, however many iterations run.
    for (auto _ : state) {
        TileShort* s = b.pool->GetTileShort();
        TileLong* l = b.pool->GetTileLong();
        b.pool->RecycleTile(s);
        b.pool->RecycleTile(l);
    }
}
BENCHMARK(BM_PoolTakeAndRecycle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
