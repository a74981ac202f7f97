/*
 * Checks generated shape sprites against the analytic coverage function they are painted from,
 * first at chosen points and then texel by texel. Resolution scale, sprite cache and display size
 * are shared state outside the tests, so a fixture resets them around each of its tests. Later
 * tests build on the earlier idea: the coverage grid is compared with single coverage calls, and
 * the cut-down rounded panel with the full one, both as textures and as rendered frames. The last
 * test stands apart from the fixture and compares the float-to-byte rounding with the standard
 * library's.
 */
#include "platform/render/procedural_art.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/display.hpp"
#include "platform/render/renderer.hpp"
#include "render_test_util.hpp"

namespace {

using vk::ShapeKind;
namespace Art = vk::ProceduralArt;

class ProceduralArtTest : public ::testing::Test {
  protected:
    ProceduralArtTest() {
        vk::Display::SetSize(540, 960);
        // A scale of 0 lets the resolution follow the display height, so the size set just before
        // decides how many texels a sprite gets until a test sets a scale of its own.
        Art::SetResolutionScale(0);
        Art::ClearCache();
    }
    // Puts back the same state the constructor set, so a scale or window size chosen by one test
    // does not reach whatever runs next in the process.
    ~ProceduralArtTest() override {
        Art::SetResolutionScale(0);
        Art::ClearCache();
        vk::Display::SetSize(540, 960);
    }
};

// Radius, thickness, angle and points keep the struct's own defaults. At the default 100 by 100,
// the probe points in the tests read as percentages of the shape.
vk::ShapeDesc Desc(ShapeKind k, float w = 100, float h = 100) {
    vk::ShapeDesc d;
    d.kind = k;
    d.width = w;
    d.height = h;
    return d;
}

TEST_F(ProceduralArtTest, ShapesCoverTheirInsideAndNotTheirOutside) {
    auto ring = Desc(ShapeKind::Ring);
    // The probe at (50, 95) is 45 from the centre, inside a band 10 wide along the rim at 50,
    // while the centre itself must be empty.
    ring.thickness = 10;
    auto rounded = Desc(ShapeKind::RoundedRect, 200, 100);
    // The corner's arc is centred at (30, 30), so the probe at (2, 2) is about 39.6 away from it
    // and falls outside the radius of 30, though it is within the bounding rectangle.
    rounded.radius = 30;
    struct Case {
        const char* what;
        vk::ShapeDesc desc;
        vk::Vec2 inside, outside;
    } cases[] = {
        {"rounded", rounded, {100, 50}, {2, 2}},  // corner cut away
        {"rounded edge", rounded, {100, 1}, {199.9f, 99.9f}},
        {"circle", Desc(ShapeKind::Circle), {50, 50}, {5, 5}},
        {"ring", ring, {50, 95}, {50, 50}},                   // hollow middle
        {"star", Desc(ShapeKind::Star), {50, 50}, {50, 25}},  // between the two lower points
        {"star tip", Desc(ShapeKind::Star), {50, 97}, {20, 80}},
        {"crown", Desc(ShapeKind::Crown), {50, 30}, {50, 5}},
        {"crown notch", Desc(ShapeKind::Crown), {50, 80}, {38, 70}},
        {"diamond", Desc(ShapeKind::Diamond), {50, 50}, {5, 10}},
        {"arrow", Desc(ShapeKind::Arrow), {80, 50}, {20, 80}},
        {"heart", Desc(ShapeKind::Heart), {50, 50}, {10, 10}},
        {"play", Desc(ShapeKind::Play), {50, 50}, {85, 85}},
        {"pause", Desc(ShapeKind::Pause), {32, 50}, {50, 50}},
        {"close", Desc(ShapeKind::Close), {50, 50}, {50, 20}},
        {"check", Desc(ShapeKind::Check), {40, 25}, {40, 70}},
        {"plus", Desc(ShapeKind::Plus), {50, 80}, {20, 20}},
        {"lock", Desc(ShapeKind::Lock), {50, 30}, {50, 70}},
        {"chevron", Desc(ShapeKind::Chevron), {32, 50}, {70, 50}},
        {"gear", Desc(ShapeKind::Gear), {50, 75}, {50, 50}},  // ring of teeth, hole in the middle
    };
    for (const auto& c : cases) {
        // Coverage takes the shape's own coordinates, with y growing upward from the bottom edge.
        // The limits of 0.99 and 0.01 need probes that are clear of the blended edge.
        EXPECT_GT(Art::Coverage(c.desc, c.inside.x, c.inside.y), 0.99f) << c.what;
        EXPECT_LT(Art::Coverage(c.desc, c.outside.x, c.outside.y), 0.01f) << c.what;
    }
}

TEST_F(ProceduralArtTest, ArrowTurnsWithItsAngle) {
    auto up = Desc(ShapeKind::Arrow);
    // The angle is in degrees and turns anticlockwise: the head that points right at 0 moves to
    // high y at 90, and the place it left becomes empty.
    up.angle = 90;
    EXPECT_GT(Art::Coverage(up, 50, 85), 0.99f);  // the head is at the top
    EXPECT_LT(Art::Coverage(up, 85, 50), 0.01f);
}

TEST_F(ProceduralArtTest, EdgesAreAntiAliased) {
    // One texel per reference pixel makes the circle 64 texels wide, so column 32 is at its centre
    // and the loop below walks the left half.
    Art::SetResolutionScale(1);
    auto s = Art::Circle(64);
    SDL_Surface* surf = s->texture->surface();
    int partial = 0;
    int lastAlpha = -1;
    bool monotone = true;
    // Along the middle row from the left edge to the centre, alpha only grows.
    for (int x = 0; x < 32; ++x) {
        int a = rendertest::At(surf, x, 32).a;
        if (a > 0 && a < 255) ++partial;
        if (a < lastAlpha) monotone = false;
        lastAlpha = a;
    }
    // A hard edge would jump from 0 straight to 255 and leave no partial texel; the monotone check
    // also catches a blend that dips on its way in.
    EXPECT_GE(partial, 1);
    EXPECT_TRUE(monotone);
    EXPECT_EQ(rendertest::At(surf, 32, 32), (rendertest::Px{255, 255, 255, 255}));
    EXPECT_EQ(rendertest::At(surf, 0, 0).a, 0);
}

TEST_F(ProceduralArtTest, ResolutionFollowsTheWindowAndNaturalSizeDoesNot) {
    auto small = Art::Circle(100);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->texture->width(), 50);  // 960 / 1920 texels per reference pixel
    EXPECT_EQ(Art::Circle(100), small);      // cached
    // Doubling the height from 960 to 1920 raises the scale from 0.5 to 1, so the same request now
    // needs 100 texels instead of 50.
    vk::Display::SetSize(1080, 1920);
    auto big = Art::Circle(100);
    EXPECT_EQ(big->texture->width(), 100);
    EXPECT_NE(big, small);
    // Layout relies on the size in units, which must stay 1 for 100 reference pixels however many
    // texels hold the picture.
    for (auto& s : {small, big}) {
        EXPECT_NEAR(s->size().x, 1.0f, 1e-5f);
        EXPECT_NEAR(s->size().y, 1.0f, 1e-5f);
    }
    // Both resolutions stay cached side by side, and the repeated request above added no entry.
    EXPECT_EQ(Art::cacheSize(), 2u);
    // A zero or negative side gives a null sprite, which callers have to expect.
    EXPECT_EQ(Art::Circle(0), nullptr);
    EXPECT_EQ(Art::RoundedRect(-5, 10, 2), nullptr);
}

