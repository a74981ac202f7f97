/*
 * Drives tweens and sequences through engine frames and checks their values, callbacks and
 * lifetime. A tween reads its start through a getter when it begins, writes through a setter as
 * frames pass, and is stopped by its handle, by its target or by the target's death. Easing
 * functions are checked on their own first, then single tweens, then sequences, which place
 * tweens, waits and callbacks on one timeline. Most tests use a shared target object and float, so
 * a test that starts a second tween often resets the value first.
 */
#include "platform/tween/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "support/test_support.hpp"

namespace {

using vk::Ease;
using vk::Tweens::To;

TEST(EaseTest, KnownPoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // The points follow from the formulas: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and OutExpo at
    // 0.1 is 1 - 2^(-10 * 0.1) = 0.5.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InSine, 0.5f, 1 - std::cos(3.14159265f / 4)},
        {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutExpo, 0.1f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},  // dips below the start
        {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots the end
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(vk::EaseValue(c.ease, c.t), c.expected, 1e-5f)
            << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it covers a new ease only if that is placed between Linear and
    // InOutBounce. The comparison is exact because a finished tween has to land on its end value,
    // not near it.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_EQ(vk::EaseValue(static_cast<Ease>(e), 0), 0.f) << e;
        EXPECT_EQ(vk::EaseValue(static_cast<Ease>(e), 1), 1.f) << e;
    }
}

TEST(TweenWithoutEngineTest, GivesAnEmptyHandleThatIgnoresEveryCall) {
    // Uses plain TEST, not the engine fixture, because the case depends on no engine being
    // current.
    ASSERT_EQ(vk::Engine::Current(), nullptr);
    vktest::LogCapture log;
    float v = 0;
    vk::Tween t = To(
        nullptr, [&] { return v; }, [&](float x) { v = x; }, 1.f, 1);
    EXPECT_FALSE(t);
    // The chain must keep working on an empty handle. Had Kill(true) run the completion callback,
    // v would be 5.
    t.SetEase(Ease::Linear).SetLoops(2).OnComplete([&] { v = 5; }).Kill(true);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(log.Contains("no engine running"));
    EXPECT_EQ(vk::Tweens::Kill(&v), 0);
}

class TweenTest : public vktest::EngineTest {
  protected:
    TweenTest() { go = vk::CreateObject("Target"); }
    // A float tween bound to go, recording completion and steps.
    vk::Tween Float(float end, float duration, Ease ease = Ease::Linear) {
        // The getter and setter reach the fixture's value through this, so two tweens made here
        // drive the same float.
        return To(
                   go, [this] { return value; }, [this](float v) { value = v; }, end, duration)
            .SetEase(ease);
    }
    vk::GameObject* go;
    float value = 0;
    // Callback names in the order they ran; the sequence tests compare the whole list.
    std::vector<std::string> events;
};

TEST_F(TweenTest, RunsOnFrameTimeAndCompletesOnce) {
    int completes = 0;
    auto t = Float(10, 1).OnComplete([&] { ++completes; });
    Frame(0.25);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_TRUE(t.IsPlaying());
    // Four steps of 0.25 s make up the full second, so completion falls on this call's last frame.
    // The later frames show that it is not reported again.
    Frames(3, 0.25);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsComplete());
    Frames(4, 0.25);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);
}

TEST_F(TweenTest, SixtyFramesOfASixtiethMakeOneSecond) {
    int completes = 0;
    Float(1, 1).OnComplete([&] { ++completes; });
    // Sixtieths are not exact in binary, so their sum can miss 1 by a hair. Completion must still
    // come on frame 60, neither one earlier nor one later.
    Frames(59);
    EXPECT_EQ(completes, 0);
    Frame();
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenTest, DefaultEaseAppliesToNewTweens) {
    EXPECT_EQ(vk::Tweens::DefaultEase(), Ease::OutQuad);
    To(
        go, [this] { return value; }, [this](float v) { value = v; }, 8.f, 1);
    Frame(0.5);
    EXPECT_FLOAT_EQ(value, 6);  // out-quad is 0.75 at half time
}

