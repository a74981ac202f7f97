#include "platform/render/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/data/resources.hpp"
#include "render_test_util.hpp"
#include "support/test_support.hpp"

using rendertest::At;
using rendertest::Near;
using rendertest::Px;

namespace {

const Px kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// A 4x4 texture: left half red, right half blue, top row green.
vk::TexturePtr Checker() {
    std::vector<std::uint8_t> px(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = &px[(y * 4 + x) * 4];
            if (y == 0)
                p[1] = 255;
            else if (x < 2)
                p[0] = 255;
            else
                p[2] = 255;
            p[3] = 255;
        }
    auto t = vk::Texture::FromRGBA(4, 4, px.data());
    t->smooth = false;
    return t;
}

class RendererTest : public ::testing::Test {
  protected:
    std::unique_ptr<vk::Renderer> r = vk::Renderer::CreateOffscreen(100, 100);
    SDL_Surface* shot = nullptr;
    ~RendererTest() override {
        if (shot) SDL_FreeSurface(shot);
    }
    void Render(std::function<void(vk::Renderer&)> draw) {
        int id = r->AddPass(vk::kBoardPass, std::move(draw));
        r->RenderFrame();
        r->RemovePass(id);
        if (shot) SDL_FreeSurface(shot);
        shot = r->ReadPixels();
    }
    Px P(int x, int y) { return At(shot, x, y); }
    // Frames that draw something else, each unlike the last, so every one ages the copies.
    void DrawOthers(int frames) {
        for (int i = 0; i < frames; ++i)
            Render([i](vk::Renderer& g) {
                vk::Quad q;
                q.rect = {0, 0, 10, 10};
                q.color = vk::Color(static_cast<float>(i % 2), 0, 0);
                g.Draw(q);
            });
    }
};

TEST_F(RendererTest, SolidQuadUnderTranslateAndScale) {
    Render([](vk::Renderer& g) {
        vk::Quad q;
        q.rect = {0, 0, 1, 1};
        q.transform = vk::Mat2D::TRS({10, 20}, 0, {30, 40});  // -> pixels 10..40 x 20..60
        q.color = vk::Color(1, 0, 0);
        g.Draw(q);
    });
    EXPECT_EQ(P(11, 21), kRed);
    EXPECT_EQ(P(39, 59), kRed);
    EXPECT_EQ(P(8, 30), kBlack);
    EXPECT_EQ(P(42, 30), kBlack);
    EXPECT_EQ(P(20, 62), kBlack);
}

TEST_F(RendererTest, AlphaBlendsOverWhatIsBelow) {
    Render([](vk::Renderer& g) {
        vk::Quad q;
        q.rect = {0, 0, 100, 100};
        q.color = vk::Color(0, 0, 1);
        g.Draw(q);
        q.color = vk::Color(1, 0, 0, 0.5f);
        g.Draw(q);
    });
    EXPECT_TRUE(Near(P(50, 50), {128, 0, 127, 255})) << P(50, 50);
}

TEST_F(RendererTest, TextureOrientationYUpAndFlip) {
    auto tex = Checker();
    struct Case {
        bool yUp, flipX;
        Px topLeft, bottomLeft, bottomRight;
    } cases[] = {
        {false, false, kGreen, kRed, kBlue},
        {true, false, kRed, kGreen, kGreen},  // upside down in a y-down space
        {false, true, kGreen, kBlue, kRed},
    };
    for (const auto& c : cases) {
        Render([&](vk::Renderer& g) {
            vk::Quad q;
            q.texture = tex.get();
            q.rect = {0, 0, 80, 80};
            q.yUp = c.yUp;
            q.flipX = c.flipX;
            g.Draw(q);
        });
        EXPECT_EQ(P(5, 5), c.topLeft) << c.yUp << c.flipX;
        EXPECT_EQ(P(5, 75), c.bottomLeft) << c.yUp << c.flipX;
        EXPECT_EQ(P(75, 75), c.bottomRight) << c.yUp << c.flipX;
    }
}

TEST_F(RendererTest, TurnedQuadIsDrawnAsTriangles) {
    auto tex = Checker();
    Render([&](vk::Renderer& g) {
        vk::Quad q;
        q.texture = tex.get();
        q.rect = {0, 0, 80, 80};
        // A quarter turn: local (x, y) -> (90 - y, 10 + x), so the picture's top row is the right column.
        q.transform = vk::Mat2D::TRS({90, 10}, 90, {1, 1});
        g.Draw(q);
    });
    EXPECT_EQ(P(85, 50), kGreen);
    EXPECT_EQ(P(30, 30), kRed);
    EXPECT_EQ(P(30, 70), kBlue);
    EXPECT_EQ(P(5, 50), kBlack);
    EXPECT_EQ(P(50, 95), kBlack);
}

TEST_F(RendererTest, NineSliceKeepsCornersAndStretchesMiddle) {
    // 6x6: a 2-texel green border around a red middle.
    std::vector<std::uint8_t> px(6 * 6 * 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool border = x < 2 || x >= 4 || y < 2 || y >= 4;
            px[(y * 6 + x) * 4 + (border ? 1 : 0)] = 255;
            px[(y * 6 + x) * 4 + 3] = 255;
        }
    auto tex = vk::Texture::FromRGBA(6, 6, px.data());
    tex->smooth = false;
    // Unturned (copied cell by cell) and half-turned (triangles): the same frame on screen.
    const vk::Mat2D placements[] = {vk::Mat2D::TRS({10, 10}, 0, {1, 1}),
                                    vk::Mat2D::TRS({90, 50}, 180, {1, 1})};
    for (const auto& m : placements) {
        Render([&](vk::Renderer& g) {
            vk::Quad q;
            q.texture = tex.get();
            q.rect = {0, 0, 80, 40};
            q.transform = m;
            g.DrawNineSlice(q, {2, 2, 2, 2}, 3.0f);  // borders 6 px on screen
        });
        EXPECT_EQ(P(12, 12), kGreen) << m.a;
        EXPECT_EQ(P(14, 30), kGreen) << m.a;  // left edge, inside 6 px
        EXPECT_EQ(P(18, 30), kRed) << m.a;    // beyond the border: stretched middle
        EXPECT_EQ(P(50, 30), kRed) << m.a;
        EXPECT_EQ(P(86, 30), kGreen) << m.a;
        EXPECT_EQ(P(50, 47), kGreen) << m.a;
        EXPECT_EQ(P(50, 53), kBlack) << m.a;
    }
}

TEST_F(RendererTest, NineSliceAtAFractionalPlaceLeavesNoGapBetweenSlices) {
    std::vector<std::uint8_t> px(6 * 6 * 4, 255);  // all white
    auto tex = vk::Texture::FromRGBA(6, 6, px.data());
    tex->smooth = false;
    // Slice edges land on x.4 and x.6: rounded apart, they would open a column.
    for (float offset : {0.3f, 0.4f, 0.5f, 0.6f, 0.7f}) {
        Render([&](vk::Renderer& g) {
            vk::Quad q;
            q.texture = tex.get();
            q.rect = {0, 0, 70.3f, 30.3f};
            q.transform = vk::Mat2D::TRS({10 + offset, 10 + offset}, 0, {1, 1});
            g.DrawNineSlice(q, {2, 2, 2, 2}, 2.7f);
        });
        for (int x = 12; x < 78; ++x) ASSERT_EQ(P(x, 25), (Px{255, 255, 255, 255})) << "x " << x << " at +" << offset;
        for (int y = 12; y < 38; ++y) ASSERT_EQ(P(40, y), (Px{255, 255, 255, 255})) << "y " << y << " at +" << offset;
    }
}

TEST_F(RendererTest, NestedClipsIntersectAndPopRestores) {
    Render([](vk::Renderer& g) {
        vk::Quad q;
        q.rect = {0, 0, 100, 100};
        q.color = vk::Color(1, 0, 0);
        g.PushClip({0, 0, 50, 100});
        g.PushClip({25, 0, 50, 50});  // with the outer: 25..50 x 0..50
        g.Draw(q);
        g.PopClip();
        g.PopClip();
        q.rect = {0, 90, 100, 10};
        q.color = vk::Color(0, 0, 1);
        g.Draw(q);
    });
    EXPECT_EQ(P(30, 10), kRed);
    EXPECT_EQ(P(60, 10), kBlack);
    EXPECT_EQ(P(10, 10), kBlack);
    EXPECT_EQ(P(30, 60), kBlack);
    EXPECT_EQ(P(80, 95), kBlue);
}

TEST_F(RendererTest, ClipOutsideEverythingDrawsNothing) {
    Render([](vk::Renderer& g) {
        vk::Quad q;
        q.rect = {0, 0, 100, 100};
        q.color = vk::Color(1, 0, 0);
        g.PushClip({0, 0, 40, 40});
        g.PushClip({60, 60, 20, 20});  // no overlap
        g.Draw(q);
        g.PopClip();
        g.PopClip();
    });
    EXPECT_EQ(P(30, 30), kBlack);
    EXPECT_EQ(P(70, 70), kBlack);
}

TEST_F(RendererTest, RadialDrawsOnlyTheSweptSlice) {
    // 90 degrees from 12 o'clock clockwise: the upper right quarter.
    Render([](vk::Renderer& g) {
        vk::Quad q;
        q.rect = {0, 0, 100, 100};
        q.color = vk::Color(0, 1, 0);
        g.DrawRadial(q, 0, 90);
    });
    EXPECT_EQ(P(75, 25), kGreen);
    EXPECT_EQ(P(25, 25), kBlack);
    EXPECT_EQ(P(75, 75), kBlack);
    // 270 degrees from 90: everything but the upper right quarter.
    Render([](vk::Renderer& g) {
        vk::Quad q;
        q.rect = {0, 0, 100, 100};
        q.color = vk::Color(0, 1, 0);
        g.DrawRadial(q, 90, 270);
    });
    EXPECT_EQ(P(75, 25), kBlack);
    EXPECT_EQ(P(25, 25), kGreen);
    EXPECT_EQ(P(75, 75), kGreen);
    EXPECT_EQ(P(25, 75), kGreen);
}

TEST_F(RendererTest, PassesRunInOrderAndMayRemoveThemselves) {
    std::vector<int> order;
    int self = 0;
    r->AddPass(vk::kInterfacePass, [&](vk::Renderer&) { order.push_back(2); });
    self = r->AddPass(vk::kBoardPass, [&](vk::Renderer& g) {
        order.push_back(1);
        g.RemovePass(self);
    });
    r->AddPass(vk::kInterfacePass, [&](vk::Renderer&) { order.push_back(3); });
    r->RenderFrame();
    r->RenderFrame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 2, 3}));
}