TEST_F(ProceduralArtTest, RoundedRectIsNineSlicedAlongItsCorners) {
    Art::SetResolutionScale(1);
    auto s = Art::RoundedRect(100, 60, 20);
    // The border is one texel more than the radius of 20, so the whole curve lies in the corner
    // pieces and only straight edge is stretched.
    EXPECT_EQ(s->border.left, 21);
    EXPECT_EQ(s->border.top, 21);
    EXPECT_EQ(s->border.right, 21);
    EXPECT_EQ(s->border.bottom, 21);
    // A radius larger than half the rect stays inside the texture.
    auto pill = Art::RoundedRect(100, 20, 50);
    // Opposite borders that added up to more than the texture would make the slices overlap. Here
    // a radius of 50 meets a height of only 20.
    EXPECT_LE(pill->border.top + pill->border.bottom, 20);
    EXPECT_LE(pill->border.left + pill->border.right, 100);
}

// Each texel is the shape's coverage at its centre, even where the painter
// skips whole runs of empty or full texels.
TEST_F(ProceduralArtTest, EveryTexelIsTheCoverageAtItsCentre) {
    Art::SetResolutionScale(1);  // one texel per reference pixel: Coverage's own units
    // The description is taken by value, so each case changes its own copy. Angle and points are
    // written even when left out, as 0 and 5.
    auto with = [](vk::ShapeDesc d, float radius, float thickness, float angle = 0, int points = 5) {
        d.radius = radius;
        d.thickness = thickness;
        d.angle = angle;
        d.points = points;
        return d;
    };
    // Widths are whole numbers because the texture's width is later required to equal them exactly
    // at this scale.
    const vk::ShapeDesc cases[] = {
        with(Desc(ShapeKind::RoundedRect, 301, 97), 24, 0),
        with(Desc(ShapeKind::RoundedRect, 120, 260), 30, 6),  // an outline: hollow middle
        with(Desc(ShapeKind::RoundedRect, 90, 20), 50, 0),    // a pill
        with(Desc(ShapeKind::RoundedRect, 64, 301), 16, 0),   // long straight sides
        with(Desc(ShapeKind::RoundedRect, 41, 41), 0.9f, 0),  // corners of about a texel
        Desc(ShapeKind::Circle, 77, 77),
        with(Desc(ShapeKind::Ring, 180, 180), 0, 9),
        with(Desc(ShapeKind::Star, 161, 161), 0, 0, 0, 7),
        Desc(ShapeKind::Crown, 150, 110),
        Desc(ShapeKind::Diamond, 75, 65),
        with(Desc(ShapeKind::Arrow, 140, 90), 0, 0, 33),
        Desc(ShapeKind::Heart, 140, 140),
        Desc(ShapeKind::Play), Desc(ShapeKind::Pause), Desc(ShapeKind::Close), Desc(ShapeKind::Check),
        Desc(ShapeKind::Plus), Desc(ShapeKind::Lock),
        with(Desc(ShapeKind::Chevron, 100, 100), 0, 0, -90),
        Desc(ShapeKind::Gear, 131, 131),
    };
    for (const auto& d : cases) {
        auto sprite = Art::Get(d);
        ASSERT_TRUE(sprite);
        SDL_Surface* surf = sprite->texture->surface();
        const int w = surf->w, h = surf->h;
        ASSERT_EQ(w, static_cast<int>(d.width));
        int wrong = 0, edge = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // Row 0 is the top of the surface while coverage counts y from the bottom, so the
                // row is flipped: with a height of 97, row 0 samples y 96.5 and row 96 samples y
                // 0.5.
                const float cov = Art::Coverage(d, static_cast<float>(col) + 0.5f, static_cast<float>(h - row) - 0.5f);
                const auto want = static_cast<int>(std::lround(cov * 255.f));
                const auto got = rendertest::At(surf, col, row);
                // Colour must be white even where alpha is 0; only alpha carries the shape.
                if (got.a != want || got.r != 255 || got.g != 255 || got.b != 255) ++wrong;
                if (want > 0 && want < 255) ++edge;
            }
        EXPECT_EQ(wrong, 0) << static_cast<int>(d.kind) << " " << d.width << "x" << d.height;
        // Guards the comparison itself: without partly covered texels it would say nothing about
        // edges.
        EXPECT_GT(edge, 0) << static_cast<int>(d.kind);
    }
}