// A component that starts a tween from inside its own Update.
class Starter : public vk::Component {
  public:
    float value = 0;
    bool fire = false;
    void Update() override {
        if (!fire) return;
        // Cleared before the tween is made, so one request gives one tween and not a new one in
        // each Update.
        fire = false;
        To(
            this, [this] { return value; }, [this](float v) { value = v; }, 10.f, 1)
            .SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, ATweenMadeDuringAFrameCountsFromTheNextFrame) {
    auto* s = go->AddComponent<Starter>();
    Frame();
    s->fire = true;
    // The tween is born inside this frame's Update. Counting this frame's 0.5 s would already put
    // the value at 5; the next 0.25 s alone gives 2.5.
    Frame(0.5);
    EXPECT_FLOAT_EQ(s->value, 0);
    Frame(0.25);
    EXPECT_FLOAT_EQ(s->value, 2.5f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItStarts) {
    Float(10, 1).SetDelay(0.5f);
    Frame(0.25);
    EXPECT_FLOAT_EQ(value, 0);
    value = 4;  // changed while the tween waits
    // The delay runs out exactly here and the start is read as 4. Half a second later the value is
    // 4 + (10 - 4) * 0.5 = 7.
    Frame(0.25);
    EXPECT_FLOAT_EQ(value, 4);
    Frame(0.5);
    EXPECT_FLOAT_EQ(value, 7);
}

TEST_F(TweenTest, YoyoLoopsRunForwardThenBack) {
    int completes = 0;
    // The loop count is in legs: 2 with Yoyo is one way out and one way back, 2 s in all. The
    // tween therefore ends at its start value, and completion comes once, after the second leg.
    Float(10, 1).SetLoops(2, vk::LoopType::Yoyo).OnComplete([&] { ++completes; });
    const float expected[] = {5, 10, 5, 0};
    for (float e : expected) {
        Frame(0.5);
        EXPECT_FLOAT_EQ(value, e);
    }
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, RestartLoopsAndEndlessLoops) {
    Float(10, 1).SetLoops(3);
    // 1.25 s is a quarter into the second loop, which starts over from 0. The next 2 s pass the 3
    // s total, and the value stays at the end.
    Frame(1.25);
    EXPECT_FLOAT_EQ(value, 2.5f);
    Frame(2);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);

    value = 0;
    auto forever = Float(10, 1).SetLoops(-1, vk::LoopType::Yoyo);
    Frames(40, 0.25);
    EXPECT_TRUE(forever.IsPlaying());
    EXPECT_FLOAT_EQ(value, 0);  // after 10 s: an even number of legs
    // An endless tween has no last loop to jump to, yet a completing kill must return and mark it
    // complete.
    forever.Kill(true);
    EXPECT_TRUE(forever.IsComplete());
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    struct Case {
        bool complete;
        float value;
        int completes;
    };
    // At 0.25 s the value is 2.5. A plain kill leaves it there without a callback; a completing
    // kill jumps to 10 and calls back once.
    for (Case c : {Case{false, 2.5f, 0}, Case{true, 10, 1}}) {
        value = 0;
        int completes = 0;
        auto t = Float(10, 1).OnComplete([&] { ++completes; });
        Frame(0.25);
        t.Kill(c.complete);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(completes, c.completes);
        t.Kill(true);  // a dead tween ignores further kills
        Frames(8, 0.25);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(completes, c.completes);
        EXPECT_FALSE(t.IsPlaying());
    }
}

TEST_F(TweenTest, KillByTargetReachesOnlyThatTarget) {
    auto* other = vk::CreateObject("Other");
    // The transform shortcuts bind to the transform, not to its object. Killing by &go->transform
    // therefore finds these two and leaves the tween bound to go itself.
    vk::Tweens::LocalMoveX(go->transform, 5, 1);
    vk::Tweens::Scale(go->transform, 2, 1);
    float v = 0;
    To(
        go, [&] { return v; }, [&](float x) { v = x; }, 1.f, 1);  // the object, not its transform
    vk::Tweens::LocalMoveX(other->transform, 5, 1);
    Frame(0.5);
    EXPECT_EQ(vk::Tweens::Kill(&go->transform, false), 2);
    EXPECT_FALSE(vk::Tweens::IsTweening(&go->transform));
    EXPECT_TRUE(vk::Tweens::IsTweening(go));
    EXPECT_TRUE(vk::Tweens::IsTweening(&other->transform));
    float x = go->transform.localPosition.x;
    Frame(0.5);
    EXPECT_FLOAT_EQ(go->transform.localPosition.x, x);
    EXPECT_FLOAT_EQ(other->transform.localPosition.x, 5);

    // Completing a target's tweens jumps them to their ends.
    vk::Tweens::Scale(go->transform, 3, 1);
    Frame(0.1);
    // Only the new scale tween is left on this transform, as the earlier two were killed above.
    EXPECT_EQ(vk::Tweens::Kill(&go->transform, true), 1);
    EXPECT_EQ(go->transform.localScale, vk::Vec3(3, 3, 3));
}

TEST_F(TweenTest, KillByTargetCountsNothingOfATargetAlreadyDead) {
    int completions = 0;
    vk::Tweens::LocalMoveX(go->transform, 5, 1).OnComplete([&] { ++completions; });
    Float(1, 1).OnComplete([&] { ++completions; });
    // The address is taken while the object lives, since the member cannot be reached through go
    // after it is destroyed. From then on both pointers serve only as keys for the lookup.
    const void* transform = &go->transform;
    Frame(0.25);
    vk::DestroyImmediate(go);
    // Before the runner has swept them: the address may already hold a new object.
    struct Case {
        const void* target;
    } cases[] = {{transform}, {go}};
    for (auto& c : cases) {
        EXPECT_FALSE(vk::Tweens::IsTweening(c.target));
        EXPECT_EQ(vk::Tweens::Kill(c.target, true), 0);
        EXPECT_EQ(vk::Tweens::Kill(c.target, false), 0);
    }
    // Asking for completion makes no difference for a dead target: its callbacks must stay silent.
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillFromInsideItsOwnCallback) {
    int updates = 0;
    // The callback refers to t, so the handle is made first and the callback set afterwards, not
    // chained on.
    vk::Tween t = Float(10, 1);
    t.OnUpdate([&] {
        // The tween is killed while it is being stepped, so the stepping code has to cope with it
        // ending in the middle of its own update.
        if (++updates == 2) t.Kill();
    });
    Frames(10, 0.25);
    EXPECT_EQ(updates, 2);
    t.OnUpdate(nullptr);  // drops the handle the callback holds
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
    float scaled = 0;
    To(
        go, [&] { return scaled; }, [&](float v) { scaled = v; }, 1.f, 1)
        .SetEase(Ease::Linear);
    Float(1, 1).SetUpdate(true);
    engine.SetTimeScale(0);
    Frame(0.5);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(scaled, 0);
    engine.SetTimeScale(1);
    // The scaled tween gets 0.25 and not 0.75: time that passed while the scale was 0 is not
    // caught up.
    Frame(0.25);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
}

TEST_F(TweenTest, ATweenWhoseTargetDiesStopsWithoutCallingBack) {
    int calls = 0;
    vk::Tweens::LocalMoveX(go->transform, 10, 1)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { ++calls; })
        .OnComplete([&] { ++calls; });
    auto t2 = Float(10, 1).OnComplete([&] { ++calls; });
    Frame(0.5);
    int before = calls;
    // Destroy takes effect at the end of the frame, unlike DestroyImmediate, so one more update
    // may still arrive. That is why the count is taken again after the frame.
    vk::Destroy(go);
    Frame(0.25);  // the object goes at the end of this frame
    int atDeath = calls;
    Frames(8, 0.25);
    EXPECT_EQ(calls, atDeath);
    EXPECT_LE(atDeath - before, 1);  // at most the update of the frame it was still alive
    EXPECT_FALSE(t2.IsPlaying());
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);
    t2.Kill(true);  // no callback on a dead target
    EXPECT_EQ(calls, atDeath);
}

