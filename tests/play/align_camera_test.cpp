/*
 * Checks how a camera's view is split into four lanes and how taps are reported against them. The
 * fixture places a camera, adds the component under test and records every OnCameraHit event in
 * hits. AlignCameraWithRatio must run first: it sets the edge markers, the dividers and the lane
 * centres, and until then a tap raises no event. The later cases inject a tap, run one frame and
 * read hits.
 */
#include "play/align_camera.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "board_fixture.hpp"

namespace {

// The lane example: a camera at x 0, aspect 0.5625, orthographic size 10,
// over 540 x 960 pixels (48 pixels per world unit).
class AlignCameraTest : public BoardFixture {
  protected:
    AlignCameraTest() {
        // Replaces the base fixture's size of 9.6, so the view is 20 units high and 20 * 0.5625 =
        // 11.25 wide.
        cam->orthographicSize = 10;
        camGo->transform.SetPosition({0, 3, -10});
        align = vk::CreateObject("Board")->AddComponent<AlignCamera>();
        align->OnCameraHit.Join([this](int lane, vk::Vec3 p) { hits.push_back({lane, p}); });
        Frame();
    }
    struct Hit {
        int lane;
        vk::Vec3 point;
    };
    AlignCamera* align = nullptr;
    std::vector<Hit> hits;
};

TEST_F(AlignCameraTest, DividesTheViewIntoFourEqualLanes) {
    align->AlignCameraWithRatio(cam);
    EXPECT_EQ(AlignCamera::instance.get(), align);
    EXPECT_EQ(align->boardCamera.get(), cam);
    // Half the width is 10 * 0.5625 = 5.625, and a lane is 11.25 / 4 = 2.8125 wide. The first
    // centre is half a lane in from the left edge: -5.625 + 1.40625 = -4.21875.
    EXPECT_FLOAT_EQ(align->left->transform.position().x, -5.625f);
    EXPECT_FLOAT_EQ(align->right->transform.position().x, 5.625f);
    EXPECT_FLOAT_EQ(align->top->transform.position().y, 13);
    EXPECT_FLOAT_EQ(align->bottom->transform.position().y, -7);
    EXPECT_FLOAT_EQ(align->linePadding, 2.8125f);
    ASSERT_EQ(align->lines.size(), 3u);
    const float dividers[] = {-2.8125f, 0, 2.8125f};
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(align->lines[k]->transform.position().x, dividers[k]) << k;
    const std::vector<float> centres{-4.21875f, -1.40625f, 1.40625f, 4.21875f};
    ASSERT_EQ(align->lanes.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(align->lanes[k], centres[k]) << k;
}

TEST_F(AlignCameraTest, MarkersMoveWithTheCamera) {
    align->AlignCameraWithRatio(cam);
    Scroll(4.8f);
    // The markers follow without a second alignment: -7 + 4.8 = -2.2.
    EXPECT_FLOAT_EQ(align->bottom->transform.position().y, -2.2f);
    EXPECT_FLOAT_EQ(align->top->transform.position().y, 17.8f);
}

TEST_F(AlignCameraTest, SecondAlignmentKeepsTheFirstCentresInFront) {
    align->AlignCameraWithRatio(cam);
    camGo->transform.SetPosition({1, 3, -10});
    align->AlignCameraWithRatio(cam);
    // Aligning again appends four centres and keeps the old ones, so indexes 0 to 3 still describe
    // the camera at x 0. The new first centre is -4.21875 + 1 = -3.21875.
    ASSERT_EQ(align->lanes.size(), 8u);
    EXPECT_FLOAT_EQ(align->lanes[0], -4.21875f);
    EXPECT_FLOAT_EQ(align->lanes[4], -3.21875f);
}

TEST_F(AlignCameraTest, BackgroundTouchReportsItsLane) {
    align->AlignCameraWithRatio(cam);
    struct Case {
        float screenX;
        int lane;
    };
    // Dividers at pixels 135, 270 and 405.
    const Case cases[] = {
        {10, 0}, {134, 0}, {135, 0}, {136, 1}, {269, 1}, {270, 1}, {271, 2}, {405, 2}, {406, 3}, {530, 3},
    };
    // A tap exactly on a divider belongs to the lane on its left: 135 gives lane 0 and 136 gives
    // lane 1.
    for (const Case& c : cases) {
        hits.clear();
        vk::Input::InjectTap({c.screenX, 480});
        Frame();
        ASSERT_EQ(hits.size(), 1u) << c.screenX;
        EXPECT_EQ(hits[0].lane, c.lane) << c.screenX;
    }
    // The point is the world point under the touch.
    hits.clear();
    // The middle of the screen maps to the camera's own x and y, 0 and 3.
    vk::Input::InjectTap({270, 480});
    Frame();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].point.x, 0);
    EXPECT_FLOAT_EQ(hits[0].point.y, 3);
}

TEST_F(AlignCameraTest, TouchOnATileDoesNotReachTheBackground) {
    align->AlignCameraWithRatio(cam);
    auto* tile = Make<TileShort>("Normal", "TileShort");
    tile->OnInit({align->lanes[1], 0, 0}, {align->linePadding, 4.8f}, nullptr, 1, 1);
    Frame();
    // World y 2 lies within the tile, which starts at y 0 and is 4.8 high. The second tap uses the
    // same height one lane over, where no tile covers the background.
    vk::Input::InjectTap(Screen({align->lanes[1], 2, 0}));
    Frame();
    EXPECT_TRUE(tile->isTapped);
    EXPECT_TRUE(hits.empty());
    vk::Input::InjectTap(Screen({align->lanes[2], 2, 0}));
    Frame();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].lane, 2);
}

TEST_F(AlignCameraTest, TouchBeforeAlignmentIsIgnored) {
    vk::Input::InjectTap({100, 480});
    Frame();
    EXPECT_TRUE(hits.empty());
}

}  // namespace