TEST_F(ProceduralArtTest, CoverageGridIsCoverageAtEachTexelCentre) {
    auto rounded = Desc(ShapeKind::RoundedRect, 300, 120);
    rounded.radius = 40;
    auto outline = rounded;
    outline.thickness = 5;
    const struct {
        vk::ShapeDesc desc;
        float scale;
    } cases[] = {
        {Desc(ShapeKind::Star, 84, 84), 0.5f},  {Desc(ShapeKind::Crown, 84, 84), 0.37f},
        {Desc(ShapeKind::Heart, 60, 60), 1.3f}, {rounded, 0.5f},
        {outline, 0.73f},                       {Desc(ShapeKind::Gear, 90, 90), 1.f},
    };
    for (const auto& c : cases) {
        // Rounding means the grid need not fit the shape exactly: 84 at 0.37 is 31.08 and becomes
        // 31 cells. Rows are measured from the bottom, so the difference shows at the top.
        const int w = static_cast<int>(std::lround(c.desc.width * c.scale));
        const int h = static_cast<int>(std::lround(c.desc.height * c.scale));
        // Coverage lies between 0 and 1, so a cell the call leaves unwritten keeps -1 and is
        // counted as wrong.
        std::vector<float> grid(static_cast<std::size_t>(w * h), -1.f);
        Art::CoverageGrid(c.desc, w, h, c.scale, grid.data());
        int wrong = 0, edge = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                // Dividing by the scale brings a cell's centre back to the shape's units: at 0.5,
                // column 0 samples x 1 and column 1 samples x 3.
                const float want = Art::Coverage(c.desc, (static_cast<float>(col) + 0.5f) / c.scale,
                                                 (static_cast<float>(h - row) - 0.5f) / c.scale);
                const float got = grid[static_cast<std::size_t>(row * w + col)];
                // The floats are compared exactly, so the grid's values may not differ from single
                // calls even by a rounding step.
                if (got != want) ++wrong;
                if (want > 0 && want < 1) ++edge;
            }
        EXPECT_EQ(wrong, 0) << static_cast<int>(c.desc.kind) << " at " << c.scale;
        EXPECT_GT(edge, 0);
    }
}