TEST_F(RendererTest, SavedPngReadsBackTheFrame) {
    vktest::TempDir dir;
    r->AddPass(vk::kBoardPass, [](vk::Renderer& g) {
        vk::Quad q;
        q.rect = {50, 0, 50, 100};
        q.color = vk::Color(0, 0, 1);
        g.Draw(q);
    });
    r->RenderFrame();
    std::string path = dir.str() + "/frame.png";
    ASSERT_TRUE(r->SavePNG(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 100);
    EXPECT_EQ(At(loaded, 10, 10), kBlack);
    EXPECT_EQ(At(loaded, 90, 10), kBlue);
    SDL_FreeSurface(loaded);
    EXPECT_FALSE(r->SavePNG(dir.str() + "/missing/dir/x.png"));
}

// A smooth 8x8 picture: a gradient, see-through in its top rows unless solid.
vk::TexturePtr Gradient(bool solid) {
    std::vector<std::uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &px[(y * 8 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 36);
            p[1] = static_cast<std::uint8_t>(y * 36);
            p[2] = static_cast<std::uint8_t>(255 - x * 20);
            p[3] = solid || y >= 3 ? 255 : static_cast<std::uint8_t>(y * 60);
        }
    return vk::Texture::FromRGBA(8, 8, px.data());
}

// The largest channel difference between two frames of one size, and how many pixels differ at all.
std::pair<int, int> Compare(SDL_Surface* a, SDL_Surface* b) {
    int worst = 0, differing = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            Px p = At(a, x, y), q = At(b, x, y);
            int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
            worst = std::max(worst, d);
            differing += d > 0;
        }
    return {worst, differing};
}

