#include "platform/render/window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "platform/render/sprite.hpp"
#include "render_test_util.hpp"
#include "support/test_support.hpp"

namespace {

class AppWindowTest : public vktest::EngineTest {
  protected:
    AppWindowTest() {
        opt.headless = true;
        opt.width = 120;
        opt.height = 200;
    }
    ~AppWindowTest() override { vk::Display::SetSize(540, 960); }
    vk::AppOptions opt;
};

TEST_F(AppWindowTest, HeadlessFramesRenderTheSceneAndSaveIt) {
    auto w = vk::AppWindow::Open(opt, engine);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->offscreen());
    EXPECT_EQ(vk::Renderer::Current(), &w->renderer());
    EXPECT_EQ(vk::Display::width(), 120);
    EXPECT_EQ(vk::Display::height(), 200);
    auto* cam = vk::CreateObject("Camera")->AddComponent<vk::Camera>();
    cam->backgroundColor = vk::Color(0, 0, 1);
    Frame();  // the engine's Render phase draws
    vktest::TempDir dir;
    std::string path = dir.str() + "/shot.png";
    ASSERT_TRUE(w->SaveScreenshot(path));
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 120);
    EXPECT_EQ(png->h, 200);
    EXPECT_EQ(rendertest::At(png, 60, 100), (rendertest::Px{0, 0, 255, 255}));
    SDL_FreeSurface(png);
    w.reset();
    EXPECT_EQ(vk::Renderer::Current(), nullptr);
    Frame();  // its systems are gone with it
}

TEST_F(AppWindowTest, ScreenSizeFollowsTheRenderTarget) {
    auto w = vk::AppWindow::Open(opt, engine);
    ASSERT_TRUE(w);
    auto* cam = vk::CreateObject("Camera")->AddComponent<vk::Camera>();
    w->renderer().Resize(300, 400);
    Frame();
    EXPECT_EQ(vk::Display::width(), 300);
    EXPECT_EQ(vk::Display::height(), 400);
    EXPECT_FLOAT_EQ(cam->aspect(), 0.75f);
}

TEST_F(AppWindowTest, ManualClockFramesAreNeverPaced) {
    // At one frame per second a paced loop would wait a second per frame.
    auto w = vk::AppWindow::Open(opt, engine);
    ASSERT_TRUE(w);
    engine.SetTargetFrameRate(1);
    auto start = std::chrono::steady_clock::now();
    Frames(3);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 0.9);
}

// Frames start a period apart; a frame that overran its period (a scene
// build, a first frame) is followed at once, and the schedule restarts
// from its end instead of catching up in a burst.
TEST(AppWindowPace, FramesStartAPeriodApartAndAnOverrunIsFollowedAtOnce) {
    const double period = 0.1;
    struct Case {
        const char* what;
        double next, now;
        bool buildNext;
        double wait, nextAfter;
    } cases[] = {
        {"the first frame", 0, 5.0, false, 0, 5.0},
        {"a short frame waits out its period", 5.0, 5.03, false, 0.07, 5.1},
        {"a frame ending on its due time", 5.0, 5.1, false, 0, 5.1},
        {"a frame over its period", 5.0, 5.16, false, 0, 5.16},
        {"a frame many periods late", 5.0, 9.0, false, 0, 9.0},
        {"a short frame with a scene to build next", 5.0, 5.03, true, 0, 5.03},
    };
    for (const Case& c : cases) {
        double next = c.next;
        EXPECT_NEAR(vk::AppWindow::PaceWait(next, c.now, period, c.buildNext), c.wait, 1e-9) << c.what;
        EXPECT_NEAR(next, c.nextAfter, 1e-9) << c.what;
    }
    // A run of frames: each short one paced, the long one not, the next ones paced from its end.
    double next = 0;
    const double ends[] = {1.0, 1.02, 1.31, 1.35, 1.45};
    const double waits[] = {0, 0.08, 0, 0.06, 0.06};
    for (int i = 0; i < 5; ++i) {
        const double wait = vk::AppWindow::PaceWait(next, ends[i], period);
        EXPECT_NEAR(wait, waits[i], 1e-9) << "frame " << i;
    }
}

// A window on a driver no screen shows (the tests' dummy one) carries the
// game's title, and says why no player would see it; headless says nothing.
TEST_F(AppWindowTest, AWindowHasTheTitleAndTellsWhenNoDisplayShowsIt) {
    {
        auto headless = vk::AppWindow::Open(opt, engine);
        ASSERT_TRUE(headless);
        EXPECT_EQ(headless->noDisplayReason(), "");
    }
    opt.headless = false;
    auto w = vk::AppWindow::Open(opt, engine);
    ASSERT_TRUE(w);
    ASSERT_FALSE(w->offscreen()) << "the tests run on SDL's dummy video driver";
    EXPECT_STREQ(SDL_GetWindowTitle(w->sdl()), "Piano Velkari 2");
    EXPECT_EQ(w->noDisplayReason(), std::string("no display was found, the video driver is \"") +
                                        SDL_GetCurrentVideoDriver() + "\"");
}

TEST(AppWindowIcon, PaperSquareWithRoundedCornersInkAndAccentTiles) {
    SDL_Surface* icon = vk::AppWindow::MakeIcon(64);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->w, 64);
    auto at = [&](int x, int y) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(static_cast<Uint32*>(icon->pixels)[y * icon->pitch / 4 + x], icon->format, &r, &g, &b, &a);
        return std::array<int, 4>{r, g, b, a};
    };
    EXPECT_EQ(at(0, 0)[3], 0);  // the corner is cut round
    auto paper = at(40, 4);
    EXPECT_EQ(paper[3], 255);
    EXPECT_GT(paper[0], 0xE0);
    auto ink = at(8, 44);  // the tile in the first lane
    EXPECT_LT(ink[0] + ink[1] + ink[2], 3 * 0x30);
    auto accent = at(56, 48);  // the accent tile in the last lane
    EXPECT_GT(accent[2], accent[0] + 0x60);
    SDL_FreeSurface(icon);
}

}  // namespace
