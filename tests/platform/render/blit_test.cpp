#include "platform/render/blit.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using vk::blit::Box;
using vk::blit::Pack;
using vk::blit::Tint;

int Ch(std::uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 255);
}

// The blend in exact arithmetic, for one channel (shift) of one pixel.
double Expected(std::uint32_t s, std::uint32_t d, Tint t, bool blend, int shift) {
    const double mods[4] = {t.b / 255.0, t.g / 255.0, t.r / 255.0, t.a / 255.0};
    const double a = Ch(s, 24) * mods[3] / 255.0;
    const double src = shift == 24 ? 255.0 : Ch(s, shift) * mods[shift / 8];
    if (!blend) return Ch(s, shift) * mods[shift / 8];
    return src * a + Ch(d, shift) * (1 - a);
}

// Pixels of every kind: clear, solid, and see-through at many levels, varied colours.
std::vector<std::uint32_t> Mixed(int n, int seed) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(n));
    std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
    for (auto& p : px) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const std::uint32_t kind = x % 5;
        const auto a = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : (x >> 8) & 255);
        p = Pack(static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 24), static_cast<std::uint8_t>(x),
                 a);
    }
    return px;
}

// Like Mixed, but each kind of pixel (clear, solid, see-through) in runs of 5 to 20, as in pictures
// with margins and solid middles, so whole steps of solid or clear pixels come up.
std::vector<std::uint32_t> Runs(int n, int seed) {
    auto px = Mixed(n, seed);
    std::uint32_t x = 88172645u + static_cast<std::uint32_t>(seed);
    for (int i = 0; i < n;) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const int length = 5 + static_cast<int>(x % 16);
        const std::uint32_t kind = (x >> 8) % 3;
        for (int k = i; k < std::min(n, i + length); ++k) {
            auto& p = px[static_cast<std::size_t>(k)];
            const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : std::clamp<std::uint32_t>(p >> 24, 1, 254);
            p = (p & 0x00FFFFFFu) | a << 24;
        }
        i += length;
    }
    return px;
}

TEST(Blit, CopiesMatchExactBlending) {
    struct Case {
        const char* what;
        Tint tint;
        bool blend;
        double tolerance;  // rounded once; a tint rounds once more before the blend
        bool runs = false;  // the picture in runs of one kind (solid ones are stored as they are)
    } cases[] = {
        {"blended", {}, true, 0.5},
        {"blended, tinted and faded", {200, 90, 255, 128}, true, 1.0},
        {"blended, faded only", {255, 255, 255, 30}, true, 1.0},
        {"replaced", {}, false, 0},
        {"replaced, tinted", {128, 255, 7, 255}, false, 0.5},
        {"blended, runs", {}, true, 0.5, true},
        {"blended, tinted, runs", {200, 90, 255, 255}, true, 1.0, true},
        {"blended, faded only, runs", {255, 255, 255, 30}, true, 1.0, true},
    };
    for (const auto& c : cases)
        // Widths around the four-pixel steps (and for runs the eight-pixel ones), so the odd pixels at a
        // row's end are covered too.
        for (int w = 1; w <= (c.runs ? 19 : 11); ++w) {
            const int h = 23;
            auto src = c.runs ? Runs(w * h, w) : Mixed(w * h, w);
            auto dst = Mixed(w * h, 100 + w);
            const auto before = dst;
            vk::blit::Copy({dst.data(), w, w, h}, 0, 0, src.data(), w, w, h, {0, 0, w, h}, c.tint, c.blend);
            double worst = 0;
            for (std::size_t i = 0; i < dst.size(); ++i)
                for (int shift : {0, 8, 16, 24})
                    worst = std::max(worst, std::fabs(Ch(dst[i], shift) - Expected(src[i], before[i], c.tint,
                                                                                   c.blend, shift)));
            EXPECT_LE(worst, c.tolerance) << c.what << ", width " << w;
        }
}