TEST_F(RendererTest, KeptScaledCopiesDrawWhatSdlScalingDraws) {
    auto clear = Gradient(false), solid = Gradient(true), nearest = Checker();
    struct Case {
        const char* what;
        vk::Texture* tex;
        vk::Rect rect;
        bool flipX, flipY;
        vk::Color color;
        bool clip;
        int tolerance;  // SDL's blitters round down at each step; ours round to nearest
    } cases[] = {
        {"enlarged, see-through rows", clear.get(), {5, 7, 61, 43}, false, false, vk::Color::White(), false, 2},
        {"shrunk", clear.get(), {20, 20, 5, 6}, false, false, vk::Color::White(), false, 2},
        {"mirrored both ways", clear.get(), {10, 10, 70, 50}, true, true, vk::Color::White(), false, 3},
        {"opaque, tinted", solid.get(), {0, 0, 100, 100}, false, false, {1, 0.5f, 0.25f, 1}, false, 2},
        {"opaque, faded", solid.get(), {3, 3, 90, 40}, false, false, {1, 1, 1, 0.5f}, false, 2},
        {"nearest, mirrored", nearest.get(), {8, 8, 48, 80}, true, false, vk::Color::White(), false, 2},
        {"half off the clip", solid.get(), {-20, 30, 80, 60}, false, false, vk::Color::White(), true, 2},
    };
    for (const auto& c : cases) {
        SDL_Surface* frames[2] = {};
        for (int kept = 0; kept < 2; ++kept) {
            r->keepScaledCopies = kept == 1;
            // Drawn twice: the second frame of the kept way comes from the copy made in the first.
            for (int frame = 0; frame < 2; ++frame)
                Render([&](vk::Renderer& g) {
                    vk::Quad under;
                    under.rect = {0, 0, 100, 100};
                    under.color = vk::Color(0.1f, 0.6f, 0.3f);
                    g.Draw(under);
                    if (c.clip) g.PushClip({10, 0, 60, 100});
                    vk::Quad q;
                    q.texture = c.tex;
                    q.rect = c.rect;
                    q.flipX = c.flipX;
                    q.flipY = c.flipY;
                    q.color = c.color;
                    g.Draw(q);
                    if (c.clip) g.PopClip();
                });
            frames[kept] = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        }
        auto [worst, differing] = Compare(frames[0], frames[1]);
        EXPECT_LE(worst, c.tolerance) << c.what << ", " << differing << " pixels differ";
        EXPECT_GE(r->keptCopies(), 1u) << c.what;
        SDL_FreeSurface(frames[0]);
        SDL_FreeSurface(frames[1]);
    }
}

// A picture that pops on every tap goes through the same few sizes again and again: a copy at
// each stays, so none is made again. One that grows without end keeps only a few.
TEST_F(RendererTest, APictureKeepsAFewSizesAndAGrowingOneOnlyAFew) {
    auto tex = Gradient(false);
    auto at = [&](float size) {
        Render([&, size](vk::Renderer& g) {
            vk::Quad q;
            q.texture = tex.get();
            q.rect = {10, 10, size, size};
            g.Draw(q);
        });
    };
    const float pops[] = {30, 33, 36, 33};
    for (int round = 0; round < 3; ++round)
        for (float size : pops) at(size);
    EXPECT_EQ(r->keptCopies(), 3u);
    const std::size_t before = r->keptCopies();
    for (int i = 0; i < 40; ++i) at(40.f + static_cast<float>(i));
    EXPECT_LE(r->keptCopies(), before + 4u);
}

TEST_F(RendererTest, KeptCopiesFollowTheirPictureAndGoWhenNoLongerDrawn) {
    auto tex = Gradient(true);
    vk::Rect where{0, 0, 100, 100};
    auto draw = [&](vk::Renderer& g) {
        vk::Quad q;
        q.texture = tex.get();
        q.rect = where;
        g.Draw(q);
    };
    Render(draw);
    Render(draw);
    EXPECT_EQ(r->keptCopies(), 1u);  // one copy, drawn again
    // New pixels: a new copy shows them.
    std::memset(tex->surface()->pixels, 255, static_cast<std::size_t>(tex->surface()->pitch) * 8);
    tex->MarkDirty();
    Render(draw);
    EXPECT_EQ(P(50, 50), (Px{255, 255, 255, 255}));
    EXPECT_EQ(r->keptCopies(), 1u);  // the old pixels' copy, no longer drawn, made way for it
    // Off screen: nothing to copy.
    vk::TexturePtr other = Gradient(false);
    Render([&](vk::Renderer& g) {
        vk::Quad q;
        q.texture = other.get();
        q.rect = {150, 0, 40, 40};
        g.Draw(q);
    });
    EXPECT_EQ(r->keptCopies(), 1u);
    // Ten seconds' worth of drawn frames without it (a frame left as it was ages nothing, so
    // these differ): the copy of a picture still alive stays, to be drawn again without a new copy.
    auto others = [&] { DrawOthers(700); };
    others();
    EXPECT_EQ(r->keptCopies(), 1u);
    // The picture gone: its copy goes after as many frames.
    tex.reset();
    others();
    EXPECT_EQ(r->keptCopies(), 0u);
}

