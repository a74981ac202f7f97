/*
 * Runs the fade and anchored-move shortcuts on sprites and interface components. A shortcut binds
 * its tween to the component passed in, and that same pointer is what Kill and IsTweening look up.
 * The tests therefore check both the animated values and which tweens a given pointer reaches.
 * They also cover a delayed start, play while the time scale is 0, and the end of a tween whose
 * component is destroyed.
 */
#include "platform/tween/shortcuts_gui.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/gui/text.hpp"
#include "support/test_support.hpp"

namespace {

class DrawnShortcutTest : public vktest::EngineTest {};

TEST_F(DrawnShortcutTest, SpriteFadeAfterADelayKeepsTheColourAndStopsWithItsRenderer) {
    auto* go = vk::CreateObject("Tile");
    auto* s = go->AddComponent<vk::SpriteRenderer>();
    s->color = {1, 0.5f, 0.25f, 1};
    bool done = false;
    vk::Tweens::Fade(*s, 0, 0.15f).SetDelay(0.15f).SetEase(vk::Ease::Linear).OnComplete([&] { done = true; });
    vk::Tweens::Fade(*s, 0.5f, 1);
    EXPECT_TRUE(vk::Tweens::IsTweening(s));
    // Both fades count, including the one still waiting out its delay.
    EXPECT_EQ(vk::Tweens::Kill(s), 2);

    vk::Tweens::Fade(*s, 0, 0.15f).SetDelay(0.15f).SetEase(vk::Ease::Linear).OnComplete([&] { done = true; });
    // Uses up the delay exactly, so the fade stands at its start. The next 0.075 s is half of its
    // 0.15 s and gives alpha 0.5.
    Frame(0.15);
    EXPECT_FLOAT_EQ(s->alpha(), 1);
    Frame(0.075);
    EXPECT_FLOAT_EQ(s->alpha(), 0.5f);
    EXPECT_EQ(s->color.g, 0.5f);
    Frame(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(s->alpha(), 0);

    // Destroying just the renderer stops a fade on it.
    done = false;
    vk::Tweens::Fade(*s, 1, 1).OnComplete([&] { done = true; });
    Frame(0.5);
    // The object stays alive here: the fade is bound to the renderer, so losing that alone must
    // end it without a completion call.
    vk::DestroyImmediate(s);
    Frames(4, 0.5);
    EXPECT_FALSE(done);
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);
}

TEST_F(DrawnShortcutTest, InterfaceFadesAndAnchoredMovesUnscaled) {
    auto* root = vk::CreateObject("Popup");
    auto* group = root->AddComponent<vk::CanvasGroup>();
    auto* panel = vk::CreateObject("Panel", root);
    auto* rt = vk::RectTransform::Ensure(panel);
    auto* image = panel->AddComponent<vk::Image>();
    auto* label = vk::CreateObject("Label", root)->AddComponent<vk::Text>();
    image->color = {0.2f, 0.4f, 0.6f, 1};
    group->alpha = 0;
    rt->SetAnchoredPosition({0, -1000});
    // A popup's show: every part on unscaled time, the game paused.
    engine.SetTimeScale(0);
    bool shown = false;
    // SetUpdate(true) puts a tween on unscaled time; without it the time scale of 0 would hold it
    // at its start.
    vk::Tweens::Fade(*group, 1, 0.5f).SetUpdate(true).SetEase(vk::Ease::Linear);
    vk::Tweens::AnchorPosY(*rt, 0, 0.5f).SetUpdate(true).SetEase(vk::Ease::OutBack).OnComplete([&] {
        shown = true;
    });
    // Runs alongside the Y move on the same rectangle, so each must write only its own axis for
    // the two to end at (30, 0).
    vk::Tweens::AnchorPosX(*rt, 30, 0.5f).SetUpdate(true);
    vk::Tweens::Fade(*image, 0.5f, 0.5f).SetUpdate(true).SetEase(vk::Ease::Linear);
    vk::Tweens::Fade(*label, 0, 0.5f).SetUpdate(true);
    Frame(0.25);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FLOAT_EQ(image->color.a, 0.75f);
    EXPECT_EQ(image->color.b, 0.6f);
    // OutBack is already past 1 at half time, so only movement away from the start is checked
    // here, not a halfway value.
    EXPECT_GT(rt->anchoredPosition().y, -1000);
    Frame(0.25);
    EXPECT_TRUE(shown);
    EXPECT_EQ(rt->anchoredPosition(), vk::Vec2(30, 0));
    EXPECT_EQ(label->color.a, 0);
    EXPECT_EQ(vk::Tweens::Kill(group), 0);  // all finished

    vk::Tweens::AnchorPos(*rt, {5, 5}, 1);
    vk::Tweens::Fade(*group, 0, 1);
    // The group sits on the root and the rectangle on its child; killing by one pointer leaves the
    // other's tween running.
    EXPECT_EQ(vk::Tweens::Kill(group), 1);  // the group's fade, not the panel's move
    EXPECT_TRUE(vk::Tweens::IsTweening(rt));
}

}  // namespace
