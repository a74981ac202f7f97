// A radial fill is the plain picture cut to a slice: inside the slice its pixels,
// outer edge included, are the plain draw's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/render/renderer.hpp"
#include "platform/render/texture.hpp"
#include "render_test_util.hpp"

using rendertest::At;
using rendertest::Px;

namespace {

constexpr int kSize = 60;               // picture and drawn box, texels = pixels
constexpr float kOuter = 30, kInner = 21;  // the ring's radii

// A white ring with soft edges, as the game's procedural rings are.
vk::TexturePtr Ring() {
    std::vector<std::uint8_t> px(kSize * kSize * 4, 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float d = std::hypot(x + 0.5f - kSize / 2.f, y + 0.5f - kSize / 2.f);
            float cover = std::clamp(std::min(kOuter - d, d - kInner) + 0.5f, 0.f, 1.f);
            px[(y * kSize + x) * 4 + 3] = static_cast<std::uint8_t>(std::lround(cover * 255));
        }
    return vk::Texture::FromRGBA(kSize, kSize, px.data());
}

// Clockwise from straight up, in degrees from 0 to 360.
float AngleOf(float dx, float dy) {
    float deg = std::atan2(dx, -dy) * 180.f / 3.14159265358979f;
    return deg < 0 ? deg + 360 : deg;
}

TEST(RadialFill, TheSlicesOuterEdgeIsThePlainPicturesEdge) {
    auto renderer = vk::Renderer::CreateOffscreen(100, 100);
    ASSERT_NE(renderer, nullptr);
    auto ring = Ring();
    struct Case {
        const char* what;
        vk::Vec2 at;  // the box's top-left on screen
        float start, sweep;
    } cases[] = {
        {"all but a sliver, from the top", {20, 20}, 0, 359.5f},
        {"three quarters from the top", {20, 20}, 0, 270},
        {"a little over a quarter from the right", {20, 20}, 90, 100},
        {"half from the bottom", {20, 20}, 180, 180},
        {"a thin slice across the right's middle", {20, 20}, 60, 60},
        {"nine tenths, the box off the pixel grid", {20.4f, 19.6f}, 0, 324},
        {"a third from the left, off the grid", {15.5f, 25.5f}, 270, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* frames[2] = {};
        for (int radial = 0; radial < 2; ++radial) {
            renderer->Invalidate();
            int id = renderer->AddPass(vk::kBoardPass, [&](vk::Renderer& g) {
                vk::Quad q;
                q.texture = ring.get();
                q.rect = {-kSize / 2.f, -kSize / 2.f, kSize, kSize};
                q.transform = vk::Mat2D::TRS({c.at.x + kSize / 2.f, c.at.y + kSize / 2.f}, 0, {1, 1});
                q.color = vk::Color(0.25f, 0.55f, 0.95f);
                if (radial)
                    g.DrawRadial(q, c.start, c.sweep);
                else
                    g.Draw(q);
            });
            renderer->RenderFrame();
            renderer->RemovePass(id);
            frames[radial] = renderer->ReadPixels();
            ASSERT_NE(frames[radial], nullptr);
        }
        // Where the plain draw puts its box: the radial one is measured against that.
        const float cx = std::round(c.at.x) + kSize / 2.f, cy = std::round(c.at.y) + kSize / 2.f;
        int edge = 0, differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                float d = std::hypot(dx, dy);
                Px plain = At(frames[0], x, y), cut = At(frames[1], x, y);
                float from = AngleOf(dx, dy) - c.start;
                if (from < 0) from += 360;
                // Pixels well inside the slice (a few degrees clear of its two cut lines).
                if (d < kInner - 2 || from < 4 || from > c.sweep - 4) continue;
                int worst = std::max({std::abs(plain.r - cut.r), std::abs(plain.g - cut.g), std::abs(plain.b - cut.b)});
                edge += d > kOuter - 2 && plain != Px{0, 0, 0, 255};
                if (worst > 3) {
                    ++differing;
                    if (differing <= 5) ADD_FAILURE() << "at (" << x << ", " << y << ") plain " << plain << " radial " << cut;
                }
            }
        EXPECT_GT(edge, 20);  // the band holds the ring's soft outer edge
        EXPECT_EQ(differing, 0);
        SDL_FreeSurface(frames[0]);
        SDL_FreeSurface(frames[1]);
    }
}

}  // namespace