TEST_F(RendererTest, ANewPictureTakesOverTheCopyOfOneThatIsGoneAndStillDrawsItsOwnPixels) {
    // Table: the new picture's size against the gone one's copy (fits in it, needs more).
    struct Case {
        const char* what;
        float side;
    };
    for (const Case c : {Case{"smaller", 60}, Case{"larger", 140}}) {
        SCOPED_TRACE(c.what);
        auto old = Gradient(false);
        Render([&](vk::Renderer& g) {
            vk::Quad q;
            q.texture = old.get();
            q.rect = {0, 0, 100, 100};
            g.Draw(q);
        });
        ASSERT_EQ(r->keptCopies(), 1u);  // a gone picture's copy from the case before made way too
        old.reset();
        auto next = Gradient(true);
        SDL_Surface* frames[2] = {};
        for (int kept = 1; kept >= 0; --kept) {
            r->keepScaledCopies = kept == 1;
            Render([&](vk::Renderer& g) {
                vk::Quad q;
                q.texture = next.get();
                q.rect = {10, 5, c.side, c.side};
                g.Draw(q);
            });
            frames[kept] = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
            if (kept == 1) {
                EXPECT_EQ(r->keptCopies(), 1u);
            }
        }
        r->keepScaledCopies = true;
        auto [worst, differing] = Compare(frames[0], frames[1]);
        EXPECT_LE(worst, 2) << differing << " pixels differ";
        SDL_FreeSurface(frames[0]);
        SDL_FreeSurface(frames[1]);
    }
}

// A smooth picture whose rows are all the same (a box's side) or, turned, whose columns are.
vk::TexturePtr Side(bool rowsAlike) {
    std::vector<std::uint8_t> px(7 * 12 * 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 7; ++x) {
            const int k = rowsAlike ? x : y % 7;
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 7 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(40 * k);
            p[1] = static_cast<std::uint8_t>(250 - 30 * k);
            p[2] = 90;
            p[3] = static_cast<std::uint8_t>(k == 0 ? 0 : 60 + 30 * k);
        }
    return vk::Texture::FromRGBA(7, 12, px.data());
}

