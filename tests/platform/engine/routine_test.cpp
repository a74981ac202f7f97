/*
 * Tests coroutines that run on a component, and delayed calls. A runner component offers one small
 * routine for each kind of wait, and each routine notes its progress in a list of steps. The tests
 * start a routine, advance the clock by a known number of frames and compare the steps. They also
 * stop routines in several ways: by handle, by disabling or destroying the owner, and from within
 * the routine itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/routine.hpp"
#include "support/test_support.hpp"

namespace {

class Runner : public vk::Component {
public:
    std::vector<std::string> steps;
    bool flag = false;

    vk::Routine Seconds() {
        steps.push_back("begin");
        co_await vk::WaitSeconds(0.5f);
        steps.push_back("half");
        co_await vk::NextFrame();
        steps.push_back("next");
        // The condition is asked again as frames pass, so the routine goes on in a frame after
        // flag turns true, not at the assignment.
        co_await vk::WaitUntil([this] { return flag; });
        steps.push_back("flag");
    }
    vk::Routine Child() {
        steps.push_back("child-begin");
        co_await vk::NextFrame();
        steps.push_back("child-end");
    }
    vk::Routine Parent() {
        steps.push_back("parent-begin");
        // Runs the child up to its first wait at once and holds the parent until the child has
        // ended.
        co_await Child();
        steps.push_back("parent-end");
    }
    vk::Routine Instant() {
        steps.push_back("instant");
        // A coroutine needs at least one co_ keyword in its body. With no wait here, this one
        // makes it a routine that ends without ever being suspended.
        co_return;
    }
    vk::Routine ParentOfInstant() {
        co_await Instant();
        steps.push_back("after-instant");
    }
    vk::Routine Real() {
        co_await vk::WaitRealSeconds(1.0f);
        steps.push_back("real");
    }
    vk::Routine EndFrame() {
        co_await vk::EndOfFrame();
        steps.push_back("eof");
    }
    // Never ends by itself, so each stop of the recorded ticks comes from outside.
    vk::Routine Forever() {
        for (;;) {
            steps.push_back("tick");
            co_await vk::NextFrame();
        }
    }
    vk::Routine DisableSelf() {
        steps.push_back("before");
        // Switches off the object while its routine is still running, so the routine has to be
        // ended without pulling away the frame it executes in.
        gameObject()->SetActive(false);
        co_await vk::NextFrame();
        steps.push_back("never");
    }
};

using Steps = std::vector<std::string>;

class RoutineTest : public vktest::EngineTest {
protected:
    // Member initialisers run after the base class constructor, so the engine already exists when
    // this object is made.
    Runner* runner = vk::CreateObject("runner")->AddComponent<Runner>();
};

TEST_F(RoutineTest, WaitsForScaledSecondsNextFrameAndCondition) {
    runner->StartCoroutine(runner->Seconds());
    EXPECT_EQ(runner->steps, (Steps{"begin"}));  // runs at once to its first wait
    // 29 frames of 1/60 s make 0.483 s, just short of the 0.5 s wait; the next frame reaches it.
    Frames(29, 1.0 / 60);                        // 0.483 s
    EXPECT_EQ(runner->steps.size(), 1u);
    Frame(1.0 / 60);  // 0.5 s
    EXPECT_EQ(runner->steps.back(), "half");
    Frame();
    EXPECT_EQ(runner->steps.back(), "next");
    // The flag is still false, so no number of frames moves the routine on.
    Frames(3);
    EXPECT_EQ(runner->steps.back(), "next");
    runner->flag = true;
    Frame();
    EXPECT_EQ(runner->steps.back(), "flag");
}

TEST_F(RoutineTest, ScaledWaitStallsAtTimeScaleZeroWhileRealWaitRuns) {
    engine.SetTimeScale(0);
    runner->StartCoroutine(runner->Seconds());
    runner->StartCoroutine(runner->Real());
    // 120 frames are 2 s of real time, well past the 1 s real wait, while the scaled clock has not
    // moved at all.
    Frames(120, 1.0 / 60);
    EXPECT_EQ(runner->steps, (Steps{"begin", "real"}));
}

TEST_F(RoutineTest, ChildRoutineRunsAndParentGoesOnWhenItEnds) {
    runner->StartCoroutine(runner->Parent());
    EXPECT_EQ(runner->steps, (Steps{"parent-begin", "child-begin"}));
    Frame();
    // The parent goes on in the same frame in which its child ends; no extra frame lies between
    // them.
    EXPECT_EQ(runner->steps, (Steps{"parent-begin", "child-begin", "child-end", "parent-end"}));
    runner->steps.clear();
    runner->StartCoroutine(runner->ParentOfInstant());
    // Nothing in this pair waits, so both are done before StartCoroutine returns.
    EXPECT_EQ(runner->steps, (Steps{"instant", "after-instant"}));
}

TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
    runner->StartCoroutine(runner->EndFrame());
    Frame();
    EXPECT_EQ(runner->steps, (Steps{"eof"}));
}

TEST_F(RoutineTest, StoppedByHandleByDisableAndByDestroy) {
    auto h = runner->StartCoroutine(runner->Forever());
    Frames(2);
    EXPECT_TRUE(h.IsRunning());
    h.Stop();
    EXPECT_FALSE(h.IsRunning());
    Frames(2);
    // One tick at the start and one in each of the first two frames make 3; the two frames after
    // Stop add none.
    EXPECT_EQ(runner->steps.size(), 3u);

    runner->steps.clear();
    auto h2 = runner->StartCoroutine(runner->Forever());
    runner->gameObject()->SetActive(false);
    EXPECT_FALSE(h2.IsRunning());
    runner->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(runner->steps, (Steps{"tick"}));  // re-enabling does not revive it

    // Starting on an inactive object is refused.
    runner->gameObject()->SetActive(false);
    // A refused start still gives a handle that can be asked; it is just not running.
    EXPECT_FALSE(runner->StartCoroutine(runner->Forever()).IsRunning());
    EXPECT_TRUE(log.Contains("Routine not started"));
    runner->gameObject()->SetActive(true);

    runner->steps.clear();
    auto h3 = runner->StartCoroutine(runner->Forever());
    // The destruction is deferred, so frames have to pass before the routine is sure to be gone.
    vk::Destroy(runner->gameObject());
    Frames(3);
    EXPECT_FALSE(h3.IsRunning());
}

TEST_F(RoutineTest, RoutineThatDisablesItsOwnObjectStopsCleanly) {
    auto h = runner->StartCoroutine(runner->DisableSelf());
    Frames(2);
    EXPECT_EQ(runner->steps, (Steps{"before"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, DelayedCallsScaledUnscaledAndCancelledWithOwner) {
    std::vector<std::string> fired;
    auto* owner = vk::CreateObject("owner");
    vk::DelayedCall(owner, 1.0f, [&] { fired.push_back("scaled"); });
    vk::DelayedCall(owner, 1.0f, [&] { fired.push_back("unscaled"); }, true);
    // The owner may be null; such a call is tied to no object and can still be cancelled by its
    // handle.
    auto cancelled = vk::DelayedCall(nullptr, 0.1f, [&] { fired.push_back("cancelled"); });
    cancelled.Cancel();
    engine.SetTimeScale(0.5f);
    // 60 frames are 1 s of real time but only 0.5 s at time scale 0.5, so just the unscaled call
    // fires. The next 60 bring the scaled clock to 1 s.
    Frames(60, 1.0 / 60);
    EXPECT_EQ(fired, (Steps{"unscaled"}));
    Frames(60, 1.0 / 60);
    EXPECT_EQ(fired, (Steps{"unscaled", "scaled"}));

    auto* doomed = vk::CreateObject("doomed");
    vk::DelayedCall(doomed, 0.1f, [&] { fired.push_back("doomed"); });
    // The owner goes before the 0.1 s are over, and its call goes with it: fired stays at two
    // entries.
    vk::Destroy(doomed);
    Frames(30);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(RoutineTest, InvokeOnComponent) {
    int n = 0;
    runner->Invoke(0.25f, [&] { ++n; });
    // 0.25 s are 15 frames of 1/60 s, so nothing has fired after 14.
    Frames(14, 1.0 / 60);
    EXPECT_EQ(n, 0);
    Frame(1.0 / 60);
    EXPECT_EQ(n, 1);
}

}  // namespace
