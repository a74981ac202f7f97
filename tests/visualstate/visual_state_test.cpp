/*
 * Drives one VisualState on a small widget and reads the outcome from the group's alpha, the
 * badge's active flag and a list of recorded events. A timed change fires the before event, hands
 * its steps to the shared "@VSHelper" driver, blends once per frame and fires the after event on
 * its last step. Requests made in between are dropped, except those that skip the transition. Time
 * moves only when a test runs Frame or Frames, so each blend can be worked out by hand. Nearly
 * every test calls Make first, because it sets vs.
 */
#include "visualstate/visual_state.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "platform/engine/scene.hpp"

namespace {

using vs::VisualState;

// Three looks on the widget: alpha 0 / 0.5 / 1, and a flag child on in state 2 only.
class VisualStateTest : public vstest::WidgetTest {
  protected:
    // Alpha is spread evenly over the states: 0, 0.5, 1 for three and steps of 1/12 for thirteen.
    // A single state would divide by zero and gets 0.25 instead. May be called repeatedly within a
    // test, but does not empty events.
    VisualState* Make(float seconds, int states = 3) {
        std::vector<std::string> names = {"Normal", "Highlight", "Disabled"};
        names.resize(static_cast<std::size_t>(states));
        std::vector<vk::Value> alpha, flag;
        for (int i = 0; i < states; ++i) {
            alpha.push_back(states > 1 ? static_cast<float>(i) / static_cast<float>(states - 1) : 0.25f);
            flag.push_back(i == 2);
        }
        // The resize above pads the list with empty names past the third, and these are filled in
        // here.
        for (int i = 3; i < states; ++i) names[i] = "Level" + std::to_string(i);
        vs = vs::VisualStateBuilder(root)
                 .States(names)
                 .Transition(seconds)
                 .Member("", "CanvasGroup", "m_Alpha", alpha)
                 .Member("Badge", "GameObject", "m_IsActive", flag)
                 .Build();
        // Clearing before joining leaves one recorder per event however often Make runs. Joining
        // after Build keeps anything fired while building out of events.
        vs->OnBeforeChange.Clear();
        vs->OnAfterChange.Clear();
        vs->OnBeforeChange.Join([this] { events.push_back("before"); });
        vs->OnAfterChange.Join([this] { events.push_back("after " + std::to_string(vs->state())); });
        return vs;
    }
    // Shares its name with the namespace. That works because a name in front of :: is looked up
    // among namespaces and types only, so vs:: still means the namespace here.
    VisualState* vs = nullptr;
    std::vector<std::string> events;
};

TEST_F(VisualStateTest, TheStateShownAgainChangesNothing) {
    for (float seconds : {0.f, 0.3f}) {
        SCOPED_TRACE(seconds);
        Make(seconds);
        events.clear();
        group->alpha = 0.9f;  // a marker: nothing may write state 0 again
        vs->SetState(0);
        vs->SetState(-1);  // clamps to the state shown: no change either
        // Gives a transition started by mistake the time to show itself by overwriting the marker.
        Frames(5, 0.1);
        EXPECT_TRUE(events.empty());
        EXPECT_FLOAT_EQ(group->alpha, 0.9f);
        EXPECT_FALSE(vs->isTweening);
        // A real change still works afterwards, so the silence above did not come from a component
        // that had stopped responding.
        vs->SetState(1);
        Frames(5, 0.1);
        EXPECT_EQ(vs->state(), 1);
        EXPECT_FLOAT_EQ(group->alpha, 0.5f);
        EXPECT_EQ(events, (std::vector<std::string>{"before", "after 1"}));
    }
}

TEST_F(VisualStateTest, NumbersOutsideTheRangeAreClamped) {
    Make(0);
    vs->SetState(7);
    EXPECT_EQ(vs->state(), 2);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(badge->activeSelf());
    vs->SetState(-4);
    EXPECT_EQ(vs->state(), 0);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    EXPECT_FALSE(badge->activeSelf());
}

TEST_F(VisualStateTest, WithoutATransitionBothEventsComeWithinTheCall) {
    struct Case {
        const char* name;
        float seconds;
        bool keys;
    };
    for (const Case& c : {Case{"time 0", 0.f, true}, Case{"curve without keys", 0.3f, false}}) {
        SCOPED_TRACE(c.name);
        Make(c.seconds);
        // A curve without keys counts as no transition even though the time is 0.3.
        if (!c.keys) vs->transitionData.curve = vk::AnimationCurve();
        events.clear();
        vs->SetState(2);
        EXPECT_EQ(events, (std::vector<std::string>{"before", "after 2"}));
        EXPECT_FALSE(vs->isTweening);
        // The driver is not even created for a change that finishes within the call.
        EXPECT_FALSE(vk::GameObject::Find("@VSHelper"));
    }
}

TEST_F(VisualStateTest, ByExactName) {
    Make(0);
    vs->SetState("highlight");
    // The search minds upper and lower case, and an unknown name leaves the state alone.
    EXPECT_EQ(vs->state(), 0);
    vs->SetState("Highlight");
    EXPECT_EQ(vs->state(), 1);
    EXPECT_EQ(vs->stateName(), "Highlight");
    // Written directly, past the clamping in SetState, to show that stateName answers an index
    // outside the list with an empty text.
    vs->_state = 5;
    EXPECT_EQ(vs->stateName(), "");
}

// state() already names the target while the look is still on its way, so isTweening is what tells
// whether the change is complete. Dropped requests are not queued: after ten more frames the
// widget still rests in state 2.
TEST_F(VisualStateTest, RequestsDuringATransitionAreDroppedAndItEndsOnce) {
    Make(0.3f);
    vs->SetState(2);
    EXPECT_EQ(events, (std::vector<std::string>{"before"}));
    EXPECT_EQ(vs->state(), 2);  // reported at once
    EXPECT_EQ(vs->stateName(), "Disabled");
    EXPECT_TRUE(vs->isTweening);
    Frame(0.1);
    vs->SetState(1);  // dropped
    vs->SetState("Normal");
    vs->BeginDrag();
    vs->OnDrag(0.5f);
    EXPECT_FALSE(vs->OnEndDrag(1));
    Frames(10, 0.1);
    EXPECT_EQ(vs->state(), 2);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after 2"}));
    EXPECT_FALSE(vs->isTweening);
}

TEST_F(VisualStateTest, BlendsOnTheCurveOverScaledTime) {
    Make(0.5f);
    vs->SetState(2);
    // Each step blends at the elapsed time so far, then counts its frame.
    Frame(0.125);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    Frames(2, 0.125);
    // Two steps later the blend is at 0.25 of 0.5 seconds. States 0 and 2 share the weight equally
    // and state 1 takes none, although it lies between them.
    const auto& w = vs->transitionData.nStateAmount;
    ASSERT_EQ(w.size(), 3u);
    EXPECT_FLOAT_EQ(w[0].amount, 0.5f);
    EXPECT_FLOAT_EQ(w[1].amount, 0.f);
    EXPECT_FLOAT_EQ(w[2].amount, 0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(badge->activeSelf());  // the flag waits for the target's full weight
    // A frozen clock holds it.
    engine.SetTimeScale(0);
    Frames(5, 0.125);
    // 0.375 of 0.5 seconds had been counted before the clock stopped, hence 0.75. The steps go on
    // but add no time, so they repeat the same blend.
    EXPECT_FLOAT_EQ(group->alpha, 0.75f);
    EXPECT_TRUE(vs->isTweening);
    engine.SetTimeScale(1);
    Frame(0.125);
    EXPECT_TRUE(vs->isTweening);
    EXPECT_FALSE(badge->activeSelf());
    // The step that finds the time at the end blends at 1 and finishes.
    Frame(0.125);
    EXPECT_FALSE(vs->isTweening);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after 2"}));
}

TEST_F(VisualStateTest, TheLastBlendKeepsTheCurvesEndValue) {
    Make(0.1f);
    // Overshoots to 1.2 at its end: nothing snaps to the exact state afterwards.
    vs->transitionData.curve = vk::AnimationCurve::Linear(0, 0, 1, 1.2f);
    vs->SetState(1);
    Frames(4, 0.1);
    EXPECT_FALSE(vs->isTweening);
    // State 1 has alpha 0.5, and the final weight of 1.2 makes it 0.6.
    EXPECT_FLOAT_EQ(group->alpha, 0.6f);
}

// The after event fires before isTweening is cleared. A listener that wants to start another
// change therefore has to wait until the event is over, since a SetState from inside it is lost.
TEST_F(VisualStateTest, AnAfterChangeListenerStillSeesTheTransitionRunning) {
    Make(0.1f);
    bool sawTweening = false;
    vs->OnAfterChange.Join([&] {
        sawTweening = vs->isTweening;
        vs->SetState(0);  // dropped
    });
    vs->SetState(1);
    Frames(5, 0.1);
    EXPECT_TRUE(sawTweening);
    EXPECT_EQ(vs->state(), 1);
}

TEST_F(VisualStateTest, WithoutTransitionStopsARunningOne) {
    Make(0.3f);
    vs->SetState(2);
    Frames(2, 0.1);
    vs->SetStateWithoutTransition(1);
    EXPECT_FALSE(vs->isTweening);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    // A marker again: any step still coming from the stopped transition would overwrite it.
    group->alpha = 0.123f;
    Frames(5, 0.1);
    EXPECT_FLOAT_EQ(group->alpha, 0.123f);  // no blending step followed
    // The before event belongs to the interrupted change to state 2. That change gets no after
    // event of its own, so before and after need not come in pairs.
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after 1"}));
    // No before-event of its own.
    vs->SetStateWithoutTransition(7);
    EXPECT_EQ(vs->state(), 2);
    EXPECT_EQ(events.back(), "after 2");
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(VisualStateTest, FractionalStates) {
    Make(0.3f);
    vs->SetState2(1.25f);
    // A quarter of the way from state 1 (0.5) to state 2 (1): 0.5 + 0.25 * 0.5 = 0.625.
    EXPECT_FLOAT_EQ(group->alpha, 0.625f);
    EXPECT_TRUE(badge->activeSelf());  // the later state's flag
    // The fraction is kept in state2 and state() does not follow it, which is why each after event
    // below reports 0.
    EXPECT_EQ(vs->state(), 0);
    EXPECT_FALSE(vs->isTweening);
    vs->SetState2(9);
    EXPECT_FLOAT_EQ(vs->state2, 2.f);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    vs->SetState2(1);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(badge->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"after 0", "after 0", "after 0"}));
}

TEST_F(VisualStateTest, DragEnds) {
    struct Case {
        const char* name;
        float drag;  // in segments from state 0
        float velocity;
        bool springsBack;
        int ends;
    };
    // OnEndDrag returns true when the widget goes against the velocity. Moving forward, 0.95
    // carries on to state 1 while 0.6 falls back to 0. Moving backward, 0.05 carries on to 0 while
    // 0.5 returns to 1.
    const Case cases[] = {
        {"forward past nine tenths", 0.95f, 1, false, 1},
        {"forward short of it", 0.6f, 1, true, 0},
        {"backward near the start", 0.05f, -1, false, 0},
        {"backward further on", 0.5f, -1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(0.2f);
        vs->BeginDrag();
        // A delta of 1 crosses the whole range; one segment of three states is half of it.
        vs->OnDrag(c.drag * 1.f);
        EXPECT_EQ(vs->_oldState, 0);
        EXPECT_EQ(vs->targetState, 1);
        // State 0 has alpha 0 and state 1 has 0.5, so 0.95 of the segment gives 0.475. No frame
        // has run yet: OnDrag writes the blend itself.
        EXPECT_NEAR(group->alpha, 0.5f * c.drag, 1e-5);  // the drag blends directly
        EXPECT_EQ(vs->OnEndDrag(c.velocity), c.springsBack);
        Frames(10, 0.1);
        EXPECT_FALSE(vs->isTweening);
        EXPECT_EQ(vs->state(), c.ends);
        EXPECT_NEAR(group->alpha, 0.5f * static_cast<float>(c.ends), 1e-5);
    }
}

TEST_F(VisualStateTest, DragToTheVeryEndShowsTheLastState) {
    Make(0.2f, 13);
    vs->BeginDrag();
    vs->OnDrag(100);
    // A drag always lies between two neighbouring states, so the far end is the segment from 11 to
    // 12 at full weight, not one starting at 12.
    EXPECT_EQ(vs->_oldState, 11);
    EXPECT_EQ(vs->targetState, 12);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_FALSE(vs->OnEndDrag(1));
    Frames(5, 0.1);
    EXPECT_EQ(vs->state(), 12);
}

// With a single state, SetState(0) does write the values again and fires both events at once, in
// spite of the 0.3 seconds. With three states the same call changes nothing.
TEST_F(VisualStateTest, OneStateOnly) {
    Make(0.3f, 1);
    group->alpha = 0.9f;
    vs->SetState(0);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_FALSE(vs->isTweening);
    vs->SetState(3);
    EXPECT_EQ(vs->state(), 0);
    vs->BeginDrag();
    vs->OnDrag(0.5f);
    EXPECT_FALSE(vs->OnEndDrag(1));
    vs->SetState2(0.5f);
    Frames(3, 0.1);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    // Two pairs from SetState(0) and SetState(3), then a lone after event from SetState2. The drag
    // leaves no event.
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after 0", "before", "after 0", "after 0"}));
}

// Without states there is no valid index to clamp to, so each call has to return without touching
// a value.
TEST_F(VisualStateTest, NoStatesAtAll) {
    vs = vs::VisualStateBuilder(root).Build();
    vs->SetState(0);
    vs->SetStateWithoutTransition(1);
    vs->SetState2(1);
    vs->BeginDrag();
    vs->OnDrag(1);
    EXPECT_FALSE(vs->OnEndDrag(1));
    EXPECT_EQ(vs->stateName(), "");
}

// Both a component, so that it can be put in the listeners list, and a listener, which the image
// added beside it is not.
struct Watcher : vk::Component, vs::IVisualStateListener {
    int changes = 0;
    void OnVSChange() override { ++changes; }
};

TEST_F(VisualStateTest, ListenersHearEveryStep) {
    Make(0.2f);
    auto* w = root->AddComponent<Watcher>();
    vs->listeners.emplace_back(w);
    vs->listeners.emplace_back(bg);  // not a listener: skipped
    vs->SetState(1);
    // The steps blend at 0, 0.1 and 0.2 seconds, and the third one finishes. The fourth frame
    // finds nothing left to run and adds no call.
    Frames(4, 0.1);  // three blending steps, the last one finishes
    EXPECT_EQ(w->changes, 3);
    vs->SetStateWithoutTransition(0);
    EXPECT_EQ(w->changes, 4);
}

TEST_F(VisualStateTest, TheDriverRunsOnlyTransitionsUnderWay) {
    Make(0.2f);
    vs->SetState(1);
    auto* helper = vs::VisualStateHelper::Instance();
    EXPECT_EQ(helper->gameObject()->name, "@VSHelper");
    EXPECT_TRUE(vs::VisualStateHelper::IsActive());
    // One subscription per running transition, given up when it ends.
    EXPECT_EQ(helper->OnUpdate.Count(), 1u);
    Frames(4, 0.1);
    EXPECT_EQ(helper->OnUpdate.Count(), 0u);
    // A component destroyed mid-transition leaves it.
    vs->SetState(2);
    EXPECT_EQ(helper->OnUpdate.Count(), 1u);
    vk::DestroyImmediate(vs);
    EXPECT_EQ(helper->OnUpdate.Count(), 0u);
    // These frames would call into the destroyed component if its subscription had stayed behind.
    Frames(3, 0.1);
}

// A scene load takes "@VSHelper" with it while a widget that outlives the
// scene (the menu layer) is mid-transition.
TEST_F(VisualStateTest, ADestroyedDriverFinishesTheTransitionAndIsMadeAgain) {
    vk::SceneManager::Register("VsEmpty", [](vk::Scene&) {});
    // The widget has to survive the load below while the driver is destroyed with its scene.
    vk::DontDestroyOnLoad(root);
    Make(0.3f);
    vs->SetState(2);
    Frames(2, 0.1);
    ASSERT_TRUE(vs->isTweening);
    engine.scenes().LoadSceneNow("VsEmpty");
    Frame(0.1);
    EXPECT_FALSE(vs::VisualStateHelper::IsActive());
    EXPECT_FALSE(vs->isTweening);
    // The change is completed at full weight, not left halfway, and its after event comes exactly
    // once.
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after 2"}));
    // The next change makes a new driver and runs as before.
    vs->SetState(0);
    EXPECT_TRUE(vs::VisualStateHelper::IsActive());
    Frames(5, 0.1);
    EXPECT_FALSE(vs->isTweening);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    EXPECT_EQ(events.back(), "after 0");
}

TEST_F(VisualStateTest, APartDestroyedMidTransitionIsSkippedQuietly) {
    Make(0.2f);
    vs->SetState(2);
    Frame(0.1);
    vk::DestroyImmediate(badge);
    Frames(5, 0.1);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);  // the rest still blends and ends
    EXPECT_FALSE(vs->isTweening);
    // Entry 1 is the badge's flag, the second member added in Make. It is marked as ignored, so
    // later changes pass over it without logging anything.
    EXPECT_TRUE(vs->listValue[1].isIgnored());
    vs->SetStateWithoutTransition(0);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(VisualStateTest, NextStateName) {
    // A number at the end is counted up, and a name without one gets " 1". Leading zeros are lost,
    // as in State007 to State8. The twenty nines exceed what 64 bits hold, so the digits cannot go
    // through an ordinary integer.
    const std::pair<const char*, const char*> cases[] = {
        {"Normal", "Normal 1"}, {"Level9", "Level10"},  {"Normal 1", "Normal 2"},
        {"State007", "State8"}, {"99", "100"},          {"", " 1"},
        {"Big99999999999999999999", "Big100000000000000000000"},
    };
    for (auto [in, want] : cases) EXPECT_EQ(VisualState::NextStateName(in), want) << in;
}

TEST_F(VisualStateTest, AuthoringOnlyOutsideRunTime) {
    Make(0);
    vs->AddState(1);
    vs->Resize(5);
    EXPECT_EQ(vs->nStates(), 3);
    // A static switch shared by all components, so it must be turned off again before the test
    // ends or later tests would run in edit mode.
    VisualState::SetEditMode(true);
    vs->AddState(1);
    // The new state takes its name from state 1 through the naming rule tested above and goes to
    // the end of the list.
    EXPECT_EQ(vs->stateNames.back(), "Highlight 1");
    EXPECT_EQ(vs->listValue[0].stateValues.size(), 4u);
    vs->Resize(2);
    // Cutting to two states removes the only one whose flag was on.
    EXPECT_EQ(vs->nStates(), 2);
    EXPECT_EQ(vs->listStruct.size(), 0u);
    VisualState::SetEditMode(false);
    // Members that change nothing are dropped: alpha differs per state, the flag is all off now.
    vs->listValue[1].defaultValue = "0";
    // The flag is now off in both states and equal to its default "0", so it goes. Alpha still
    // differs, 0 against 0.5, and stays.
    vs->CheckAndRemoveField();
    ASSERT_EQ(vs->listValue.size(), 1u);
    EXPECT_EQ(vs->listValue[0].property, "m_Alpha");
}

}  // namespace
