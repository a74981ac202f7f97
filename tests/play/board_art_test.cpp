// The board's painted pictures, pixel for pixel: each one's checksum as
// painted when the look was settled, so a faster painter cannot drift.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board_fixture.hpp"
#include "platform/render/texture.hpp"

namespace {

// FNV-1a over the rows' RGBA bytes (not the pitch's padding), with the size.
std::uint64_t Checksum(const vk::Texture& tex) {
    SDL_Surface* s = tex.surface();
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    // Only the low byte of each dimension goes in, so a width of 300 counts as 44. Width comes
    // before height, and swapping them would change every sum.
    for (int v : {s->w, s->h}) mix(static_cast<std::uint8_t>(v & 0xFF));
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, which may exceed w * 4, while only w * 4 bytes are read. This
        // relies on four bytes per pixel.
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int i = 0; i < s->w * 4; ++i) mix(row[i]);
    }
    return h;
}

class BoardArtTest : public BoardFixture {};

TEST_F(BoardArtTest, PaintedPicturesKeepTheirPixels) {
    // Empties the cache so that pictures left by an earlier test are not the ones measured.
    // Instantiating the templates below fills it again under the keys in the table.
    vk::TextureCache::Clear();
    for (const char* path : {"Themes/Normal", "Themes/Rain", scenes::kBonusTilePath,
                             "Themes/Normal/TileLong", "Themes/Rain/TileLong"})
        ASSERT_NE(vk::Instantiate(path), nullptr) << path;
    struct Case {
        const char* key;
        std::uint64_t sum;
    } cases[] = {
        {"Normal/Ground", 0x3a79d9ee9a5ff6d7ull},
        {"Normal/Star", 0xb830181e949e6e0bull},
        {"Normal/Crown", 0x7ad31baaa5efc953ull},
        {"Rain/Ground", 0xd4f68fbbcf1376f8ull},
        {"Normal/Short", 0xd6dadb2efcf4a2a3ull},
        {"Normal/Long", 0x83b3dff5eb664437ull},
        {"Normal/Track", 0x6f1087f449cba8e3ull},
        {"Normal/Fill", 0x65c608f47d183777ull},
        {"Normal/Start", 0x898de64930e0b7dbull},
        {"Normal/Wrong", 0xcfc158f4b8c8151bull},
        {"Rain/Short", 0x3e3558f9be1c4d17ull},
        {"Rain/Long", 0xb5d8b593ef4da7dbull},
        {"Rain/Track", 0x8eeff6f2963e7d4bull},
        {"Rain/Fill", 0x9898f069e7c576a7ull},
        {"Rain/Start", 0x8e65c06747cb024full},
        {"Rain/Wrong", 0xbd24214d555bba53ull},
        {"Bonus/Body", 0xf56bdb1938c40a0bull},
    };
    // A missing picture ends the test at once because there is nothing to read, whereas a wrong
    // sum is reported and the remaining pictures are still compared.
    for (const auto& c : cases) {
        auto tex = vk::TextureCache::Get(c.key);
        ASSERT_TRUE(tex) << c.key;
        EXPECT_EQ(Checksum(*tex), c.sum) << c.key;
    }
}

}  // namespace