TEST(Blit, FillsMatchExactBlendingAndKeepToTheirBox) {
    for (std::uint8_t alpha : {0, 1, 77, 128, 254, 255})
        for (bool blend : {true, false}) {
            const int w = 13, h = 9;
            auto dst = Mixed(w * h, alpha);
            const auto before = dst;
            const Tint c{250, 40, 130, alpha};
            // The box reaches past the surface's left edge; the clip cuts its right and bottom.
            vk::blit::Fill({dst.data(), w, w, h}, {-3, 2, 12, 10}, {0, 0, 7, 6}, c, blend);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * w + x);
                    const bool inside = x < 7 && y >= 2 && y < 6;
                    if (!inside) {
                        ASSERT_EQ(dst[i], before[i]) << x << "," << y;
                        continue;
                    }
                    for (int shift : {0, 8, 16, 24}) {
                        double want = Expected(Pack(c.r, c.g, c.b, c.a), before[i], {}, blend, shift);
                        ASSERT_LE(std::fabs(Ch(dst[i], shift) - want), 0.5)
                            << "alpha " << int{alpha} << (blend ? " blended" : " replaced") << " at " << x << "," << y;
                    }
                }
        }
}

// A picture partly off the surface and partly outside the clip: each pixel lands where it belongs.
TEST(Blit, ClippedCopyKeepsEachPixelInPlace) {
    const int sw = 6, sh = 5, w = 8, h = 7;
    std::vector<std::uint32_t> src(sw * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            src[static_cast<std::size_t>(y * sw + x)] =
                Pack(static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50), 9, 255);
    struct Case {
        int x, y;
        Box clip;
    } cases[] = {{-2, -1, {0, 0, w, h}}, {4, 3, {0, 0, w, h}}, {1, 1, {2, 2, 3, 2}}, {9, 0, {0, 0, w, h}}};
    for (const auto& c : cases) {
        std::vector<std::uint32_t> dst(w * h, Pack(1, 2, 3, 255));
        vk::blit::Copy({dst.data(), w, w, h}, c.x, c.y, src.data(), sw, sw, sh, c.clip, {}, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int u = x - c.x, v = y - c.y;
                const bool shown = u >= 0 && v >= 0 && u < sw && v < sh && x >= c.clip.x && y >= c.clip.y &&
                                   x < c.clip.x + c.clip.w && y < c.clip.y + c.clip.h;
                const std::uint32_t want = shown ? src[static_cast<std::size_t>(v * sw + u)] : Pack(1, 2, 3, 255);
                ASSERT_EQ(dst[static_cast<std::size_t>(y * w + x)], want)
                    << "at " << c.x << "," << c.y << ": pixel " << x << "," << y;
            }
    }
}

// What SDL's own blitter makes of the same blend, channel order included.
TEST(Blit, AgreesWithSdlsBlendingOnArgbSurfaces) {
    const int w = 37, h = 16;
    auto src = Mixed(w * h, 5), dst = Mixed(w * h, 6);
    for (auto& p : dst) p |= 0xFF000000u;  // an opaque target, as a screen is
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    auto theirs = dst;
    SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(theirs.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s && d);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(s, 255, 180, 60);
    SDL_SetSurfaceAlphaMod(s, 200);
    ASSERT_EQ(SDL_BlitSurface(s, nullptr, d, nullptr), 0);
    vk::blit::Copy({dst.data(), w, w, h}, 0, 0, src.data(), w, w, h, {0, 0, w, h}, {255, 180, 60, 200}, true);
    int worst = 0;
    for (std::size_t i = 0; i < dst.size(); ++i)
        for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(Ch(dst[i], shift) - Ch(theirs[i], shift)));
    EXPECT_LE(worst, 3);  // SDL rounds down after the tint and again after the blend
    SDL_FreeSurface(s);
    SDL_FreeSurface(d);
}

}  // namespace

namespace {

// A turned picture drawn from its tinted, premultiplied copy matches the same picture tinted as it is drawn.
TEST(Blit, PremultipliedTrianglesMatchTintedOnes) {
    const int tw = 9, th = 7, w = 40, h = 36;
    auto texels = Mixed(tw * th, 11);
    for (Tint tint : {Tint{}, Tint{255, 200, 61, 56}, Tint{10, 255, 128, 255}}) {
        std::vector<std::uint32_t> pre(texels.size());
        vk::blit::Premultiply(pre.data(), texels.data(), static_cast<int>(texels.size()), tint);
        const vk::blit::Corner corners[3] = {{2, 3, 0, 0}, {37, 9, 8, 1}, {11, 33, 2, 6}};
        std::vector<std::uint32_t> plain = Mixed(w * h, 12), premultiplied = plain;
        const vk::blit::Picture a{texels.data(), tw, tw, th}, b{pre.data(), tw, tw, th, true};
        vk::blit::Triangle({plain.data(), w, w, h}, corners, &a, {0, 0, w, h}, tint);
        vk::blit::Triangle({premultiplied.data(), w, w, h}, corners, &b, {0, 0, w, h}, tint);
        int worst = 0, changed = 0;
        const auto before = Mixed(w * h, 12);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            changed += plain[i] != before[i];
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(Ch(plain[i], shift) - Ch(premultiplied[i], shift)));
        }
        EXPECT_LE(worst, 1) << int{tint.a};
        EXPECT_GT(changed, 200) << int{tint.a};
    }
}

}  // namespace

