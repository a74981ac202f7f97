#include "platform/render/camera.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/display.hpp"
#include "support/test_support.hpp"

namespace {

class CameraTest : public vktest::EngineTest {
  protected:
    CameraTest() {
        vk::Display::SetSize(540, 960);
        go = vk::CreateObject("Camera");
        cam = go->AddComponent<vk::Camera>();
    }
    ~CameraTest() override { vk::Display::SetSize(540, 960); }
    vk::GameObject* go;
    vk::Camera* cam;
};

TEST_F(CameraTest, LaneExampleSpansPlusMinus5625) {
    cam->orthographicSize = 10;
    cam->SetAspect(0.5625f);
    go->transform.SetPosition({0, 37, -10});
    struct Case {
        float screenX, worldX;
    } cases[] = {{0, -5.625f}, {540, 5.625f}, {270, 0}, {135, -2.8125f}, {405, 2.8125f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(cam->ScreenToWorldPoint({c.screenX, 480, 0}).x, c.worldX) << c.screenX;
    // Top and bottom of the screen are the camera's height +- size.
    EXPECT_FLOAT_EQ(cam->ScreenToWorldPoint({0, 0, 0}).y, 47);
    EXPECT_FLOAT_EQ(cam->ScreenToWorldPoint({0, 960, 0}).y, 27);
    EXPECT_FLOAT_EQ(cam->ScreenToWorldPoint({0, 960, 0}).z, -10);
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);
    vk::Display::SetSize(1080, 1080);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
    cam->SetAspect(0.5f);
    vk::Display::SetSize(100, 900);
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 100.f / 900.f);
}

TEST_F(CameraTest, WorldToScreenInvertsScreenToWorld) {
    cam->orthographicSize = 7.5f;
    go->transform.SetPosition({3, -4, -10});
    const vk::Vec3 pts[] = {{0, 0, 0}, {540, 960, 0}, {12.5f, 900, 3}, {600, -20, 0}};
    for (auto p : pts) {
        vk::Vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-5f);
    }
    // The camera's position is the screen's centre; world y grows upward.
    vk::Vec3 c = cam->WorldToScreenPoint({3, -4, 0});
    EXPECT_FLOAT_EQ(c.x, 270);
    EXPECT_FLOAT_EQ(c.y, 480);
    EXPECT_LT(cam->WorldToScreenPoint({3, 0, 0}).y, 480);
}

TEST_F(CameraTest, ALetterboxedViewKeepsItsShapeCentredInAnyScreen) {
    cam->orthographicSize = 10;
    cam->SetAspect(0.5625f);
    cam->letterbox = true;
    go->transform.SetPosition({0, 0, -10});
    struct Case {
        int w, h;
        vk::Rect view;
    } cases[] = {
        {540, 960, {0, 0, 540, 960}},      // the view's own shape: all of it
        {960, 540, {328, 0, 304, 540}},    // wider: bars left and right
        {400, 1100, {0, 194, 400, 711}},   // taller: bars above and below
        {1081, 1920, {0, 0, 1080, 1920}},  // one pixel over: the odd one goes to a bar
    };
    for (const Case& c : cases) {
        vk::Display::SetSize(c.w, c.h);
        SCOPED_TRACE(c.w);
        EXPECT_EQ(cam->pixelRect(), c.view);
        // The view's edges are the world's edges, whatever the screen.
        vk::Vec3 topLeft = cam->ScreenToWorldPoint({c.view.x, c.view.y, 0});
        EXPECT_NEAR(topLeft.x, -5.625f, 0.02f);
        EXPECT_NEAR(topLeft.y, 10, 0.02f);
        vk::Vec3 corner = cam->WorldToScreenPoint({5.625f, -10, 0});
        EXPECT_NEAR(corner.x, c.view.xMax(), 0.5f);
        EXPECT_NEAR(corner.y, c.view.yMax(), 0.5f);
        // Only points on the screen beside the view are on the bars.
        EXPECT_FALSE(cam->OnBars(c.view.center()));
        EXPECT_EQ(cam->OnBars({c.view.x / 2, c.view.center().y}), c.view.x > 0);
        EXPECT_EQ(cam->OnBars({c.view.center().x, c.view.y / 2}), c.view.y > 0);
        EXPECT_FALSE(cam->OnBars({-20, -20}));
    }
    // Not letterboxed: the whole screen, stretched to it.
    cam->letterbox = false;
    EXPECT_EQ(cam->pixelRect(), (vk::Rect{0, 0, 1081, 1920}));
    EXPECT_FALSE(cam->OnBars({1, 1}));
}

TEST_F(CameraTest, WorldPointIntoAnObjectsOwnCoordinates) {
    // A tile-like object scaled and placed on the board: the screen point of
    // a press, through the camera, into the object's coordinates.
    cam->orthographicSize = 10;
    auto* tile = vk::CreateObject("Tile");
    tile->transform.SetPosition({-2, 5, 0});
    tile->transform.localScale = {2, 4, 1};
    vk::Vec3 screen = cam->WorldToScreenPoint({0, 13, 0});
    vk::Vec3 local = tile->transform.InverseTransformPoint(cam->ScreenToWorldPoint(screen));
    EXPECT_NEAR(local.x, 1, 1e-4f);
    EXPECT_NEAR(local.y, 2, 1e-4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCamera) {
    auto* other = vk::CreateObject("Other")->AddComponent<vk::Camera>();
    Frame();
    EXPECT_EQ(vk::Camera::main(), cam);
    go->SetActive(false);
    EXPECT_EQ(vk::Camera::main(), other);
    go->SetActive(true);
    EXPECT_EQ(vk::Camera::main(), other);
    vk::DestroyImmediate(other->gameObject());
    EXPECT_EQ(vk::Camera::main(), cam);
}

TEST_F(CameraTest, AllCamerasComeByDepthThenEnableOrder) {
    struct Case {
        std::vector<float> depths;  // in enable order, after the fixture's camera at depth 0
        std::vector<int> expected;  // indices into the enabled list (0 is the fixture's)
    } cases[] = {
        {{}, {0}},
        {{-1}, {1, 0}},
        {{2, 1, 0}, {0, 3, 2, 1}},
        {{0, -3, 0, 5, -3}, {2, 5, 0, 1, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<vk::Camera*> enabled{cam};
        std::vector<vk::GameObject*> made;
        for (float d : c.depths) {
            auto* g = vk::CreateObject("Extra");
            auto* extra = g->AddComponent<vk::Camera>();
            extra->depth = d;
            enabled.push_back(extra);
            made.push_back(g);
        }
        std::vector<vk::Camera*> want;
        for (int i : c.expected) want.push_back(enabled[i]);
        std::vector<vk::Camera*> kept{cam, cam, cam};  // stale contents are replaced
        vk::Camera::allCameras(kept);
        EXPECT_EQ(kept, want) << c.depths.size();
        EXPECT_EQ(vk::Camera::allCameras(), want) << c.depths.size();
        for (auto* g : made) vk::DestroyImmediate(g);
        Frame();
    }
}

}  // namespace
