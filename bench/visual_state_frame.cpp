// Per-frame cost of widgets in transition: 200 buttons blending colour,
// scale, alpha and font size, and the same with transitions that keep
// ending and starting again.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/text.hpp"
#include "support/alloc_counter.hpp"
#include "visualstate/vs_builder.hpp"

namespace {

// Builds n buttons, each a root object with a Label child, and returns their state machines. The
// first Member argument picks the object, empty for the root and "Label" for the child, so those
// names must match the objects created here.
std::vector<vs::VisualState*> MakeWidgets(int n, float seconds) {
    std::vector<vs::VisualState*> out;
    for (int i = 0; i < n; ++i) {
        auto* go = vk::CreateObject("Button");
        vk::RectTransform::Ensure(go);
        go->AddComponent<vk::Image>();
        go->AddComponent<vk::CanvasGroup>();
        vk::CreateObject("Label", go)->AddComponent<vk::Text>()->text = "Play";
        // Each value list runs in the order of States: index 1, Pressed, means scale 0.95, alpha
        // 0.9 and font size 40. A new state needs one more value in every list.
        out.push_back(vs::VisualStateBuilder(go)
                          .States({"Normal", "Pressed", "Disabled"})
                          .Transition(seconds, vk::AnimationCurve::EaseInOut(0, 0, 1, 1))
                          .Member("", "Image", "m_Color",
                                  {vk::Color::Hex(0x3F8BF4), vk::Color::Hex(0x2469DD), vk::Color::Hex(0x7A8CA9)})
                          .Member("", "RectTransform", "m_LocalScale",
                                  {vk::Vec3{1, 1, 1}, vk::Vec3{0.95f, 0.95f, 1}, vk::Vec3{1, 1, 1}})
                          .Member("", "CanvasGroup", "m_Alpha", {1.f, 0.9f, 0.6f})
                          .Member("Label", "Text", "m_FontData.m_FontSize",
                                  {std::int32_t{44}, std::int32_t{40}, std::int32_t{44}})
                          .Member("Label", "Text", "text",
                                  {std::string("Play"), std::string("Play"), std::string("Locked")})
                          .Build());
    }
    return out;
}

void Report(benchmark::State& state, long allocations, long frames, int widgets) {
    // A run without frames divides by 1 instead of 0.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
    state.counters["widgets"] = widgets;
}

// Every widget stays mid-transition for the whole run.
void BM_WidgetsInTransition(benchmark::State& state) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    const int n = static_cast<int>(state.range(0));
    // A million seconds at 1/60 s a step is 60 million frames, far more than a run takes, so no
    // transition ends while it is measured.
    auto widgets = MakeWidgets(n, 1e6f);
    // Even widgets go to state 1 and odd ones to state 2; none is sent to 0, Normal.
    for (std::size_t i = 0; i < widgets.size(); ++i) widgets[i]->SetState(1 + static_cast<int>(i % 2));
    for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60);  // warm the kept buffers
    long frames = 0;
    // Read after set-up and warm-up, so the difference covers the measured loop alone.
    long before = vkbench::Allocations();
    for (auto _ : state) {
        engine.Step(1.0 / 60);
        ++frames;
    }
    Report(state, vkbench::Allocations() - before, frames, n);
}
BENCHMARK(BM_WidgetsInTransition)->Arg(200)->Unit(benchmark::kMicrosecond);

// 0.1 s transitions, each widget asked for the next state as soon as it arrives
// (joining the driver costs a listener record per transition).
void BM_WidgetsRestartingTransitions(benchmark::State& state) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    const int n = static_cast<int>(state.range(0));
    auto widgets = MakeWidgets(n, 0.1f);
    // Steps first and then restarts whatever has arrived, going 0, 1, 2 and back to 0. At 0.1 s a
    // transition takes about six frames, so restarts keep coming through the run.
    auto frame = [&] {
        engine.Step(1.0 / 60);
        for (auto* w : widgets)
            if (!w->isTweening) w->SetState((w->state() + 1) % 3);
    };
    // Thirty frames are half a second, about five transitions per widget, so every state has been
    // visited before counting starts.
    for (int i = 0; i < 30; ++i) frame();
    long frames = 0;
    long before = vkbench::Allocations();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    // The allocation difference is worked out before Report runs, so the counters it adds are not
    // counted.
    Report(state, vkbench::Allocations() - before, frames, n);
}
BENCHMARK(BM_WidgetsRestartingTransitions)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