TEST_F(RendererTest, ASideDrawnAtEveryLengthKeepsOneCopyAndDrawsWhatSdlScalingDraws) {
    // Table: rows all alike stretched down (a held tile's side), stretched both ways, mirrored;
    // and a picture whose rows differ, which needs a copy a length, of which a small picture keeps
    // four. Each frame draws two lengths.
    struct Case {
        const char* what;
        bool rowsAlike;
        float width;
        bool flip;
        std::size_t copies;
    } cases[] = {
        {"rows alike, 1:1 across", true, 7, false, 1},
        {"rows alike, wider", true, 11, false, 1},
        {"rows alike, mirrored", true, 5, true, 1},
        {"rows differ", false, 7, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r = vk::Renderer::CreateOffscreen(100, 100);
        auto side = Side(c.rowsAlike);
        for (float length : {30.f, 31.f, 57.f, 90.f, 12.f}) {
            SDL_Surface* frames[2] = {};
            for (int kept = 0; kept < 2; ++kept) {
                r->keepScaledCopies = kept == 1;
                Render([&](vk::Renderer& g) {
                    vk::Quad under;
                    under.rect = {0, 0, 100, 100};
                    under.color = vk::Color(0.2f, 0.3f, 0.7f);
                    g.Draw(under);
                    vk::Quad q;
                    q.texture = side.get();
                    q.rect = {20, 4, c.width, length};
                    q.flipX = q.flipY = c.flip;
                    g.Draw(q);
                    q.rect = {60, 2, c.width, length + 5};
                    g.Draw(q);
                });
                frames[kept] = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
            }
            auto [worst, differing] = Compare(frames[0], frames[1]);
            EXPECT_LE(worst, 2) << length << " long: " << differing << " pixels differ";
            SDL_FreeSurface(frames[0]);
            SDL_FreeSurface(frames[1]);
            if (c.rowsAlike)
                EXPECT_EQ(r->keptCopies(), c.copies) << length << " long";
            else
                EXPECT_LE(r->keptCopies(), c.copies) << length << " long";
        }
    }
}

TEST_F(RendererTest, ANewCopyTakesOverOneLongUndrawnAndBothPicturesStillDrawTheirOwnPixels) {
    auto first = Gradient(true), second = Gradient(false);
    auto drawn = [&](vk::Texture* tex, vk::Rect where) {
        SDL_Surface* frames[2] = {};
        for (int kept = 1; kept >= 0; --kept) {
            r->keepScaledCopies = kept == 1;
            Render([&](vk::Renderer& g) {
                vk::Quad q;
                q.texture = tex;
                q.rect = where;
                g.Draw(q);
            });
            frames[kept] = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        }
        r->keepScaledCopies = true;
        auto [worst, differing] = Compare(frames[0], frames[1]);
        EXPECT_LE(worst, 2) << differing << " pixels differ";
        SDL_FreeSurface(frames[0]);
        SDL_FreeSurface(frames[1]);
    };
    drawn(first.get(), {0, 0, 100, 100});
    DrawOthers(700);
    ASSERT_EQ(r->keptCopies(), 1u);  // its picture alive: kept while the copies fit
    drawn(second.get(), {10, 20, 60, 45});
    EXPECT_EQ(r->keptCopies(), 1u);  // in the storage of the copy not drawn for so long
    drawn(first.get(), {0, 0, 100, 100});  // made again when it comes back
    EXPECT_EQ(r->keptCopies(), 2u);
}

TEST_F(RendererTest, OverTheCopyBudgetThoseDrawnLongestAgoGoFirst) {
    // Pictures each copied at a size (1000x1000: 4 MB, 1600x1600: 10 MB), one a frame, until the
    // copies pass their budget (48 MB at 540x960, grown with the screen's area to 128 MB at
    // 1080x1920): then only the oldest make way, down to 7/8 of it.
    struct Case {
        int w, h;
        float side;
        int fit;    // pictures whose copies fit
        int after;  // copies left once one more is drawn
    };
    for (const Case c : {Case{540, 960, 1000, 12, 10}, Case{1080, 1920, 1600, 12, 11}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        r = vk::Renderer::CreateOffscreen(c.w, c.h);
        std::vector<vk::TexturePtr> pictures;
        for (int i = 0; i <= c.fit; ++i) pictures.push_back(Gradient(i % 2 == 0));
        for (int i = 0; i <= c.fit; ++i) {
            Render([&](vk::Renderer& g) {
                vk::Quad q;
                q.texture = pictures[static_cast<std::size_t>(i)].get();
                q.rect = {-300, -300, c.side, c.side};
                g.Draw(q);
            });
            EXPECT_EQ(r->keptCopies(), static_cast<std::size_t>(i < c.fit ? i + 1 : c.after)) << i;
        }
    }
}

TEST_F(RendererTest, ACopyDroppedLendsItsStorageToTheNextNewPictureWhichDrawsOnlyItsOwnPixels) {
    // Table: the next picture's size against the dropped copy's storage (fits in it, needs more).
    struct Case {
        const char* what;
        float side;
    };
    auto others = [&] { DrawOthers(700); };
    for (const Case c : {Case{"smaller", 50}, Case{"larger", 150}}) {
        SCOPED_TRACE(c.what);
        auto old = Gradient(true);
        Render([&](vk::Renderer& g) {
            vk::Quad q;
            q.texture = old.get();
            q.rect = {0, 0, 100, 100};
            g.Draw(q);
        });
        old.reset();
        others();
        ASSERT_EQ(r->keptCopies(), 0u);  // gone with its picture, its storage set aside
        auto next = Gradient(false);
        SDL_Surface* frames[2] = {};
        for (int kept = 1; kept >= 0; --kept) {
            r->keepScaledCopies = kept == 1;
            Render([&](vk::Renderer& g) {
                vk::Quad q;
                q.texture = next.get();
                q.rect = {20, 10, c.side, c.side * 0.75f};
                g.Draw(q);
            });
            frames[kept] = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        }
        r->keepScaledCopies = true;
        EXPECT_EQ(r->keptCopies(), 1u);
        auto [worst, differing] = Compare(frames[0], frames[1]);
        EXPECT_LE(worst, 2) << differing << " pixels differ";
        SDL_FreeSurface(frames[0]);
        SDL_FreeSurface(frames[1]);
        next.reset();
        others();
    }
}

TEST_F(RendererTest, AFrameThatMatchesTheLastIsNotRedrawnButAnyChangeIs) {
    auto tex = Gradient(true);
    vk::Color tint = vk::Color::White();
    float x = 10;
    r->AddPass(vk::kBoardPass, [&](vk::Renderer& g) {
        vk::Quad q;
        q.texture = tex.get();
        q.rect = {x, 10, 40, 40};
        q.color = tint;
        g.Draw(q);
    });
    auto frame = [&] {
        r->RenderFrame();
        if (shot) SDL_FreeSurface(shot);
        shot = r->ReadPixels();
        return r->lastFrameRedrawn();
    };
    EXPECT_TRUE(frame());
    const Px drawn = P(30, 30);
    EXPECT_FALSE(frame());
    EXPECT_EQ(P(30, 30), drawn);  // the pixels stay
    EXPECT_EQ(P(5, 5), kBlack);
    struct Change {
        const char* what;
        std::function<void()> make;
        Px at30, at5;
    } changes[] = {
        {"tint", [&] { tint = vk::Color(0, 0, 0); }, kBlack, kBlack},
        {"place", [&] { x = 0; }, kBlack, kBlack},
        {"pixels", [&] {
             std::memset(tex->surface()->pixels, 255, static_cast<std::size_t>(tex->surface()->pitch) * 8);
             tex->MarkDirty();
             tint = vk::Color::White();
         }, {255, 255, 255, 255}, kBlack},
        {"clear colour", [&] { r->clearColor = vk::Color(1, 0, 0); }, {255, 255, 255, 255}, kRed},
        {"asked", [&] { r->Invalidate(); }, {255, 255, 255, 255}, kRed},
    };
    for (const auto& c : changes) {
        c.make();
        EXPECT_TRUE(frame()) << c.what;
        EXPECT_EQ(P(30, 30), c.at30) << c.what;
        EXPECT_EQ(P(5, 5), c.at5) << c.what;
        EXPECT_FALSE(frame()) << c.what;
    }
}

TEST_F(RendererTest, APictureThatDiesInItsFrameIsLeftOut) {
    Render([](vk::Renderer& g) {
        vk::Quad back;
        back.rect = {0, 0, 100, 100};
        back.color = vk::Color(0, 0, 1);
        g.Draw(back);
        auto gone = Gradient(true);
        vk::Quad q;
        q.texture = gone.get();
        q.rect = {0, 0, 50, 50};
        g.Draw(q);                             // kept-copy path
        g.DrawRadial(q, 0, 90);                // triangles
    });
    EXPECT_EQ(P(20, 20), kBlue);
}

TEST_F(RendererTest, WhatAnOpaqueCoverHidesIsSkippedAndWhatLiesOverItShows) {
    auto solid = Gradient(true), clear = Gradient(false);
    auto draw = [&](vk::Renderer& g) {
        vk::Quad under;
        under.rect = {0, 0, 100, 100};
        under.color = vk::Color(1, 0, 0);
        g.Draw(under);
        g.PushClip({0, 0, 100, 100});
        vk::Quad cover;
        cover.texture = solid.get();
        cover.rect = {-10, -10, 120, 120};
        g.Draw(cover);
        g.PopClip();
        vk::Quad over;
        over.texture = clear.get();
        over.rect = {30, 30, 40, 40};
        g.Draw(over);
        over.texture = nullptr;
        over.color = vk::Color(0, 1, 0, 0.5f);
        g.Draw(over);
    };
    SDL_Surface* frames[2] = {};
    for (int kept = 0; kept < 2; ++kept) {
        r->keepScaledCopies = kept == 1;
        r->Invalidate();
        Render(draw);  // the kept way's second frame knows its cover is opaque
        r->Invalidate();
        Render(draw);
        frames[kept] = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    }
    auto [worst, differing] = Compare(frames[0], frames[1]);
    EXPECT_LE(worst, 2) << differing;
    SDL_FreeSurface(frames[0]);
    SDL_FreeSurface(frames[1]);
    EXPECT_NE(P(50, 50), kRed);
}

// Turned pictures and radial fills, drawn by our own triangle loops, against SDL's: the same
// pixels but for a few along the edges and the texel borders, where the two round differently.
TEST_F(RendererTest, TurnedPicturesDrawWhatSdlDraws) {
    auto clear = Gradient(false), nearest = Checker();
    struct Case {
        const char* what;
        vk::Texture* tex;
        float degrees;
        vk::Color color;
        bool radial;
    } cases[] = {
        {"turned, see-through", clear.get(), 33, vk::Color::White(), false},
        {"turned, faded and tinted", nearest.get(), -71, {1, 0.5f, 0.2f, 0.4f}, false},
        {"turned solid colour, half see-through", nullptr, 20, {0.9f, 0.2f, 0.5f, 0.5f}, false},
        {"radial fill", nullptr, 0, {0.1f, 0.3f, 0.9f, 0.7f}, true},
    };
    for (const auto& c : cases) {
        SDL_Surface* frames[2] = {};
        for (int own = 0; own < 2; ++own) {
            r->keepScaledCopies = own == 1;
            r->Invalidate();
            Render([&](vk::Renderer& g) {
                vk::Quad under;
                under.rect = {0, 0, 100, 100};
                under.color = vk::Color(0.1f, 0.6f, 0.3f);
                g.Draw(under);
                g.PushClip({5, 5, 85, 90});
                vk::Quad q;
                q.texture = c.tex;
                q.rect = {-30, -30, 60, 60};
                q.color = c.color;
                q.transform = vk::Mat2D::TRS({50, 50}, c.degrees, {1, 1});
                if (c.radial)
                    g.DrawRadial(q, 40, 250);
                else
                    g.Draw(q);
                g.PopClip();
            });
            frames[own] = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        }
        int far = 0, drawn = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                Px a = At(frames[0], x, y), b = At(frames[1], x, y);
                int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                far += d > 3;
                drawn += a != Px{26, 153, 77, 255};
                // The clip holds for both.
                if (x < 5 || y < 5 || x >= 90 || y >= 95) {
                    EXPECT_EQ(b, (Px{26, 153, 77, 255})) << c.what;
                }
            }
        EXPECT_GT(drawn, 1500) << c.what;
        // Only along the outline and where the nearest texel changes, which the two pick a little differently.
        EXPECT_LT(far, drawn / 8) << c.what << ": " << far << " of " << drawn << " pixels differ";
        SDL_FreeSurface(frames[0]);
        SDL_FreeSurface(frames[1]);
    }
}

// The two triangles of a turned see-through quad meet along its diagonal: each pixel there is
// blended once, so the middle is one even colour.
TEST_F(RendererTest, TurnedSeeThroughQuadHasNoSeamAlongItsDiagonal) {
    for (float degrees : {0.f, 30.f, 45.f, 90.f}) {
        Render([&](vk::Renderer& g) {
            vk::Quad q;
            q.rect = {-35, -35, 70, 70};
            q.color = vk::Color(1, 1, 1, 0.5f);
            q.transform = vk::Mat2D::TRS({50, 50}, degrees + 0.01f, {1, 1});
            g.Draw(q);
        });
        std::vector<Px> inside;
        for (int k = -20; k <= 20; ++k) {
            inside.push_back(P(50 + k, 50 + k));
            inside.push_back(P(50 + k, 50 - k));
            inside.push_back(P(50 + k, 50));
        }
        for (const Px& p : inside) EXPECT_EQ(p, (Px{128, 128, 128, 255})) << degrees << " degrees";
    }
}

// A full-screen picture with solid tiles, see-through ones and a fill over it: drawn leaving out
// what the solid ones cover, the frame is the one SDL draws in full.
TEST_F(RendererTest, ACoverLeftOutUnderSolidStepsDrawsTheSameFrame) {
    // Pictures drawn at their own size, so no scaling tells the two ways apart.
    auto pattern = [](int w, int h, bool solid) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
                p[0] = static_cast<std::uint8_t>(x * 7);
                p[1] = static_cast<std::uint8_t>(y * 5);
                p[2] = static_cast<std::uint8_t>((x + y) * 3);
                p[3] = solid ? 255 : static_cast<std::uint8_t>((x * 9 + y * 4) % 256);
            }
        return vk::Texture::FromRGBA(w, h, px.data());
    };
    auto ground = pattern(100, 100, true), clear = pattern(30, 50, false), solid = pattern(30, 30, true);
    auto draw = [&](vk::Renderer& g) {
        vk::Quad cover;
        cover.texture = ground.get();
        cover.rect = {0, 0, 100, 100};
        g.Draw(cover);
        vk::Quad tile;
        tile.texture = clear.get();
        tile.rect = {10, 10, 30, 50};
        g.Draw(tile);  // see-through over the cover: the cover shows through
        tile.texture = solid.get();
        tile.rect = {20, 30, 30, 30};
        g.Draw(tile);  // solid, over part of the see-through one
        tile.rect = {14, 12, 8, 8};
        g.Draw(tile);  // solid, inside the see-through one: it shows all round
        g.PushClip({0, 0, 70, 100});
        tile.rect = {60, 5, 30, 30};
        g.Draw(tile);  // solid, half cut off by the clip: the cover shows right of it
        g.PopClip();
        tile.texture = nullptr;
        tile.rect = {75, 60, 20, 20};
        tile.color = vk::Color(0.2f, 0.3f, 0.9f);
        g.Draw(tile);  // a solid fill
        tile.color = vk::Color(1, 1, 0, 0.5f);
        tile.rect = {30, 50, 50, 30};
        g.Draw(tile);  // see-through over all of them
    };
    SDL_Surface* frames[2] = {};
    for (int own = 0; own < 2; ++own) {
        r->keepScaledCopies = own == 1;
        Render(draw);  // the next frame knows which copies are solid
        // A red frame between: a pixel the cover wrongly leaves out shows red.
        Render([](vk::Renderer& g) {
            vk::Quad red;
            red.rect = {0, 0, 100, 100};
            red.color = vk::Color(1, 0, 0);
            g.Draw(red);
        });
        Render(draw);
        frames[own] = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    }
    auto [worst, differing] = Compare(frames[0], frames[1]);
    EXPECT_LE(worst, 2) << differing;
    SDL_FreeSurface(frames[0]);
    SDL_FreeSurface(frames[1]);
}

