// Per-frame cost of the loop itself with 1,000 live components.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.hpp"

namespace {

// Overrides two hooks with almost empty bodies, so 1,000 of these cost 2,000 virtual calls a frame
// and little else.
class Ticker : public vk::Component {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
    void LateUpdate() override { ++ticks; }
};

void BM_FrameWith1000Components(benchmark::State& state) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    for (int i = 0; i < 1000; ++i) {
        auto* parent = vk::CreateObject("obj" + std::to_string(i));
        parent->AddComponent<Ticker>();
    }
    // One untimed step first, so whatever the engine does on the new components' first frame stays
    // out of the measurement.
    engine.Step(1.0 / 60);
    for (auto _ : state) engine.Step(1.0 / 60);
    state.counters["components"] = static_cast<double>(engine.componentCount());
}
BENCHMARK(BM_FrameWith1000Components)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
