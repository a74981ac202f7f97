// Kept copies over a play: what a board draws level after level stays made, at any screen size.
#include "bench/support/alloc_counter.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/render/renderer.hpp"
#include "render_test_util.hpp"

namespace {

// An 8x8 picture of its own (seed), see-through at the top unless solid; smooth, so its copies are scaled.
vk::TexturePtr Picture(int seed, bool solid) {
    std::vector<std::uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 8 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x * 30 + seed * 17);
            p[1] = static_cast<std::uint8_t>(y * 30 + seed * 41);
            p[2] = static_cast<std::uint8_t>(255 - x * 20 - seed);
            p[3] = solid || y >= 3 ? 255 : static_cast<std::uint8_t>(y * 60);
        }
    return vk::Texture::FromRGBA(8, 8, px.data());
}

void Draw(vk::Renderer& g, const vk::Texture* t, vk::Rect where, float alpha = 1) {
    vk::Quad q;
    q.texture = t;
    q.rect = where;
    q.color = vk::Color(1, 1, 1, alpha);
    g.Draw(q);
}

// Frames of a board as a play draws them, cheap to run: everything under a small clip (copies
// are made whole all the same), a corner that changes every frame so every frame is drawn. The
// pass is added once, so frames allocate nothing of their own.
struct Board {
    int w, h;
    std::unique_ptr<vk::Renderer> r = vk::Renderer::CreateOffscreen(w, h);
    std::function<void(vk::Renderer&)> scene;
    long frames = 0;
    int pass = r->AddPass(vk::kBoardPass, [this](vk::Renderer& g) {
        g.PushClip({0, 0, 48, 48});
        if (scene) scene(g);
        vk::Quad corner;
        corner.rect = {0, 0, 2, 2};
        corner.color = vk::Color(static_cast<float>(frames % 2), 0, 0);
        g.Draw(corner);
        g.PopClip();
    });
    void Frame() {
        r->RenderFrame();
        ++frames;
    }
    void Frame(std::function<void(vk::Renderer&)> draw) {
        scene = std::move(draw);
        Frame();
    }
    // The board's background, taller than the screen as a board's is.
    vk::Rect Background() const {
        return {0, -0.08f * static_cast<float>(h), static_cast<float>(w), 1.16f * static_cast<float>(h)};
    }
};

TEST(KeptCopiesTest, APlaysWorkingSetOutlivesItsBackgroundSwapsAtEveryScreenSize) {
    // A play level after level: each level its own background (four, faded one into the next),
    // its own icon, under a see-through whole-screen layer, a top bar and a star decoration drawn
    // all along (each partly on screen).
    // A level lasts longer than a copy's idle time. Once each level has been shown, the next
    // round makes none of the large copies again and allocates nothing, at 540x960 as at
    // 1080x1920 (whose backgrounds alone take 40 MB).
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Board board{w, h};
        std::vector<vk::TexturePtr> backgrounds, icons;
        for (int i = 0; i < 4; ++i) {
            backgrounds.push_back(Picture(i, true));
            icons.push_back(Picture(10 + i, false));
        }
        auto layer = Picture(20, false), bar = Picture(21, true), star = Picture(22, false);
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        int n = 0, f = 0;  // level, frame in it
        board.scene = [&](vk::Renderer& g) {
            const bool fading = f < 30 && n > 0;
            if (fading) Draw(g, backgrounds[static_cast<std::size_t>((n - 1) % 4)].get(), board.Background());
            Draw(g, backgrounds[static_cast<std::size_t>(n % 4)].get(), board.Background(),
                 fading ? static_cast<float>(f) / 30 : 1.f);
            Draw(g, layer.get(), {0, 0, fw, fh}, 0.5f);
            Draw(g, bar.get(), {0, 0, fw, fh * 0.12f});
            Draw(g, star.get(), {-fw * 0.2f, -fw * 0.2f, fw * 0.48f, fw * 0.48f}, 0.22f);
            Draw(g, icons[static_cast<std::size_t>(n % 4)].get(), {4, 4, 40, 40});
        };
        auto level = [&](int next) {
            n = next;
            for (f = 0; f < 700; ++f) board.Frame();
        };
        for (int n = 0; n < 4; ++n) level(n);
        const long made = board.r->copiesMade();
        const std::size_t copies = board.r->keptCopies();
        const long before = vkbench::ThreadAllocations();
        for (int n = 4; n < 8; ++n) level(n);
        const long allocations = vkbench::ThreadAllocations() - before;
        // Only the icons are made again, each in the storage of one not drawn since its level.
        EXPECT_EQ(board.r->copiesMade() - made, 4) << "copies made again";
        EXPECT_EQ(board.r->keptCopies(), copies);
        if (vkbench::kCounting) {
            EXPECT_EQ(allocations, 0);
        }
    }
}