// The cut-down panel, its middle stretched back, is the full picture: texel
// for texel, and drawn nine-sliced (at its own size and larger) pixel for pixel.
TEST_F(ProceduralArtTest, SlicedRoundedRectDrawsAsTheFullOne) {
    const struct {
        float w, h, radius, outline, scale;
    } cases[] = {
        {220, 180, 24, 0, 1}, {301, 97, 30, 4, 1}, {880, 300, 48, 0, 0.5f}, {200, 90, 6, 14, 1},
    };
    auto renderer = vk::Renderer::CreateOffscreen(320, 240);
    ASSERT_TRUE(renderer);
    for (const auto& c : cases) {
        // Must come before the sprites are requested, since they are painted at the scale in force
        // at that moment.
        Art::SetResolutionScale(c.scale);
        auto full = Art::RoundedRect(c.w, c.h, c.radius, c.outline);
        auto cut = Art::RoundedRectSliced(c.w, c.h, c.radius, c.outline);
        ASSERT_TRUE(full && cut);
        ASSERT_NE(full, cut);
        EXPECT_EQ(Art::RoundedRectSliced(c.w, c.h, c.radius, c.outline), cut);  // cached
        EXPECT_EQ(cut->border.left, full->border.left);
        EXPECT_EQ(cut->border.top, full->border.top);
        EXPECT_FLOAT_EQ(cut->pixelsPerUnit, full->pixelsPerUnit);
        SDL_Surface* f = full->texture->surface();
        SDL_Surface* s = cut->texture->surface();
        // If nothing had been cut away, the comparisons below would pass without testing the
        // stretch.
        ASSERT_LT(s->w, f->w);
        const int b = static_cast<int>(full->border.left);
        // Full texel x comes from: itself on the left, shifted on the right, column b between.
        auto from = [b](int x, int fullSize, int cutSize) {
            if (x <= b) return x;
            // The right piece holds the cut's last cutSize - b - 1 columns. With b 25, a full size
            // of 220 and a cut of 51, columns from 195 on map to 26 and up, and 26 to 194 all read
            // column 25.
            if (x >= fullSize - (cutSize - b - 1)) return x - (fullSize - cutSize);
            return b;
        };
        int wrong = 0;
        for (int y = 0; y < f->h; ++y)
            for (int x = 0; x < f->w; ++x)
                if (!(rendertest::At(f, x, y) == rendertest::At(s, from(x, f->w, s->w), from(y, f->h, s->h))))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;

        // Drawn through the renderer's nine-slice path, tinted, over a ground.
        for (float grow : {0.f, 37.f}) {
            SDL_Surface* shots[2] = {};
            for (int i = 0; i < 2; ++i) {
                const auto& sprite = i == 0 ? full : cut;
                const int id = renderer->AddPass(vk::kBoardPass, [&](vk::Renderer& g) {
                    vk::Quad ground;
                    ground.rect = {0, 0, 320, 240};
                    ground.color = vk::Color::Hex(0x3A5069);
                    g.Draw(ground);
                    vk::Quad q;
                    q.texture = sprite->texture.get();
                    // Both sprites get a rectangle based on the full texture's size, otherwise the
                    // shots could not match. The caps keep it within the 320 by 240 target after
                    // the offset of 10.
                    q.rect = {0, 0, std::min(300.f, static_cast<float>(f->w) + grow),
                              std::min(220.f, static_cast<float>(f->h) + grow)};
                    q.transform = vk::Mat2D::TRS({10, 10}, 0, {1, 1});
                    q.color = vk::Color::Hex(0x1A1C21, 0.74f);
                    g.DrawNineSlice(q, sprite->border, 1.f);
                });
                renderer->RenderFrame();
                // The pass holds references to locals of this iteration, and left in place it
                // would also draw the full sprite into the second shot.
                renderer->RemovePass(id);
                shots[i] = renderer->ReadPixels();
                ASSERT_TRUE(shots[i]);
            }
            int differ = 0;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x)
                    if (!(rendertest::At(shots[0], x, y) == rendertest::At(shots[1], x, y))) ++differ;
            EXPECT_EQ(differ, 0) << c.w << "x" << c.h << " grown by " << grow;
            // ReadPixels hands over surfaces that the caller has to free.
            for (auto* shot : shots) SDL_FreeSurface(shot);
        }
    }
}

TEST(UnitByte, RoundsAsLroundDoes) {
    int wrong = 0;
    for (int k = 0; k <= 255; ++k) {
        // Around each half step, and across the step itself.
        const float half = (static_cast<float>(k) + 0.5f) / 255.f;
        float v = half;
        // Starts 8 float steps below the half step, so the 16 values tried run from 8 below to 7
        // above it, where the result changes from k to k + 1. For k 255 they exceed 1 and clamp.
        for (int i = 0; i < 8; ++i) v = std::nextafter(v, 0.f);
        for (int i = 0; i < 16; ++i, v = std::nextafter(v, 2.f))
            if (vk::UnitByte(v) != std::lround(vk::Clamp01(v) * 255.f)) ++wrong;
        const float at = static_cast<float>(k) / 255.f;
        // A byte turned into a float by dividing by 255 must come back unchanged.
        if (vk::UnitByte(at) != k) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(vk::UnitByte(-3), 0);
    EXPECT_EQ(vk::UnitByte(7), 255);
    // The expected value is written out because lround gives no specified result for NaN.
    EXPECT_EQ(vk::UnitByte(std::nanf("")), 0);
}

}  // namespace