TEST_F(TweenTest, TheTweenMadeLastWinsAPropertyDrivenByTwo) {
    Float(10, 1);
    Float(-10, 1);
    // Tweens are stepped in the order they were made, and the second reads its start after the
    // first has written: 5 + (-10 - 5) * 0.5 = -2.5.
    Frame(0.5);
    // The first wrote 5; the second started from that and wrote last.
    EXPECT_FLOAT_EQ(value, -2.5f);
}

TEST_F(TweenTest, PunchScaleShakesAndReturnsToRest) {
    go->transform.localScale = {1, 1, 1};
    int completes = 0;
    vk::Tweens::PunchScale(go->transform, {0.1f, 0.1f, 0}, 0.15f, 10, 1).OnComplete([&] { ++completes; });
    float maxUp = 0, maxDown = 0;
    for (int i = 0; i < 9; ++i) {  // 9 frames of 1/60 s: the tween is still running
        Frame();
        float d = go->transform.localScale.x - 1;
        maxUp = std::max(maxUp, d);
        maxDown = std::min(maxDown, d);
        // The swing must stay within the punch size, 0.1 on x; z has a punch of 0 and must not
        // move.
        EXPECT_LE(std::abs(d), 0.1f + 1e-6f);
        EXPECT_FLOAT_EQ(go->transform.localScale.z, 1);
    }
    EXPECT_GT(maxUp, 0.03f);
    EXPECT_LT(maxDown, -0.01f);  // elasticity 1 swings back past the rest
    Frame(0.1);
    EXPECT_EQ(completes, 1);
    // The comparison is exact: a remainder left by one punch would add up over repeated punches.
    EXPECT_EQ(go->transform.localScale, vk::Vec3(1, 1, 1));

    // Yoyo twice: forward, then back, ending at rest as well.
    go->transform.localScale = {2, 2, 2};
    vk::Tweens::PunchScale(go->transform, {0.5f, 0.5f, 0.5f}, 0.25f, 10, 1).SetLoops(2, vk::LoopType::Yoyo);
    // The two legs last 0.5 s together. 0.3 s is just into the way back, where the scale is off
    // rest, and the second 0.3 s goes past the end.
    Frame(0.3);
    EXPECT_NE(go->transform.localScale, vk::Vec3(2, 2, 2));
    Frame(0.3);
    EXPECT_EQ(go->transform.localScale, vk::Vec3(2, 2, 2));
}

