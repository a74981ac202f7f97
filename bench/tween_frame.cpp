// Per-frame cost of running tweens, and of the stop-and-restart pattern the
// HUD uses on every tap (kill a target's tweens, start a punch).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/tween/tween.hpp"

namespace {

void BM_FrameWithRunningTweens(benchmark::State& state) {
    // The engine comes before any CreateObject call, so the objects and tweens that follow belong
    // to this run.
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* go = vk::CreateObject("t");
        // Looping keeps the load constant: a single one-second pass would be over after 60 steps
        // of 1/60 s, and later iterations would time an idle engine.
        vk::Tweens::LocalMoveY(go->transform, 10, 1).SetLoops(-1, vk::LoopType::Yoyo);
    }
    engine.Step(1.0 / 60);
    for (auto _ : state) engine.Step(1.0 / 60);
    state.counters["tweens"] = vk::Tweens::PlayingCount();
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_KillAndPunchPerTap(benchmark::State& state) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    std::vector<vk::GameObject*> labels;
    for (int i = 0; i < 10; ++i) labels.push_back(vk::CreateObject("label"));
    engine.Step(1.0 / 60);
    std::size_t k = 0;
    for (auto _ : state) {
        // The index walks the ten labels, so tap 11 returns to label 0. A punch lasts 0.15 s, nine
        // frames, so about nine overlap.
        vk::Transform& t = labels[k++ % labels.size()]->transform;
        vk::Tweens::Kill(&t);
        // A killed punch can stop part-way, so the scale is reset before the next one starts from
        // it.
        t.localScale = {1, 1, 1};
        vk::Tweens::PunchScale(t, {0.1f, 0.1f, 0}, 0.15f, 10, 1);
        engine.Step(1.0 / 60);
    }
}
BENCHMARK(BM_KillAndPunchPerTap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