namespace {

// Leaving holes in a copy changes only the pixels inside them: every other one is the plain copy's.
TEST(Blit, CopyAroundHolesLeavesOnlyTheHolesAlone) {
    const int w = 30, h = 20;
    auto src = Mixed(w * h, 21);
    struct Case {
        const char* what;
        std::vector<Box> holes;
        Box clip;
    } cases[] = {
        {"none", {}, {0, 0, w, h}},
        {"overlapping, out of order", {{12, 2, 10, 9}, {3, 5, 12, 4}, {14, 0, 3, 20}}, {0, 0, w, h}},
        {"past the edges", {{-5, -5, 9, 9}, {25, 15, 10, 10}}, {0, 0, w, h}},
        {"inside another, clipped", {{4, 4, 20, 12}, {8, 6, 2, 2}}, {2, 1, 24, 17}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> plain(w * h, Pack(9, 9, 9, 255)), around = plain;
        vk::blit::Copy({plain.data(), w, w, h}, 0, 0, src.data(), w, w, h, c.clip, {}, false);
        vk::blit::CopyAround({around.data(), w, w, h}, 0, 0, src.data(), w, w, h, c.clip, c.holes.data(),
                             static_cast<int>(c.holes.size()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool inHole = false;
                for (const Box& b : c.holes) inHole |= x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
                const std::size_t i = static_cast<std::size_t>(y * w + x);
                ASSERT_EQ(around[i], inHole ? Pack(9, 9, 9, 255) : plain[i]) << c.what << " at " << x << "," << y;
            }
    }
}

}  // namespace

namespace {

// A copy kept to some boxes (what changed) and around others (what is drawn over it later) changes
// exactly the pixels inside the first and outside the second.
TEST(Blit, CopyWithinBoxesTouchesOnlyThemLessTheHoles) {
    const int w = 40, h = 24;
    auto src = Mixed(w * h, 33);
    struct Case {
        const char* what;
        std::vector<Box> within, holes;
        Box clip;
    } cases[] = {
        {"no boxes: nothing", {}, {}, {0, 0, w, h}},
        {"two apart", {{2, 2, 5, 5}, {20, 10, 8, 6}}, {}, {0, 0, w, h}},
        {"overlapping, touching, out of order",
         {{15, 3, 10, 10}, {5, 5, 12, 4}, {25, 3, 4, 10}},
         {},
         {0, 0, w, h}},
        {"with holes inside and across",
         {{0, 0, 30, 20}},
         {{4, 4, 6, 6}, {8, 2, 30, 3}, {-3, 15, 10, 20}},
         {0, 0, w, h}},
        {"a hole over a whole box", {{3, 3, 4, 4}, {10, 3, 5, 5}}, {{2, 2, 6, 6}}, {0, 0, w, h}},
        {"past the edges, clipped", {{-4, -4, 12, 12}, {35, 20, 20, 20}}, {{0, 0, 3, 3}}, {1, 1, 36, 21}},
    };
    for (const auto& c : cases) {
        const std::uint32_t old = Pack(9, 9, 9, 255);
        std::vector<std::uint32_t> out(w * h, old);
        vk::blit::RegionScratch scratch;
        vk::blit::CopyWithin({out.data(), w, w, h}, 0, 0, src.data(), w, w, h, c.clip, c.within.data(),
                             static_cast<int>(c.within.size()), c.holes.data(),
                             static_cast<int>(c.holes.size()), scratch);
        auto inside = [](const std::vector<Box>& boxes, int x, int y) {
            for (const Box& b : boxes)
                if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
            return false;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool copied =
                    inside(c.within, x, y) && !inside(c.holes, x, y) && inside({c.clip}, x, y);
                const std::size_t i = static_cast<std::size_t>(y * w + x);
                ASSERT_EQ(out[i], copied ? src[i] : old) << c.what << " at " << x << "," << y;
            }
    }
}

// Rows stretched only up or down by our own loop are SDL's linear stretch exactly, made whole or a
// few rows at a time, mirrored either way, taller or shorter than the picture.
TEST(Blit, StretchedRowsAreSdlsLinearStretch) {
    struct Case {
        int w, srcH, h;
        bool flipX, flipY;
    } cases[] = {
        {16, 96, 1988, false, false}, {1, 96, 500, false, false}, {7, 5, 6, true, false},
        {5, 40, 13, false, true},     {3, 1, 9, true, true},      {9, 2, 2000, false, false},
    };
    for (const auto& c : cases) {
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.srcH, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(src && big);
        auto px = Mixed(c.w * c.srcH, c.h);
        for (int y = 0; y < c.srcH; ++y)
            std::memcpy(static_cast<std::uint8_t*>(src->pixels) + y * src->pitch, px.data() + y * c.w,
                        static_cast<std::size_t>(c.w) * 4);
        ASSERT_EQ(SDL_SoftStretchLinear(src, nullptr, big, nullptr), 0) << SDL_GetError();
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(c.w * c.h)), parts = whole;
        const auto* in = static_cast<const std::uint8_t*>(src->pixels);
        vk::blit::StretchRows(whole.data(), c.w, in, src->pitch, c.w, c.srcH, c.h, 0, c.h, c.flipX, c.flipY);
        for (int y = 0; y < c.h; y += 3)
            vk::blit::StretchRows(parts.data(), c.w, in, src->pitch, c.w, c.srcH, c.h, y, y + 3, c.flipX,
                                  c.flipY);
        EXPECT_EQ(whole, parts) << c.w << "x" << c.h;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const std::uint8_t* p = static_cast<const std::uint8_t*>(big->pixels) +
                                        (c.flipY ? c.h - 1 - y : y) * big->pitch +
                                        (c.flipX ? c.w - 1 - x : x) * 4;
                ASSERT_EQ(whole[static_cast<std::size_t>(y * c.w + x)], Pack(p[0], p[1], p[2], p[3]))
                    << c.w << "x" << c.srcH << " -> " << c.h << " at " << x << "," << y;
            }
        SDL_FreeSurface(src);
        SDL_FreeSurface(big);
    }
}

}  // namespace

