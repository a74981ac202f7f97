// Per-frame CPU time of a recycling list of 1,000 rows (about 10 in view)
// while it scrolls: the scroll step, cell reuse, layout and, in the full
// variant, drawing the interface into a 540x960 off-screen frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroller.hpp"
#include "platform/gui/text.hpp"

namespace {

// A row's two labels stay null until the Bench/Row template fills them in; GetCellView writes
// through both without a check, so the prefab has to come from that template.
class BenchRow : public vk::CellView {
  public:
    vk::Text* title = nullptr;
    vk::Text* score = nullptr;
};

class BenchRows : public vk::Component, public vk::IScrollerDelegate {
  public:
    vk::CellView* prefab = nullptr;
    int GetNumberOfCells(vk::Scroller&) override { return 1000; }
    float GetCellViewSize(vk::Scroller&, int) override { return 180; }
    vk::CellView* GetCellView(vk::Scroller& s, int i, int) override {
        // The cast holds because the prefab set in Screen is a BenchRow. A reused view still shows
        // its previous row, so text, score and colour are all written again on each call.
        auto* v = static_cast<BenchRow*>(s.GetCellView(prefab));
        v->title->text = "Song number " + std::to_string(i + 1);
        // Gives neighbouring rows different digits: row 13 gives 102947 % 100000 = 2947. The
        // largest product, 999 * 7919 = 7911081, fits an int.
        v->score->text = std::to_string((i * 7919) % 100000);
        v->GetComponent<vk::Image>()->color = vk::Color::Hex(i % 2 ? 0x303040 : 0x404050);
        return v;
    }
};

struct Screen {
    explicit Screen(bool draw) {
        vk::Canvas::SetScreenSize({540, 960});
        if (draw) {
            renderer = vk::Renderer::CreateOffscreen(540, 960);
            gui = std::make_unique<vk::GuiLayer>(*renderer);
        }
        // Registered before the Instantiate call below, which finds the template by this name.
        vk::SceneManager::RegisterTemplate("Bench/Row", [](vk::GameObject& root) {
            vk::RectTransform::Ensure(&root);
            root.AddComponent<vk::Image>();
            auto* row = root.AddComponent<BenchRow>();
            // Builds one label under the row. The anchors give it half the row's height, so 90 of
            // the 180 units each, title above score; the size delta of -40 makes it 40 units
            // narrower than the row.
            auto label = [&](const char* name, vk::Vec2 amin, vk::Vec2 amax, vk::TextAnchor a) {
                auto* go = vk::CreateObject(name, &root);
                auto* rt = vk::RectTransform::Ensure(go);
                rt->SetAnchors(amin, amax);
                rt->SetSizeDelta({-40, 0});
                auto* t = go->AddComponent<vk::Text>();
                t->fontSize = 44;
                t->alignment = a;
                t->raycastTarget = false;
                return t;
            };
            row->title = label("Title", {0, 0.5f}, {1, 1}, vk::TextAnchor::MiddleLeft);
            row->score = label("Score", {0, 0}, {1, 0.5f}, vk::TextAnchor::MiddleRight);
        });
        vk::GameObject* canvasObject = vk::CreateObject("Canvas");
        canvasObject->AddComponent<vk::Canvas>();
        auto* list = vk::CreateObject("List", canvasObject);
        auto* lrt = vk::RectTransform::Ensure(list);
        lrt->SetAnchors({0, 0}, {1, 1});
        lrt->SetSizeDelta({0, -120});  // about 10 rows of 180 in the 1800 left
        list->AddComponent<vk::RectMask>();
        auto* content = vk::CreateObject("Content", list);
        vk::RectTransform::Ensure(content);
        auto* area = list->AddComponent<vk::ScrollRect>();
        area->content = vk::RectTransform::Of(content);
        area->horizontal = false;
        scroller = list->AddComponent<vk::Scroller>();
        auto* rows = list->AddComponent<BenchRows>();
        auto* prefab = vk::Instantiate("Bench/Row");
        // The prefab only serves as the pattern for the list's cells, so it is kept inactive and
        // does not show up as a row of its own.
        prefab->SetActive(false);
        rows->prefab = prefab->GetComponent<BenchRow>();
        // The new objects go through one engine step before the list gets its data. The delegate
        // is set before ReloadData, as the row count, sizes and views come from it.
        engine.Step(1.0 / 60);
        scroller->SetDelegate(rows);
        scroller->ReloadData(0);
        Frame();
    }
    // Advances the engine by a fixed 1/60 s whatever the real time taken, so each run scrolls
    // through the same states. Without a renderer the frame ends after the logic.
    void Frame() {
        engine.Step(1.0 / 60);
        if (renderer) renderer->RenderFrame();
    }
    // Declared first, so the engine exists before the constructor body creates objects and is
    // destroyed last; gui, built on the renderer, goes before it.
    vk::Engine engine{std::make_unique<vk::ManualClock>()};
    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
    vk::Scroller* scroller = nullptr;
};

void Scroll(benchmark::State& state, bool draw) {
    Screen s(draw);
    float pos = 0;
    float end = s.scroller->ScrollSize();
    // A running total, so the value from before the loop is subtracted later to leave out textures
    // built during set-up.
    long built = vk::Text::texturesBuilt();
    long frames = 0;
    // 1,500 units a second at 60 frames: a brisk fling, new rows every frame or two.
    for (auto _ : state) {
        pos += 25;
        // Going back to the top replaces all the rows in view within one frame, which costs more
        // than an ordinary step of 25.
        if (pos > end) pos = 0;
        s.scroller->SetScrollPosition(pos);
        s.Frame();
        ++frames;
    }
    if (frames > 0)
        state.counters["text_textures_per_frame"] =
            static_cast<double>(vk::Text::texturesBuilt() - built) / static_cast<double>(frames);
    // Both are read once, after the last frame. With reuse working, "views" stays close to
    // "visible" instead of growing towards 1,000.
    state.counters["visible"] = static_cast<double>(s.scroller->activeCellViews().size());
    state.counters["views"] = static_cast<double>(s.scroller->createdCount());
}

void BM_ScrollListFrame(benchmark::State& state) {
    Scroll(state, true);
}
// The same scroll without renderer or GuiLayer; the difference from BM_ScrollListFrame is what
// drawing costs.
void BM_ScrollListLogicOnly(benchmark::State& state) {
    Scroll(state, false);
}
BENCHMARK(BM_ScrollListFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollListLogicOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