TEST_F(TweenTest, ElasticityZeroNeverSwingsBelowRest) {
    vk::Tweens::PunchScale(go->transform, {1, 1, 1}, 1, 6, 0);
    // 70 frames cover the 1 s punch and a few frames after it, so the end is checked as well as
    // the swing.
    for (int i = 0; i < 70; ++i) {
        Frame();
        EXPECT_GE(go->transform.localScale.x, 1 - 1e-6f);
    }
}

TEST_F(TweenTest, CountUpGivesWholeStepsEndingAtTheTarget) {
    std::vector<int> seen;
    vk::Tweens::CountUp(go, 0, 100, 1, [&](int v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Frames(61);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    // Linear counting adds 100/60 a frame, so the whole number changes with each frame and index
    // 29 is frame 30: 100 * 30 / 60 = 50.
    EXPECT_EQ(seen[29], 50);  // frame 30 of 60
}

TEST_F(TweenTest, TransformShortcutsReachTheirEnds) {
    auto* parent = vk::CreateObject("Parent");
    parent->transform.localPosition = {100, 0, 0};
    go->SetParent(parent, false);
    // Move takes a world position, so the local value has to allow for the parent's offset.
    vk::Tweens::Move(go->transform, {110, 5, 0}, 0.5f);
    Frame(1);
    EXPECT_NEAR(go->transform.localPosition.x, 10, 1e-4f);  // world 110 under a parent at 100
    vk::Tweens::MoveY(go->transform, 20, 0.5f);
    // Runs together with the world-space Y move on the same transform. If either wrote the whole
    // position, it would undo the other's axis.
    vk::Tweens::LocalMoveX(go->transform, -3, 0.5f);
    Frame(1);
    EXPECT_NEAR(go->transform.position().y, 20, 1e-4f);
    EXPECT_NEAR(go->transform.localPosition.x, -3, 1e-4f);
    vk::Tweens::LocalMove(go->transform, {1, 2, 3}, 0.5f);
    Frame(1);
    EXPECT_EQ(go->transform.localPosition, vk::Vec3(1, 2, 3));
}

TEST_F(TweenTest, OutBackScaleOvershootsOnTheWay) {
    go->transform.localScale = {0, 0, 0};
    vk::Tweens::Scale(go->transform, 1, 0.25f).SetEase(Ease::OutBack);
    float peak = 0;
    for (int i = 0; i < 20; ++i) {
        // 20 steps of 1/64 s come to 0.3125 s, past the 0.25 s duration, so the loop sees both the
        // overshoot and the settled end.
        Frame(1.0 / 64);
        peak = std::max(peak, go->transform.localScale.x);
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_FLOAT_EQ(go->transform.localScale.x, 1);
}

TEST_F(TweenTest, DelayedCallRunsOnceUnlessItsTargetDies) {
    int a = 0, b = 0;
    auto* other = vk::CreateObject("Other");
    vk::Tweens::DelayedCall(go, 1, [&] { ++a; });
    vk::Tweens::DelayedCall(other, 1, [&] { ++b; });
    Frame(0.5);
    // The object dies halfway through its wait, so the second call must never run, while the first
    // still runs once.
    vk::DestroyImmediate(other);
    Frames(3, 0.5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(TweenTest, ColourAndVectorTweensBlendEveryComponent) {
    vk::Color c = vk::Color::Black();
    // Black starts with alpha 1 and the target has alpha 0, so a blend that left alpha out would
    // fail at the 0.5 expected below.
    To(
        go, [&] { return c; }, [&](vk::Color v) { c = v; }, vk::Color(1, 0.5f, 0, 0), 1)
        .SetEase(Ease::Linear);
    vk::Vec2 p{0, 0};
    To(
        go, [&] { return p; }, [&](vk::Vec2 v) { p = v; }, vk::Vec2(4, -4), 1)
        .SetEase(Ease::Linear);
    Frame(0.5);
    EXPECT_EQ(c, vk::Color(0.5f, 0.25f, 0, 0.5f));
    EXPECT_EQ(p, vk::Vec2(2, -2));
}

// ---------------------------------------------------------------- sequences

class SequenceTest : public TweenTest {
  protected:
    // The lambdas copy the pointer v, not a reference to the parameter, so they stay valid after
    // this returns. The float behind it must outlive the tween.
    vk::Tween Tagged(const char* tag, float* v, float end, float duration) {
        return To(
                   go, [v] { return *v; }, [v](float x) { *v = x; }, end, duration)
            .SetEase(Ease::Linear)
            .OnComplete([this, tag] { events.push_back(tag); });
    }
    float a = 0, b = 0, c = 0;
};

TEST_F(SequenceTest, AppendJoinIntervalAndCallbacksInTimeOrder) {
    auto s = vk::Tweens::MakeSequence();
    // On the timeline A runs from 0 to 0.5, cb fires at 1.0, B runs from 1.0 to 1.5, and C joins
    // B's start and ends at 1.25. The inserted callback is added last but fires first, at 0.25.
    s.Append(Tagged("A", &a, 1, 0.5f))
        .AppendInterval(0.5f)
        .AppendCallback([this] { events.push_back("cb"); })
        .Append(Tagged("B", &b, 1, 0.5f))
        .Join(Tagged("C", &c, 1, 0.25f))
        .InsertCallback(0.25f, [this] { events.push_back("early"); });
    s.OnComplete([this] { events.push_back("seq"); });
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
    Frame(0.25);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"early"});
    Frames(3, 0.25);  // t = 1.0
    EXPECT_EQ(events, (std::vector<std::string>{"early", "A", "cb"}));
    EXPECT_FLOAT_EQ(b, 0);
    // At 1.125 s both have run for 0.125 s: a quarter of B's 0.5 s and half of C's 0.25 s.
    Frame(0.125);
    EXPECT_FLOAT_EQ(b, 0.25f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    Frames(3, 0.125);
    EXPECT_EQ(events, (std::vector<std::string>{"early", "A", "cb", "C", "B", "seq"}));
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SequenceTest, OneLongFrameStillFiresEverythingInOrder) {
    auto s = vk::Tweens::MakeSequence();
    s.Append(Tagged("A", &a, 1, 0.5f))
        .AppendCallback([this] { events.push_back("cb"); })
        .Append(Tagged("B", &b, 1, 0.5f))
        .Insert(0.1f, Tagged("C", &c, 1, 0.1f));
    s.OnComplete([this] { events.push_back("seq"); });
    Frame(5);
    // C spans 0.1 to 0.2 s but was added last, and it is expected after B. When one frame passes
    // the whole sequence, this list follows the order of adding, not of ending.
    EXPECT_EQ(events, (std::vector<std::string>{"A", "cb", "B", "C", "seq"}));
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_FLOAT_EQ(c, 1);
}

TEST_F(SequenceTest, ALaterStepStartsFromWhereTheEarlierLeftTheProperty) {
    // wait, scale up, wait, fade: the pattern of an icon that pops in.
    auto s = vk::Tweens::MakeSequence();
    go->transform.localScale = {0, 0, 0};
    s.AppendInterval(0.15f)
        .Append(vk::Tweens::Scale(go->transform, 1, 0.25f).SetEase(Ease::OutExpo))
        .AppendInterval(1.5f)
        .Append(Tagged("fade", &a, 5, 0.5f))
        .Append(Tagged("back", &a, 0, 0.5f));
    // Set after the sequence is built, yet the fade starts from it: a step reads its start value
    // when its turn comes.
    a = 1;
    Frame(0.1);
    EXPECT_EQ(go->transform.localScale, vk::Vec3(0, 0, 0));
    Frame(0.3);
    EXPECT_FLOAT_EQ(go->transform.localScale.x, 1);
    Frame(1.75);  // t = 2.15: the first fade is at its middle, from the value it found
    EXPECT_FLOAT_EQ(a, 3);
    // At 2.65 s the fade has ended at 5 and "back" is halfway from there to 0, which gives 2.5. A
    // start read when the sequence was built would give another result.
    Frame(0.5);
    EXPECT_FLOAT_EQ(a, 2.5f);
    Frame(1);
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"fade", "back"}));
}

TEST_F(SequenceTest, FadeWaitFadeEndsOnTheFrameItsLengthIsReached) {
    auto s = vk::Tweens::MakeSequence();
    s.Append(Tagged("in", &a, 1, 0.15f)).AppendInterval(1).Append(Tagged("out", &a, 0, 0.15f));
    s.OnComplete([this] { events.push_back("done"); });
    // The steps add up to 0.15 + 1 + 0.15 = 1.3 s, which is 78 frames. Rounding in the step times
    // must not move the end to another frame.
    Frames(77);  // 1.2833 s at 60 frames a second
    EXPECT_EQ(events, (std::vector<std::string>{"in"}));
    EXPECT_GT(a, 0);
    Frame();  // 1.3 s
    EXPECT_EQ(events, (std::vector<std::string>{"in", "out", "done"}));
    EXPECT_EQ(a, 0);
}

TEST_F(SequenceTest, KillWithCompletionJumpsToTheEnd) {
    for (bool complete : {false, true}) {
        events.clear();
        a = b = 0;
        auto s = vk::Tweens::MakeSequence();
        s.Append(Tagged("A", &a, 1, 1)).Append(Tagged("B", &b, 1, 1));
        s.OnComplete([this] { events.push_back("seq"); });
        Frame(0.5);
        // The kill comes at 0.5 s, before B has begun. With completion B must still be taken to
        // its end, and the callbacks run in timeline order; without it A stays at 0.5 and B at 0.
        s.Kill(complete);
        Frames(4, 0.5);
        if (complete) {
            EXPECT_EQ(events, (std::vector<std::string>{"A", "B", "seq"}));
            EXPECT_FLOAT_EQ(b, 1);
        } else {
            EXPECT_TRUE(events.empty());
            EXPECT_FLOAT_EQ(a, 0.5f);
            EXPECT_FLOAT_EQ(b, 0);
        }
    }
}

TEST_F(SequenceTest, YoyoAndRestartLoopsOfASequence) {
    auto s = vk::Tweens::MakeSequence();
    s.Append(Tagged("A", &a, 1, 1)).Append(Tagged("B", &b, 1, 1));
    s.SetLoops(2, vk::LoopType::Yoyo);
    Frame(1.5);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    // At 2.5 s the 2 s sequence is 0.5 s into its return leg, which is position 1.5: B is at half
    // again and A still at its end. One second later the position is 0.5, so B is back at 0 and A
    // at half.
    Frame(1.0);  // 0.5 s into the way back
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frame(1.0);
    EXPECT_FLOAT_EQ(b, 0);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Frame(1.0);
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_FALSE(s.IsPlaying());

    a = b = 0;
    auto r = vk::Tweens::MakeSequence();
    r.Append(Tagged("A", &a, 1, 1)).Append(Tagged("B", &b, 1, 1));
    r.SetLoops(2);
    // The second loop stands at 0.5 s. A is replaying, and B has to be back at 0 although its own
    // turn has not come.
    Frame(2.5);  // into the second loop: B was rewound to its start
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0);
    Frame(2);
    EXPECT_FLOAT_EQ(b, 1);
}

