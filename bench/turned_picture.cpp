// CPU time of the software target's own loops on what the board's star
// decoration costs: a 520 x 520 star, tinted see-through and premultiplied,
// drawn turned at about 600 px across into a 1080 x 1920 frame (by angle, as
// its turn changes the order its texels are walked in); and the kept copies'
// bilinear scaler on a picture growing by a few pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/render/blit.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/sprite.hpp"
#include "platform/render/stretch.hpp"
#include "platform/render/texture.hpp"

namespace {

// The star's texels as ARGB8888 (what the renderer's kept copy holds).
std::vector<std::uint32_t> StarTexels(int& w, int& h) {
    auto sprite = vk::ProceduralArt::Star(520);
    const SDL_Surface* s = sprite->texture->surface();
    w = s->w;
    h = s->h;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    vk::stretch::Source src{static_cast<const std::uint8_t*>(s->pixels), s->pitch, w, h};
    vk::stretch::ToArgb(src, argb.data(), w, h, false, false, false);
    return argb;
}

void BM_TurnedStar(benchmark::State& state) {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> argb = StarTexels(w, h);
    const vk::blit::Tint tint{255, 200, 61, 56};
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) +
                                      vk::blit::FilledCounts(w, h));
    vk::blit::Premultiply(texels.data(), argb.data(), w * h, tint);
    vk::blit::CountFilled(texels.data() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                          texels.data(), w, h);
    vk::blit::Picture picture{texels.data(), w, w, h, true,
                              texels.data() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h)};
    std::vector<std::uint32_t> frame(1080u * 1920u, 0xFF203040u);
    const vk::blit::Surface into{frame.data(), 1080, 1080, 1920};
    const double turn = static_cast<double>(state.range(0)) * 3.14159265358979 / 180.0;
    const float half = 300, cx = 540, cy = 700;
    vk::blit::Corner c[4];
    const float u[4] = {0, 519, 519, 0}, v[4] = {0, 0, 519, 519};
    const float ox[4] = {-half, half, half, -half}, oy[4] = {-half, -half, half, half};
    for (int k = 0; k < 4; ++k)
        c[k] = {cx + static_cast<float>(ox[k] * std::cos(turn) - oy[k] * std::sin(turn)),
                cy + static_cast<float>(ox[k] * std::sin(turn) + oy[k] * std::cos(turn)), u[k], v[k]};
    const vk::blit::Corner t0[3] = {c[0], c[1], c[2]}, t1[3] = {c[0], c[2], c[3]};
    const vk::blit::Box clip{0, 0, 1080, 1920};
    // Cold: the caches hold other things first, as in a frame where every other step ran before.
    const bool cold = state.range(1) != 0;
    std::vector<std::uint32_t> other(cold ? 8u << 20 : 0u, 1u);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (std::size_t i = 0; i < other.size(); i += 16) other[i] += 1;
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        vk::blit::Triangle(into, t0, &picture, clip, tint);
        vk::blit::Triangle(into, t1, &picture, clip, tint);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TurnedStar)
    ->ArgsProduct({{0, 20, 45, 80, 90}, {0, 1}})
    ->ArgNames({"turn", "cold"})
    ->Unit(benchmark::kMicrosecond);

// A 520 x 96 picture (the combo pill's size) scaled bilinearly to a few sizes near its own.
void BM_StretchLinear(benchmark::State& state) {
    const int sw = 520, sh = 96;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(sw) * sh * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + i / 2080 * 11);
    const vk::stretch::Source src{rgba.data(), sw * 4, sw, sh};
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vk::stretch::ToArgb(src, out.data(), w, h, true, false, false));
        benchmark::ClobberMemory();
    }
    state.counters["px"] = static_cast<double>(w) * h;
}
BENCHMARK(BM_StretchLinear)->Args({572, 106})->Args({1040, 192})->Args({400, 74})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