TEST(KeptCopiesTest, ASmallNewCopyLeavesABackgroundNotDrawnForLongAlone) {
    // A background not drawn for longer than a copy's idle time while its picture lives, then a
    // badge drawn at a size larger than any before with no other storage to take: the badge's copy
    // is made on its own (its storage is small) and the background's is still there when it is
    // drawn again. Small copies not drawn for as long lend theirs.
    struct Case {
        const char* what;
        bool smallOld;  // a small icon last drawn long ago
        long newCopies;  // made by the badge and the background's return
    };
    for (const Case c : {Case{"only the background old", false, 1}, Case{"an old icon too", true, 1}}) {
        SCOPED_TRACE(c.what);
        Board board{540, 960};
        auto background = Picture(0, true), badge = Picture(1, false), icon = Picture(2, false);
        board.Frame([&](vk::Renderer& g) {
            Draw(g, background.get(), board.Background());
            if (c.smallOld) Draw(g, icon.get(), {10, 10, 36, 36});
        });
        for (int f = 0; f < 700; ++f) board.Frame([&](vk::Renderer& g) { Draw(g, badge.get(), {0, 0, 20, 20}); });
        const long made = board.r->copiesMade();
        const std::size_t copies = board.r->keptCopies();
        board.Frame([&](vk::Renderer& g) { Draw(g, badge.get(), {0, 0, 32, 32}); });
        board.Frame([&](vk::Renderer& g) { Draw(g, background.get(), board.Background()); });
        EXPECT_EQ(board.r->copiesMade() - made, c.newCopies);
        // The badge's new size in the old icon's storage, else beside its first.
        EXPECT_EQ(board.r->keptCopies(), copies + (c.smallOld ? 0 : 1));
    }
}

TEST(KeptCopiesTest, ASideLongerThanTheScreenDrawsWhatANewCopyDrawsAndTakesNoMoreStorage) {
    // A side stretched only up or down (a held tile's), a few screens long, scrolled down the
    // screen and back up some rows a frame, then growing as it is held: every frame shows exactly
    // what a renderer making the copy anew shows.
    auto side = Picture(3, false);
    vk::Rect where;
    auto scene = [&](vk::Renderer& g) { Draw(g, side.get(), where); };
    Board board{60, 100};
    board.scene = scene;
    auto differing = [&] {
        board.Frame();
        Board fresh{60, 100};
        fresh.scene = scene;
        fresh.frames = board.frames - 1;  // the same corner
        fresh.Frame();
        SDL_Surface* got = board.r->ReadPixels();
        SDL_Surface* want = fresh.r->ReadPixels();
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 60; ++x) {
                const auto p = rendertest::At(got, x, y), q = rendertest::At(want, x, y);
                n += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
            }
        SDL_FreeSurface(got);
        SDL_FreeSurface(want);
        return n;
    };
    for (float y = -330; y <= 60; y += 7) {
        where = {4, y, 8, 350};
        EXPECT_EQ(differing(), 0) << "down, at " << y;
    }
    for (float y = 60; y >= -330; y -= 9) {
        where = {4, y, 8, 350};
        EXPECT_EQ(differing(), 0) << "up, at " << y;
    }
    for (float h = 360; h <= 500; h += 11) {
        where = {4, 40 - h, 8, h};
        EXPECT_EQ(differing(), 0) << "held, " << h << " long";
    }
    // Longer than any before (a faster loop): no more storage than a screen's height of rows.
    const long before = vkbench::ThreadAllocations();
    for (float h = 510; h <= 900; h += 13) {
        where = {4, 40 - h, 8, h};
        board.Frame();
    }
    const long allocations = vkbench::ThreadAllocations() - before;
    if (vkbench::kCounting) {
        EXPECT_EQ(allocations, 0);
    }
}
}  // namespace