TEST_F(SequenceTest, AChildWhoseTargetDiesIsSkippedAndTheRestGoesOn) {
    auto* doomed = vk::CreateObject("Doomed");
    auto s = vk::Tweens::MakeSequence();
    s.Append(vk::Tweens::LocalMoveX(doomed->transform, 5, 1).OnComplete([this] {
         events.push_back("doomed");
     })).Join(Tagged("A", &a, 1, 1));
    s.OnComplete([this] { events.push_back("seq"); });
    Frame(0.5);
    vk::DestroyImmediate(doomed);
    // The dead child's completion is left out, but its failure must not hold up A or the
    // sequence's own completion.
    Frames(3, 0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"A", "seq"}));
}

TEST_F(SequenceTest, ATweenAlreadyRunningOrNestedIsNotAddedAgain) {
    auto t = Tagged("A", &a, 1, 1);
    Frame(0.25);
    auto s = vk::Tweens::MakeSequence();
    // The tween has already run for 0.25 s on its own, so Append refuses it, logs that and adds no
    // length. It goes on by its own clock and reaches 0.5 after 0.5 s.
    s.Append(t);
    EXPECT_TRUE(log.Contains("not added"));
    EXPECT_FLOAT_EQ(s.Duration(), 0);
    Frame(0.25);
    EXPECT_FLOAT_EQ(a, 0.5f);  // still running by itself
}

