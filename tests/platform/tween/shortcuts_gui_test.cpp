#include "platform/tween/shortcuts_gui.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "support/test_support.hpp"

namespace {

class DrawnShortcutTest : public vktest::EngineTest {};

TEST_F(DrawnShortcutTest, SpriteFadeAfterADelayKeepsTheColourAndStopsWithItsRenderer) {
    auto* go = vk::CreateObject("Tile");
    auto* s = go->AddComponent<vk::SpriteRenderer>();
    s->color = {1, 0.5f, 0.25f, 1};
    bool done = false;
    vk::Tweens::Fade(*s, 0, 0.15f).SetDelay(0.15f).SetEase(vk::Ease::Linear).OnComplete([&] { done = true; });
    vk::Tweens::Color(*s, {0, 0, 0, 1}, 1).SetEase(vk::Ease::Linear);
    EXPECT_TRUE(vk::Tweens::IsTweening(s));
    EXPECT_EQ(vk::Tweens::Kill(s), 2);

    vk::Tweens::Fade(*s, 0, 0.15f).SetDelay(0.15f).SetEase(vk::Ease::Linear).OnComplete([&] { done = true; });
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
    vk::DestroyImmediate(s);
    Frames(4, 0.5);
    EXPECT_FALSE(done);
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);
}

}  // namespace