namespace {

// Passing over blocks whose texels are all clear, four or eight pixels a step elsewhere, a turned
// picture draws exactly what the pixel-by-pixel loop draws, at any turn, cut by a clip or not, its
// texel points inside the picture or far past its edges.
TEST(Blit, TurnedPicturesPassOverTheirClearPartsAndDrawTheSame) {
    const int pw = 40, ph = 36;
    // A ring: clear inside and out, solid and see-through texels on it; two edges see-through.
    std::vector<std::uint32_t> ring(static_cast<std::size_t>(pw * ph));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const double d = std::hypot(x - 19.5, y - 17.5);
            auto a = static_cast<std::uint8_t>(d >= 11 && d < 16 ? (d < 13 ? 255 : 40 + (x * 13) % 200) : 0);
            if (x == 0 || y == ph - 1) a = 90;  // edges texel points far past the picture come to
            ring[static_cast<std::size_t>(y * pw + x)] =
                Pack(static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 7), 200, a);
        }
    std::vector<std::uint32_t> ready(ring.size());
    vk::blit::Premultiply(ready.data(), ring.data(), static_cast<int>(ring.size()), {230, 180, 255, 140});
    std::vector<std::uint32_t> counts(vk::blit::FilledCounts(pw, ph));
    vk::blit::CountFilled(counts.data(), ready.data(), pw, ph);
    EXPECT_EQ(counts.back(), static_cast<std::uint32_t>(std::count_if(
                                 ready.begin(), ready.end(), [](std::uint32_t p) { return p >> 24; })));
    const int w = 100, h = 90;
    const auto ground = Mixed(w * h, 5);
    struct Case {
        double turn;
        Box clip;
        float reach = 1;  // texel points spread this many times the picture (clamped to its edges)
    } cases[] = {{0, {0, 0, w, h}},   {17, {0, 0, w, h}},  {45, {0, 0, w, h}},     {90, {0, 0, w, h}},
                 {133, {0, 0, w, h}}, {270, {0, 0, w, h}}, {61, {13, 22, 51, 37}}, {200, {-5, 40, 200, 9}},
                 {29, {0, 0, w, h}, 3}, {151, {0, 0, w, h}, 4000}};
    for (const auto& c : cases) {
        vk::blit::Corner q[4];
        const double r = c.turn * 3.14159265358979 / 180, cs = std::cos(r), sn = std::sin(r);
        const double lx[4] = {-31, 31, 31, -31}, ly[4] = {-27, -27, 27, 27};
        const float u0 = (pw - 1.f) * (1 - c.reach) / 2, v0 = (ph - 1.f) * (1 - c.reach) / 2;
        for (int k = 0; k < 4; ++k)
            q[k] = {static_cast<float>(50.3 + lx[k] * cs - ly[k] * sn),
                    static_cast<float>(44.6 + lx[k] * sn + ly[k] * cs),
                    u0 + (k == 1 || k == 2 ? (pw - 1.f) * c.reach : 0.f), v0 + (k >= 2 ? (ph - 1.f) * c.reach : 0.f)};
        vk::blit::Picture one{ready.data(), pw, pw, ph, true};
        vk::blit::Picture skipping = one;
        skipping.filled = counts.data();
        const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
        // Pixel by pixel, then passing over clear blocks four and (where the processor has them)
        // eight pixels a step.
        std::vector<std::uint32_t> plain = ground, fast[2] = {ground, ground};
        for (int wide = 0; wide < 2; ++wide) {
            vk::blit::AllowWideSteps(wide == 1);
            for (const auto& tri : halves) {
                const vk::blit::Corner t[3] = {q[tri[0]], q[tri[1]], q[tri[2]]};
                if (wide == 0) vk::blit::Triangle({plain.data(), w, w, h}, t, &one, c.clip, {});
                vk::blit::Triangle({fast[wide].data(), w, w, h}, t, &skipping, c.clip, {});
            }
        }
        vk::blit::AllowWideSteps(true);
        EXPECT_EQ(plain, fast[1]) << "turned " << c.turn << ", eight a step";
        EXPECT_NE(plain, ground) << c.turn;
        EXPECT_EQ(plain, fast[0]) << "turned " << c.turn;
    }
}

}  // namespace