TEST_F(SequenceTest, NestedTweensAreNotReachedByKillOfTheirTarget) {
    auto s = vk::Tweens::MakeSequence();
    s.Append(vk::Tweens::LocalMoveX(go->transform, 4, 1).SetEase(Ease::Linear));
    // A tween inside a sequence belongs to the sequence, so a kill by target finds nothing. The
    // playing count likewise shows 1, the sequence, and not its child.
    EXPECT_EQ(vk::Tweens::Kill(&go->transform), 0);
    EXPECT_EQ(vk::Tweens::PlayingCount(), 1);
    Frame(0.5);
    EXPECT_FLOAT_EQ(go->transform.localPosition.x, 2);
}

TEST_F(TweenTest, ARestartPlaysTheSameTweenAgainFromItsStartValue) {
    float v = 0;
    int completions = 0;
    // With an engine running, a null target is allowed: the tween is bound to no object.
    vk::Tween t = To(
                      nullptr, [&] { return v; }, [&](float x) { v = x; }, 10.f, 1)
                      .SetEase(Ease::Linear)
                      .OnComplete([&] { ++completions; });
    // Kept to compare identity later: Restart must revive this same core, not make another.
    auto core = t.core();
    Frame(0);
    Frame(1);
    ASSERT_EQ(completions, 1);
    ASSERT_FLOAT_EQ(v, 10);
    Frame(0);  // the runner has let it go

    struct Case {
        const char* name;
        float from;
        bool killFirst;
    } cases[] = {{"finished", 4, false}, {"killed midway", 2, true}, {"still running", 6, false}};
    // The three cases share one tween, so each begins in the state the one before left. "from" is
    // the value in place when Restart is called, and the tween must read it anew: from 4, half
    // time gives 4 + (10 - 4) / 2 = 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.killFirst) {
            t.Restart();
            Frame(0);
            Frame(0.5);
            t.Kill();
        }
        v = c.from;
        int before = completions;
        t.Restart();
        EXPECT_TRUE(t.IsPlaying());
        EXPECT_EQ(t.core(), core);  // the same tween, nothing new made
        Frame(0);                   // restarted this frame: the start is read, no time counted
        EXPECT_FLOAT_EQ(v, c.from);
        Frame(0.5);
        EXPECT_FLOAT_EQ(v, c.from + (10 - c.from) / 2);
        if (std::string(c.name) == "still running") {
            // From 6 the value is 8 at half time. Restarting there makes 8 the new start, so half
            // a second later it is 9.
            t.Restart();  // over again from where it is
            Frame(0);
            Frame(0.5);
            EXPECT_FLOAT_EQ(v, 8 + (10 - 8) / 2.0f);
        }
        Frame(0.5);
        EXPECT_FLOAT_EQ(v, 10);
        // Holds for the case restarted midway too: the run that was cut short must not report a
        // completion.
        EXPECT_EQ(completions, before + 1);
        EXPECT_EQ(vk::Tweens::PlayingCount(), 0);
    }
}

TEST_F(TweenTest, ARestartIsIgnoredInASequenceOrOnceTheTargetIsGone) {
    // This local object hides the fixture's go, so destroying it below leaves the fixture's object
    // alive.
    auto* go = vk::CreateObject("Target");
    vk::Tween t = vk::Tweens::MoveX(go->transform, 5, 1);
    // The sequence's handle is dropped at once, yet the sequence keeps playing, as the count below
    // shows.
    vk::Tweens::MakeSequence().Append(t);
    t.Restart();
    EXPECT_EQ(vk::Tweens::PlayingCount(), 1);  // only the sequence

    vk::Tween alone = vk::Tweens::MoveX(go->transform, 5, 1);
    vk::DestroyImmediate(go);
    // Restart must not bring back a tween whose target is gone, since its setter would then write
    // to a destroyed transform.
    alone.Restart();
    Frame();
    EXPECT_FALSE(alone.IsPlaying());
}

}  // namespace
