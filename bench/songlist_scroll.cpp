// Per-frame cost of the song list with its real rows: a tab of 200 songs
// scrolled at 60 frames a second, with and without drawing into a 540x960
// off-screen frame; time and heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <filesystem>
#include <string>
#include <cstdlib>
#include <unistd.h>

#include "core/game_services.hpp"
#include "core/remote_config.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/scroller.hpp"
#include "platform/gui/text.hpp"
#include "scenes/songlist_scene.hpp"
#include "support/alloc_counter.hpp"
#include "ui/song_lists.hpp"
#include "ui/tab_controller.hpp"

namespace {

struct Screen {
    explicit Screen(bool draw) {
        std::string pattern = (std::filesystem::temp_directory_path() / "songlist_bench_XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) dir = made;
        vk::SetDataDir(dir);
        vk::Canvas::SetScreenSize({540, 960});
        if (draw) {
            renderer = vk::Renderer::CreateOffscreen(540, 960);
            gui = std::make_unique<vk::GuiLayer>(*renderer);
        }
        static bool registered = [] {
            scenes::RegisterSonglist();
            return true;
        }();
        (void)registered;
        {
            vk::ActivationBatch batch;
            profile = vk::CreateObject("Profile")->AddComponent<UserDataHelper>();
            vk::CreateObject("Config")->AddComponent<RemoteConfigService>();
            hub = vk::CreateObject("Hub")->AddComponent<GameServices>();
        }
        const char* kinds[] = {"free", "diamond", "ads"};
        for (int k = 0; k < 200; ++k) {
            auto song = std::make_shared<SongDataModel>(k + 1, "A rather long song name number " + std::to_string(k + 1),
                                                        "Composer " + std::to_string(k % 17), kinds[k % 3],
                                                        (k % 3 == 1) ? 20 + k : 0, k % 2 ? "hot" : "hot", "", "");
            if (k % 4 == 0) song->location.push_back("piano");
            hub->songs.push_back(song);
        }
        hub->songLocationMapper["hot"] = hub->songs;
        if (auto* config = RemoteConfigService::Instance.get()) {
            config->remoteConfig.activeTabs = {"hot"};
            config->remoteConfig.freeReviveItemConfig.listFreeReviveItem = {{"hot", 3}};
        }
        profile->Init();
        for (int k = 0; k < 200; k += 5) profile->user_data->UpdateSongPlayed(k + 1, 100, k % 7, 10);
        engine.Step(1.0 / 60);
        engine.scenes().LoadSceneNow(SceneConstant::SONGLIST);
        for (int k = 0; k < 5; ++k) Frame();
        auto* tabs = vk::GameObject::Find("SonglistCanvas/Tabs")->GetComponent<TabController>();
        scroller = tabs->tabElement.front()->panelTab->scroller.get();
    }
    ~Screen() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Frame() {
        engine.Step(1.0 / 60);
        if (renderer) renderer->RenderFrame();
    }
    std::filesystem::path dir;
    vk::Engine engine{std::make_unique<vk::ManualClock>()};
    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
    UserDataHelper* profile = nullptr;
    GameServices* hub = nullptr;
    vk::Scroller* scroller = nullptr;
};

void Scroll(benchmark::State& state, bool draw) {
    Screen s(draw);
    float end = s.scroller->ScrollSize();
    // The visible rows' data range: a change means a row came into view and was filled.
    auto range = [&] {
        const auto& cells = s.scroller->activeCellViews();
        return cells.empty() ? std::pair{-1, -1} : std::pair{cells.front()->dataIndex, cells.back()->dataIndex};
    };
    // One pass down and back up warms every row view, text and look once, rows entering
    // from below and from above.
    for (float p = 0; p <= end; p += 25) {
        s.scroller->SetScrollPosition(p);
        s.Frame();
        range();
    }
    for (float p = end; p >= 0; p -= 25) {
        s.scroller->SetScrollPosition(p);
        s.Frame();
        range();
    }
    float pos = 0, step = 25;
    long frames = 0, entering = 0, enteringAllocs = 0, steadyAllocs = 0;
    long before = vkbench::Allocations();
    long texts = vk::Text::texturesBuilt();
    // 1,500 units a second at 60 frames: a brisk fling, a new row every ten frames.
    for (auto _ : state) {
        pos += step;
        if (pos > end || pos < 0) {
            step = -step;
            pos += 2 * step;
        }
        auto was = range();
        long at = vkbench::Allocations();
        s.scroller->SetScrollPosition(pos);
        s.Frame();
        long made = vkbench::Allocations() - at;
        if (range() != was) {
            ++entering;
            enteringAllocs += made;
        } else {
            steadyAllocs += made;
        }
        ++frames;
    }
    if (frames > 0) {
        state.counters["allocs_per_frame"] =
            static_cast<double>(vkbench::Allocations() - before) / static_cast<double>(frames);
        state.counters["text_textures_per_frame"] =
            static_cast<double>(vk::Text::texturesBuilt() - texts) / static_cast<double>(frames);
        // A row's fill shows in the frame after it entered (its labels lay out a frame late),
        // so "steady" frames hold that part of the cost too.
        state.counters["allocs_per_row_entering"] =
            entering ? static_cast<double>(enteringAllocs) / static_cast<double>(entering) : 0;
        state.counters["steady_allocs_per_frame"] =
            frames > entering ? static_cast<double>(steadyAllocs) / static_cast<double>(frames - entering) : 0;
    }
    state.counters["rows"] = static_cast<double>(s.scroller->NumberOfCells());
    state.counters["views"] = static_cast<double>(s.scroller->createdCount());
}

void BM_SonglistScrollFrame(benchmark::State& state) { Scroll(state, true); }
void BM_SonglistScrollLogicOnly(benchmark::State& state) { Scroll(state, false); }
BENCHMARK(BM_SonglistScrollFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SonglistScrollLogicOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