namespace {

// Eight pixels a step (where the processor has them) blend exactly as four a step do, for copies
// tinted or not and fills, at widths around both step sizes.
TEST(Blit, WideStepsBlendTheSameAsNarrowOnes) {
    if (!vk::blit::WideSteps()) GTEST_SKIP() << "no wide steps on this processor";
    const int w = 37, h = 9;
    const auto src = Mixed(w * h, 71), runs = Runs(w * h, 73), ground = Mixed(w * h, 72);
    const Tint tints[] = {{}, {200, 90, 255, 128}, {255, 255, 255, 30}, {200, 90, 255, 255}};
    std::vector<std::uint32_t> column(h);
    for (int y = 0; y < h; ++y) column[static_cast<std::size_t>(y)] = y % 3 ? Pack(9, 99, 199, 255) : src[y];
    for (int width : {1, 7, 8, 9, 15, 16, 17, 37}) {
        std::vector<std::uint32_t> out[2];
        for (int wide = 0; wide < 2; ++wide) {
            vk::blit::AllowWideSteps(wide == 1);
            out[wide] = ground;
            const vk::blit::Surface dst{out[wide].data(), w, w, h};
            for (int k = 0; k < 4; ++k) {
                vk::blit::Copy(dst, k, k * 2, src.data(), w, width, 2, {0, 0, w, h}, tints[k], true);
                vk::blit::Copy(dst, k, k * 2 + 1, runs.data(), w, width, 1, {0, 0, w, h}, tints[k], true);
            }
            vk::blit::Fill(dst, {1, 0, width, h}, {0, 0, w, h}, {30, 200, 90, 77}, true);
            vk::blit::Fill(dst, {0, 2, width, 2}, {0, 0, w, h}, {30, 200, 90, 255}, false);
            vk::blit::FillRows(dst, 0, 0, column.data(), width, h, {0, 0, w, 5}, {}, true);
        }
        vk::blit::AllowWideSteps(true);
        EXPECT_EQ(out[0], out[1]) << width << " wide";
    }
}

}  // namespace
