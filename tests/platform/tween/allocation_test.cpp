// Tweens made during play (a level's icons popping in, a marker's punch)
// must not allocate once the same kinds were made and finished before.
#include <gtest/gtest.h>

#include "bench/support/alloc_counter.hpp"
#include "platform/engine/engine.hpp"
#include "platform/tween/tween.hpp"
#include "support/test_support.hpp"

namespace {

class TweenAllocationTest : public vktest::EngineTest {
  protected:
    TweenAllocationTest() {
        for (int i = 0; i < 3; ++i) icons.push_back(vk::CreateObject("Icon" + std::to_string(i)));
        made.reserve(16);
        shown.reserve(3);
    }

    struct Shown {
        vk::Vec3 scale;
        float alpha;
        int calls;
        bool operator==(const Shown&) const = default;
    };

    // One round of what a level-up makes: per icon a sequence (wait, grow, hold, fade), a
    // punch, a delayed call and a kill by target; then the frames to their end.
    void Round(std::size_t n = 3) {
        calls = 0;
        made.clear();
        for (std::size_t i = 0; i < n; ++i) {
            vk::Transform& t = icons[i]->transform;
            t.localScale = {0, 0, 0};
            alpha[i] = 1;
            float* a = &alpha[i];
            vk::Sequence s = vk::Tweens::MakeSequence();
            s.AppendInterval(0.15f * static_cast<float>(i))
                .Append(vk::Tweens::Scale(t, 1.0f, 0.25f).SetEase(vk::Ease::OutExpo))
                .AppendInterval(0.5f)
                .Append(vk::Tweens::To(
                    nullptr, [a] { return *a; }, [a](float v) { *a = v; }, 0.f, 0.5f))
                .AppendCallback([this] { ++calls; });
            made.push_back(s);
            made.push_back(vk::Tweens::PunchScale(t, {0.25f, 0.25f, 0}, 0.25f, 10, 1).SetDelay(2));
            made.push_back(vk::Tweens::DelayedCall(icons[i], 0.1f, [this] { ++calls; }));
            made.push_back(vk::Tweens::Scale(t, 3.0f, 9.0f));
            vk::Tweens::Kill(&t);  // the long grow goes; the sequence's nested ones stay
        }
        Frames(200);
        shown.clear();
        for (std::size_t i = 0; i < n; ++i) shown.push_back({icons[i]->transform.localScale, alpha[i], calls});
    }

    std::vector<vk::GameObject*> icons;
    std::vector<vk::Tween> made;
    std::vector<Shown> shown;
    float alpha[3] = {};
    int calls = 0;
};

TEST_F(TweenAllocationTest, TheSameTweensMadeAgainAllocateNothingAndPlayTheSame) {
    Round();
    std::vector<Shown> first = shown;
    ASSERT_EQ(first.size(), 3u);
    for (const Shown& s : first) {
        EXPECT_FLOAT_EQ(s.scale.x, 1);
        EXPECT_FLOAT_EQ(s.scale.y, 1);
        EXPECT_FLOAT_EQ(s.alpha, 0);
        EXPECT_EQ(s.calls, 6);  // each icon's sequence end and delayed call
    }
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        long before = vkbench::ThreadAllocations();
        Round();
        long allocations = vkbench::ThreadAllocations() - before;
        EXPECT_EQ(shown, first);
        if (vkbench::kCounting) {
            EXPECT_EQ(allocations, 0);
        }
    }
}

TEST_F(TweenAllocationTest, ThreeAtOnceAfterOneAloneAllocateNothing) {
    // The bar's first level pops one icon; the next ones pop two and three together.
    Round(1);
    long before = vkbench::ThreadAllocations();
    Round(3);
    long allocations = vkbench::ThreadAllocations() - before;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FLOAT_EQ(shown[2].scale.x, 1);
    EXPECT_FLOAT_EQ(shown[2].alpha, 0);
    if (vkbench::kCounting) {
        EXPECT_EQ(allocations, 0);
    }
}

}  // namespace
