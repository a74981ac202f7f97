/*
 * Evaluates keyframe curves at chosen times and compares the results with values worked out by
 * hand. The curves come from explicit keys, from the Linear and EaseInOut helpers, or from keys
 * added one by one. Evaluation relies on keys being in time order, so the last test checks that
 * order after adding, removing and building from an unsorted list.
 */
#include "platform/tween/curve.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using vk::AnimationCurve;
using vk::Keyframe;

TEST(CurveTest, HermitePiecesMatchHandComputedValues) {
    // Keys (0, 0) leaving with slope 2 and (2, 1) arriving with slope -1.
    AnimationCurve c({{0, 0, 0, 2}, {2, 1, -1, 0}});
    // Slopes are per unit of time, so each is multiplied by the 2 units between the keys before it
    // is blended in.
    struct Case {
        float t, expected;
    };
    // s = t / 2; v = h10*2*2 + h01*1 + h11*2*(-1)
    const Case cases[] = {
        {0.5f, 0.8125f},                  // s .25: .140625*4 + .15625 + .09375
        {1.0f, 1.25f},                    // s .5: .125*4 + .5 + .25
        {1.5f, 1.3125f},                  // s .75: .046875*4 + .84375 + .28125
        {-1, 0},                          // before the first key: its value
        {0, 0},          {2, 1}, {7, 1},  // after the last key: its value
    };
    for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.expected, 1e-5f) << k.t;
    // A curve's length() is its number of keys; the time of its last key is endTime().
    EXPECT_EQ(c.length(), 2);
}

TEST(CurveTest, FlatKeysGiveSmoothStepAndLinearKeysAStraightLine) {
    auto smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Zero slopes at both ends reduce the blend to 3s^2 - 2s^3: at 0.25 that is 0.1875 - 0.03125 =
    // 0.15625.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-6f);
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-6f);
    auto line = AnimationCurve::Linear(1, 10, 3, 20);
    EXPECT_NEAR(line.Evaluate(1.5f), 12.5f, 1e-5f);
    EXPECT_NEAR(line.Evaluate(2.9f), 19.5f, 1e-5f);
}

TEST(CurveTest, FewKeysAndStepKeys) {
    AnimationCurve empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.Evaluate(0.5f), 0);
    AnimationCurve one({{1, 3, 0, 0}});
    EXPECT_EQ(one.Evaluate(-5), 3);
    EXPECT_EQ(one.Evaluate(5), 3);
    float inf = std::numeric_limits<float>::infinity();
    // Infinite slopes mark a step: the first value holds right up to the next key's time. They
    // need a path of their own, as infinity put through the blend would not give a finite value.
    AnimationCurve step({{0, 1, 0, inf}, {1, 2, inf, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_EQ(step.Evaluate(1), 2);
}

TEST(CurveTest, KeysStayInTimeOrderAndOneKeyPerTime) {
    AnimationCurve c;
    // AddKey returns the index where the key landed, so adding time 0 after time 1 gives 0 again.
    // A time already taken gives -1 and leaves the old key's value alone.
    EXPECT_EQ(c.AddKey(1, 10), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(0.5f, 5), 1);
    EXPECT_EQ(c.AddKey(0.5f, 99), -1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c[1].value, 5);
    EXPECT_EQ(c.endTime(), 1);
    c.RemoveKey(1);
    EXPECT_EQ(c.length(), 2);
    c.RemoveKey(9);  // out of range: nothing
    EXPECT_EQ(c.length(), 2);
    // Keys given out of order are sorted.
    AnimationCurve u({{2, 1, 0, 0}, {0, 0, 0, 0}});
    EXPECT_EQ(u[0].time, 0);
    EXPECT_NEAR(u.Evaluate(1), 0.5f, 1e-6f);
}

}  // namespace
