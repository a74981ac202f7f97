/*
 * Checks vk::stretch::ToArgb against SDL's software scaling, against itself with wide steps off
 * and on, and against alphas worked out by hand. Pictures come from Noise, whose bytes depend on
 * the size alone, so a failing case fails again on the next run. Sources are RGBA bytes with a
 * pitch, results are packed 32-bit values with alpha on top, and the comparisons translate between
 * the two. The wide step switch is shared state outside the calls, so the test that turns it off
 * also puts it back on.
 */
#include "platform/render/stretch.hpp"

#include "platform/render/blit.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A picture of varied colours and alphas, RGBA32.
SDL_Surface* Noise(int w, int h) {
    // The caller owns the surface and frees it with SDL_FreeSurface.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // The size goes into the seed, so pictures of different shape differ: 22x30 adds 22 * 131 + 30
    // = 2912.
    std::uint32_t x = 88172645u + static_cast<std::uint32_t>(w * 131 + h);
    for (int y = 0; y < h; ++y) {
        // Rows are reached through the pitch, which SDL may make longer than w * 4 bytes.
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int i = 0; i < w * 4; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // Bits 7 to 14 of the state become the byte, alpha bytes included, so most pictures
            // are partly transparent.
            row[i] = static_cast<std::uint8_t>(x >> 7);
        }
    }
    return s;
}

// Copies are made by our own scaling where SDL's would need a surface of its own: the two must
// give the same pixels, so a kept copy draws what SDL scaling draws.
TEST(Stretch, GivesWhatSdlsSoftwareScalingGives) {
    struct Case {
        int sw, sh, w, h;
        bool smooth;
    } cases[] = {
        {19, 28, 20, 30, true},   {19, 28, 18, 26, true},  {140, 33, 147, 34, true}, {85, 85, 32, 32, true},
        {7, 50, 4, 884, true},    {1, 229, 1, 230, true},  {11, 11, 22, 22, true},   {2, 7, 1, 3, true},
        {1, 1, 5, 3, true},       {3, 1, 9, 1, true},      {216, 444, 540, 1110, true},
        {8, 8, 48, 80, false},    {19, 28, 20, 30, false}, {85, 63, 52, 38, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h
                                        << (c.smooth ? " smooth" : " nearest"));
        // Three columns and two rows more than the case needs leave noise on all sides of the
        // rectangle taken at (2, 1). A scaler reading past the rectangle's edge would blend in
        // foreign texels and differ from SDL.
        SDL_Surface* src = Noise(c.sw + 3, c.sh + 2);
        const SDL_Rect from{2, 1, c.sw, c.sh};
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect to{0, 0, c.w, c.h};
        ASSERT_EQ(c.smooth ? SDL_SoftStretchLinear(src, &from, sdl, &to) : SDL_SoftStretch(src, &from, sdl, &to), 0);
        // The same rectangle without a rectangle argument: the pointer moves down one row and
        // right 8 bytes, while the pitch stays that of the whole surface.
        const vk::stretch::Source in{static_cast<const std::uint8_t*>(src->pixels) + from.y * src->pitch + from.x * 4,
                                     src->pitch, c.sw, c.sh};
        // Mirrored both ways too: the same pixels, each at its mirrored place.
        for (int flip = 0; flip < 2; ++flip) {
            std::vector<std::uint32_t> ours(static_cast<std::size_t>(c.w * c.h));
            vk::stretch::ToArgb(in, ours.data(), c.w, c.h, c.smooth, flip != 0, flip != 0);
            int differing = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const auto* p = static_cast<const std::uint8_t*>(sdl->pixels) + y * sdl->pitch + x * 4;
                    // With w = 20, SDL's column 0 is looked up in our column 19 when mirrored;
                    // rows go the same way.
                    const int ox = flip ? c.w - 1 - x : x, oy = flip ? c.h - 1 - y : y;
                    const std::uint32_t q = ours[static_cast<std::size_t>(oy * c.w + ox)];
                    // SDL's bytes lie in memory as R, G, B, A, ours are shifted out of one value
                    // as A, R, G, B from the top. A pixel counts once however many channels
                    // differ.
                    differing += p[0] != ((q >> 16) & 255) || p[1] != ((q >> 8) & 255) || p[2] != (q & 255) ||
                                 p[3] != (q >> 24);
                }
            EXPECT_EQ(differing, 0) << (flip ? "mirrored" : "upright");
        }
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(src);
    }
}

// Several pixels a step where the processor has them: exactly the pixel loop's pixels and alphas,
// at odd widths, past a stretch of columns worked out at once, mirrored either way.
TEST(Stretch, WideStepsGiveThePixelLoopsPixels) {
    struct Case {
        int sw, sh, w, h;
        bool opaque;
    } cases[] = {{19, 28, 21, 31, false}, {140, 33, 147, 34, true},  {300, 5, 601, 9, false},
                 {85, 85, 32, 33, true},  {1, 9, 1, 17, false},      {2, 1, 7, 1, true},
                 {520, 96, 533, 98, true}, {64, 64, 63, 63, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h);
        SDL_Surface* src = Noise(c.sw, c.sh);
        if (c.opaque)
            for (int y = 0; y < c.sh; ++y)
                for (int x = 0; x < c.sw; ++x) static_cast<std::uint8_t*>(src->pixels)[y * src->pitch + x * 4 + 3] = 255;
        const vk::stretch::Source in{static_cast<const std::uint8_t*>(src->pixels), src->pitch, c.sw, c.sh};
        // Bit 0 is one mirror flag and bit 1 the other, so 0 to 3 covers none, each alone, and
        // both.
        for (int flip = 0; flip < 4; ++flip) {
            std::vector<std::uint32_t> out[2];
            std::uint8_t alphas[2];
            for (int wide = 0; wide < 2; ++wide) {
                vk::blit::AllowWideSteps(wide == 1);
                // Both buffers start with the same filler, so a pixel that just one of the two
                // paths leaves unwritten shows as a difference.
                out[wide].assign(static_cast<std::size_t>(c.w * c.h), 0x12345678u);
                alphas[wide] = vk::stretch::ToArgb(in, out[wide].data(), c.w, c.h, true, flip & 1, flip & 2);
            }
            vk::blit::AllowWideSteps(true);
            EXPECT_EQ(out[0], out[1]) << "mirrored " << flip;
            EXPECT_EQ(alphas[0], alphas[1]) << "mirrored " << flip;
            // 255 has to mean opaque throughout: noise with mixed alphas must give less, even for
            // the single column source.
            EXPECT_EQ(alphas[0] == 255, c.opaque);
        }
        SDL_FreeSurface(src);
    }
}

// The pitch of 8 bytes is two texels a row. The first call reads one row, where 255 & 255 stays
// 255; the second adds the row ending in alpha 254, and one such pixel in the copy brings the
// result to 254.
TEST(Stretch, GivesTheAlphasOfTheCopyAndedTogether) {
    std::vector<std::uint8_t> rgba = {10, 20, 30, 255, 40, 50, 60, 255, 1, 2, 3, 255, 4, 5, 6, 254};
    std::vector<std::uint32_t> out(4 * 4);
    EXPECT_EQ(vk::stretch::ToArgb({rgba.data(), 8, 2, 1}, out.data(), 4, 2, true, false, false), 255);
    EXPECT_EQ(out[0], 0xFF0A141Eu);  // the left edge texel, whole
    EXPECT_EQ(vk::stretch::ToArgb({rgba.data(), 8, 2, 2}, out.data(), 4, 4, true, false, false), 254);
}

}  // namespace