// Frame after frame, steps moving over one cover: drawn again only where the last frame drew over
// it, each frame is exactly the one a new renderer draws whole. The cover changes once and the
// frames are told to redraw once on the way; a tall picture stretched only up or down moves up
// the screen, then down, so its copy is made a few rows at a time at either end.
TEST_F(RendererTest, ACoverDrawnAgainOnlyWhereTheLastFrameDrewOverItGivesTheWholeFrame) {
    auto ground = Gradient(true), clear = Gradient(false);
    std::vector<std::uint8_t> px(100 * 100 * 4);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 7 / 5);
    auto other = vk::Texture::FromRGBA(100, 100, px.data());
    std::vector<std::uint8_t> tall(16 * 6 * 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &tall[static_cast<std::size_t>((y * 16 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(y * 40);
            p[1] = static_cast<std::uint8_t>(x * 15);
            p[2] = 90;
            p[3] = static_cast<std::uint8_t>(x < 3 || x > 12 ? 60 + y * 30 : 255);
        }
    auto rim = vk::Texture::FromRGBA(16, 6, tall.data());
    // Solid columns off the middle (drawn mirrored: the cover's hole under them must mirror too), and
    // a side whose rows are all alike (kept as one row).
    std::vector<std::uint8_t> lopsided(12 * 5 * 4), side(14 * 4 * 4);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) {
            std::uint8_t* p = &lopsided[static_cast<std::size_t>((y * 12 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(200 - y * 30);
            p[1] = static_cast<std::uint8_t>(x * 20);
            p[2] = 40;
            p[3] = static_cast<std::uint8_t>(x >= 1 && x <= 8 ? 255 : 40 + x * 15 + y * 9);
        }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 14; ++x) {
            std::uint8_t* p = &side[static_cast<std::size_t>((y * 14 + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x * 18);
            p[1] = 180;
            p[2] = static_cast<std::uint8_t>(250 - x * 15);
            p[3] = static_cast<std::uint8_t>(x >= 4 && x <= 12 ? 255 : 70 + x * 12);
        }
    auto mirrored = vk::Texture::FromRGBA(12, 5, lopsided.data());
    auto alike = vk::Texture::FromRGBA(14, 4, side.data());
    auto draw = [&](vk::Renderer& g, int k) {
        vk::Quad q;
        q.texture = k == 4 ? other.get() : ground.get();
        q.rect = {0, 0, 100, 100};
        g.Draw(q);
        q.texture = clear.get();
        q.rect = {5.f + 7.f * static_cast<float>(k), 10, 30, 40};
        g.Draw(q);
        q.texture = rim.get();
        q.rect = {70, k < 4 ? -100.f - 50.f * static_cast<float>(k) : 40.f - 40.f * static_cast<float>(k - 4),
                  16, 300};
        g.Draw(q);
        q.texture = mirrored.get();
        q.flipX = true;
        q.rect = {45, 60.f - 11.f * static_cast<float>(k), 12, 120};
        g.Draw(q);
        q.flipX = false;
        q.texture = alike.get();
        q.rect = {84, 30.f - 6.f * static_cast<float>(k), 14, 200};
        g.Draw(q);
        q.texture = nullptr;
        q.rect = {60, 5.f + 9.f * static_cast<float>(k), 20, 20};
        q.color = vk::Color(0.1f, 0.8f, 0.3f);
        g.Draw(q);  // solid: the cover is left out under it
        g.PushClip({0, 50, 100, 50});
        q.rect = {10.f * static_cast<float>(k), 40, 30, 30};
        q.color = vk::Color(1, 1, 0, 0.5f);
        g.Draw(q);
        g.PopClip();
        q.texture = clear.get();
        q.color = vk::Color::White();
        q.rect = {-15, -15, 30, 30};
        q.transform = vk::Mat2D::TRS({40, 70}, 25.f * static_cast<float>(k), {1, 1});
        g.Draw(q);  // turned: triangles
    };
    // All at once, and a band of rows at a time, band edges crossing every step (on and off a turned
    // picture's blocks of 8 rows).
    for (int bandRows : {0, 8, 13, 40}) {
        r = vk::Renderer::CreateOffscreen(100, 100);
        r->bandRows = bandRows;
        for (int k = 0; k < 8; ++k) {
            if (k == 6) r->Invalidate();
            Render([&](vk::Renderer& g) { draw(g, k); });
            auto whole = vk::Renderer::CreateOffscreen(100, 100);
            whole->bandRows = 0;
            whole->AddPass(vk::kBoardPass, [&](vk::Renderer& g) { draw(g, k); });
            whole->RenderFrame();
            SDL_Surface* expected = whole->ReadPixels();
            auto [worst, differing] = Compare(shot, expected);
            EXPECT_EQ(worst, 0) << "bands of " << bandRows << " rows, frame " << k << ": " << differing
                                << " pixels differ";
            SDL_FreeSurface(expected);
        }
    }
}

// On a window with no GPU (SDL's software renderer drawing into the window's surface) the frame
// is the one drawn off screen.
TEST(WindowRendererTest, ASoftwareWindowShowsTheFrameDrawnOffScreen) {
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 100, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    auto windowed = vk::Renderer::CreateForWindow(window);
    auto offscreen = vk::Renderer::CreateOffscreen(100, 100);
    ASSERT_TRUE(windowed && offscreen);
    auto clear = Gradient(false), nearest = Checker();
    SDL_Surface* frames[2] = {};
    vk::Renderer* both[2] = {offscreen.get(), windowed.get()};
    for (int k = 0; k < 2; ++k) {
        both[k]->AddPass(vk::kBoardPass, [&](vk::Renderer& g) {
            vk::Quad q;
            q.rect = {0, 0, 100, 100};
            q.color = vk::Color(0.2f, 0.5f, 0.7f);
            g.Draw(q);
            q.texture = nearest.get();
            q.rect = {10, 10, 40, 40};
            q.color = vk::Color::White();
            g.Draw(q);
            q.texture = clear.get();
            q.rect = {30, 20, 50, 60};
            g.Draw(q);
            q.transform = vk::Mat2D::TRS({20, 70}, 30, {1, 1});
            q.rect = {0, 0, 20, 20};
            q.color = vk::Color(1, 1, 1, 0.6f);
            g.Draw(q);
        });
        both[k]->RenderFrame();
        both[k]->RenderFrame();
        frames[k] = both[k]->ReadPixels();
        ASSERT_NE(frames[k], nullptr);
    }
    auto [worst, differing] = Compare(frames[0], frames[1]);
    EXPECT_LE(worst, 1) << differing;
    EXPECT_EQ(At(frames[1], 20, 30), kRed);  // the checker's red quarter, where it was put
    SDL_FreeSurface(frames[0]);
    SDL_FreeSurface(frames[1]);
    windowed.reset();
    SDL_DestroyWindow(window);
}

TEST(TextureTest, BadPictureBytesGiveNullAndAnError) {
    vktest::LogCapture log;
    const char junk[] = "not a picture";
    EXPECT_EQ(vk::Texture::FromPNG(junk, sizeof junk), nullptr);
    EXPECT_EQ(vk::Texture::FromPNG(nullptr, 0), nullptr);
    EXPECT_TRUE(log.Contains("ERROR"));
    // A length the decoder cannot address is refused before a byte is read.
    log.Clear();
    const std::size_t huge = static_cast<std::size_t>(std::numeric_limits<int>::max()) + 1;
    EXPECT_EQ(vk::Texture::FromPNG(junk, huge), nullptr);
    EXPECT_TRUE(log.Contains("texture: picture data too large"));
}

TEST(TextureTest, OutlivesItsRendererAndUploadsToTheNext) {
    auto tex = Checker();
    for (int round = 0; round < 2; ++round) {
        auto r = vk::Renderer::CreateOffscreen(8, 8);
        r->AddPass(0, [&](vk::Renderer& g) {
            vk::Quad q;
            q.texture = tex.get();
            q.rect = {0, 0, 8, 8};
            g.Draw(q);
        });
        r->RenderFrame();
        SDL_Surface* s = r->ReadPixels();
        EXPECT_EQ(At(s, 1, 7), kRed);
        SDL_FreeSurface(s);
    }
}

}  // namespace

namespace {

TEST(TextureCacheTest, ResourcePicturesLoadOnceAndBadPathsAreRefused) {
    vktest::TempDir dir;
    vktest::LogCapture log;
    auto previous = vk::AssetDir();
    vk::SetAssetDir(dir.path());
    std::filesystem::create_directories(dir.path() / "UI");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir.path() / "UI" / "frame.png").c_str()), 0);
    SDL_FreeSurface(s);
    vk::TextureCache::Clear();

    auto a = vk::TextureCache::LoadPNG("UI/frame");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 3);
    EXPECT_EQ(a->height(), 2);
    EXPECT_EQ(At(a->surface(), 2, 1), (Px{10, 20, 30, 255}));
    EXPECT_EQ(vk::TextureCache::LoadPNG("UI/frame"), a);
    EXPECT_EQ(vk::TextureCache::Count(), 1u);
    EXPECT_EQ(vk::TextureCache::LoadPNG("UI/missing"), nullptr);
    EXPECT_EQ(vk::TextureCache::LoadPNG("../outside"), nullptr);
    EXPECT_EQ(vk::TextureCache::Count(), 1u);
    vk::TextureCache::Clear();
    vk::SetAssetDir(previous);
}

}  // namespace
