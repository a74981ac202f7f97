/*
 * Moves a vertical scroll area with direct drag calls, set speeds and positions, injected pointer
 * input and wheel events, then checks where the content ended up. Tests call Build first, since it
 * creates the view, content and scroll area they share. Frames run in steps of 1/60 s, and the
 * tests count them to time springs and coasting.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui_test_util.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "platform/input/input.hpp"

namespace {

using guitest::GuiTest;
using guitest::HitBox;
using guitest::RectDesc;
using vk::Vec2;

// A 1000-high view in the middle of the window (y 460..1460) over a tall content.
class ScrollTest : public GuiTest {
  protected:
    // The content hangs from the view's top edge, so anchored y 0 shows its top and contentHeight
    // - 1000 shows its end: 2000 for a height of 3000.
    void Build(float contentHeight) {
        view = Rect("view", nullptr, {.size = {1080, 1000}});
        With<vk::RectMask>(view);
        content = Rect("content", view->gameObject(), {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, contentHeight}});
        With<HitBox>(content);
        scroll = With<vk::ScrollRect>(view);
        scroll->content = content;
        scroll->horizontal = false;
        scroll->onValueChanged.Join([this](Vec2 p) { changes.push_back(p); });
        Frame();
    }
    // Pointer y grows downwards while the content's anchored y grows as it moves up, so a drag
    // from 1400 to 1100 adds 300 to y().
    vk::PointerEventData At(float screenY) {
        vk::PointerEventData e;
        e.position = {540, screenY};
        return e;
    }
    float y() const { return content->anchoredPosition().y; }

    vk::RectTransform* view = nullptr;
    vk::RectTransform* content = nullptr;
    vk::ScrollRect* scroll = nullptr;
    std::vector<Vec2> changes;
};

TEST_F(ScrollTest, PullingPastTheTopFollowsTheMovementType) {
    using M = vk::ScrollRect::MovementType;
    struct Case {
        M type;
        float during, after;
    } cases[] = {
        // Elastic: a 300 pull shows as (1 - 1 / (300 * 0.55 / 1000 + 1)) * 1000 = 141.6, then springs back.
        {M::Unrestricted, -300, -300},
        {M::Elastic, -141.63f, 0},
        {M::Clamped, 0, 0},
    };
    Build(3000);
    for (auto& c : cases) {
        // The unrestricted case leaves the content at -300, so the next case has to start again
        // from the top.
        content->SetAnchoredPosition({0, 0});
        Frame();
        scroll->movementType = c.type;
        auto e = At(800);
        scroll->OnBeginDrag(e);
        e = At(1100);  // 300 px down: the content's top comes into view
        scroll->OnDrag(e);
        EXPECT_NEAR(y(), c.during, 0.05f) << static_cast<int>(c.type);
        scroll->OnEndDrag(e);
        Frames(60);
        EXPECT_NEAR(y(), c.after, 0.5f) << static_cast<int>(c.type);
    }
}

TEST_F(ScrollTest, ClampedContentStopsAtBothEnds) {
    Build(3000);
    scroll->movementType = vk::ScrollRect::MovementType::Clamped;
    auto e = At(1400);
    scroll->OnBeginDrag(e);
    e = At(1400 - 5000);  // far beyond the end
    scroll->OnDrag(e);
    EXPECT_NEAR(y(), 2000, 0.01f);  // 3000 content - 1000 view
    scroll->OnEndDrag(e);
    Frames(10);
    EXPECT_NEAR(y(), 2000, 0.01f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5f);  // bottom edge shown
}

TEST_F(ScrollTest, FlingCoastsWithDeceleratingSpeed) {
    // Leaves 99000 of travel. Below 1800 px/s, with 0.135 of the speed left after each second, the
    // coast covers under 1000, so the end never interferes.
    Build(100000);
    auto e = At(1400);
    scroll->OnBeginDrag(e);
    for (int i = 1; i <= 10; ++i) {
        e = At(1400 - 30.f * i);  // 30 px a frame, 1800 px/s
        scroll->OnDrag(e);
        Frame();
    }
    scroll->OnEndDrag(e);
    float v0 = scroll->velocity().y;
    EXPECT_GT(v0, 1000);
    EXPECT_LT(v0, 1800);
    float y0 = y();
    Frame();
    float v1 = scroll->velocity().y;
    EXPECT_NEAR(v1, v0 * std::pow(0.135f, 1 / 60.f), 0.01f);
    // The step uses the speed after this frame's decay. At 1500 px/s the decay takes off about 49,
    // which changes the step by 0.8, far beyond the tolerance.
    EXPECT_NEAR(y() - y0, v1 / 60, 0.01f);
    // The speed falls by the deceleration rate each second until it stops.
    Frames(60);
    EXPECT_NEAR(scroll->velocity().y, v1 * 0.135f, 1.f);
    Frames(300);
    // Decay by a factor alone never gets to zero: 1500 px/s would still be about 0.009 after six
    // seconds. An exact 0 needs a cut-off for slow speeds.
    EXPECT_EQ(scroll->velocity().y, 0);
    float rest = y();
    Frames(10);
    EXPECT_EQ(y(), rest);
}

TEST_F(ScrollTest, FlingPastTheEndSettlesOnTheEnd) {
    Build(3000);
    content->SetAnchoredPosition({0, 1900});
    Frame();
    scroll->SetVelocity({0, 3000});
    Frames(180);
    EXPECT_NEAR(y(), 2000, 0.5f);
    EXPECT_EQ(scroll->velocity().y, 0);

    scroll->inertia = false;
    auto e = At(1000);
    scroll->OnBeginDrag(e);
    for (int i = 1; i <= 5; ++i) {
        // Pulls back from 2000 to 1800, well inside both ends, so no spring can move the content
        // after release.
        e = At(1000 + 40.f * i);
        scroll->OnDrag(e);
        Frame();
    }
    scroll->OnEndDrag(e);
    float released = y();
    Frames(30);
    EXPECT_EQ(y(), released);  // no inertia: it stays where the finger left it
}

TEST_F(ScrollTest, ValueChangedReportsTheNormalizedPosition) {
    Build(3000);
    struct Case {
        float set, anchored;
    } cases[] = {{0, 2000}, {0.25f, 1500}, {1, 0}};
    // A position p maps to (1 - p) * 2000, so 0.25 gives 1500. Each value differs from the one
    // before, since content that has not moved reports nothing.
    for (auto& c : cases) {
        changes.clear();
        scroll->SetVerticalNormalizedPosition(c.set);
        EXPECT_NEAR(y(), c.anchored, 0.01f);
        Frame();
        ASSERT_EQ(changes.size(), 1u) << c.set;
        EXPECT_NEAR(changes[0].y, c.set, 1e-4f);
    }
    changes.clear();
    Frames(5);  // nothing moves: nothing is reported
    EXPECT_TRUE(changes.empty());
}

TEST_F(ScrollTest, PointerDragThroughTheInputLayerScrollsTheContent) {
    vk::Input::Install(engine);
    Build(3000);
    vk::Input::InjectDown({540, 1200});
    Frame();
    vk::Input::InjectMove({540, 1180});  // past the drag threshold: the drag starts here
    Frame();
    vk::Input::InjectMove({540, 1000});
    Frame();
    // Only the 180 px from 1180 to 1000 count; the 20 px that crossed the threshold do not move
    // the content.
    EXPECT_NEAR(y(), 180, 0.01f);
    vk::Input::InjectUp({540, 1000});
    Frame();
    EXPECT_FALSE(scroll->dragging());
    EXPECT_GT(y(), 180);  // still coasting
}

TEST_F(ScrollTest, MouseWheelOverTheListScrollsItWithinItsEnds) {
    Build(3000);
    auto wheel = [](float notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.mouseX = 540;
        e.wheel.mouseY = 900;  // over the list
        e.wheel.preciseY = notches;
        e.wheel.y = static_cast<int>(notches);
        vk::GuiLayer::HandleEvent(e);
    };
    wheel(-3);  // towards the user: further down the list
    // Three notches move 180, so one is worth 60. No frame has run yet: the wheel moves the
    // content at once.
    EXPECT_NEAR(y(), 180, 0.01f);
    wheel(1);
    EXPECT_NEAR(y(), 120, 0.01f);
    wheel(10);
    EXPECT_NEAR(y(), 0, 0.01f);  // stops at the top, no spring
    wheel(-100);
    EXPECT_NEAR(y(), 2000, 0.01f);
    Frame();
    EXPECT_NEAR(y(), 2000, 0.01f);
}

}  // namespace
