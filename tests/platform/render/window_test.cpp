#include "platform/render/window.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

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

}  // namespace
