/*
 * Plays animation clips on an object and its child and reads the animated fields back. The fixture
 * adds two clips to one Animation with automatic play off, then runs a frame so that the component
 * has started before a test body begins. Tests call Play or Stop and move the clock with
 * Frame(seconds). Two tests go another way: one samples a clip directly, one destroys the child
 * during play.
 */
#include "platform/tween/animation.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "support/test_support.hpp"

namespace {

using vk::AnimationClip;
using vk::AnimationCurve;

// Holds a float outside the transform, for a component track to write through its setter.
class Dial : public vk::Component {
  public:
    float level = 0;
};

class AnimationTest : public vktest::EngineTest {
  protected:
    AnimationTest() {
        root = vk::CreateObject("Root");
        panel = vk::CreateObject("Panel", root);
        panel->AddComponent<Dial>();
        // An empty path means the object that carries the Animation; "Panel" is its child of that
        // name.
        auto show = std::make_shared<AnimationClip>("show");
        show->AddTrack("", "localScale.x", AnimationCurve::Linear(0, 0, 1, 1));
        show->AddTrack("Panel", "localPosition.y", AnimationCurve::Linear(0, -100, 0.5f, 0));
        show->AddComponentTrack<Dial>("Panel", "level", AnimationCurve::Linear(0, 0, 1, 4),
                                      [](Dial& d, float v) { d.level = v; });
        auto hide = std::make_shared<AnimationClip>("hide");
        hide->AddTrack("", "localScale.x", AnimationCurve::Linear(0, 1, 0.5f, 0));
        anim = root->AddComponent<vk::Animation>();
        // Must be set before the Frame below, which would otherwise start the first clip.
        anim->playAutomatically = false;
        anim->AddClip(show);
        anim->AddClip(hide);
        Frame();
    }
    float scaleX() const { return root->transform.localScale.x; }
    vk::GameObject* root;
    vk::GameObject* panel;
    vk::Animation* anim;
};

TEST_F(AnimationTest, PlayShowsTheFirstPoseAtOnceThenRunsToTheEnd) {
    EXPECT_EQ(anim->clip->name, "show");  // the first clip added
    ASSERT_TRUE(anim->Play());
    // No frame has run since Play, so Play itself has to write the pose at time 0.
    EXPECT_EQ(scaleX(), 0);
    EXPECT_EQ(panel->transform.localPosition.y, -100);
    Frame(0.25);
    EXPECT_NEAR(scaleX(), 0.25f, 1e-6f);
    EXPECT_NEAR(panel->transform.localPosition.y, -50, 1e-4f);
    EXPECT_NEAR(panel->GetComponent<Dial>()->level, 1, 1e-5f);
    // This takes the clock to 1.25 s, past the 1 s clip, so play ends on the last pose. The
    // panel's position track, over since 0.5 s, holds its final 0.
    Frame(1);
    EXPECT_EQ(scaleX(), 1);
    EXPECT_EQ(panel->transform.localPosition.y, 0);
    EXPECT_FALSE(anim->isPlaying());
    Frame(0.25);
    EXPECT_EQ(scaleX(), 1);
}

TEST_F(AnimationTest, SwitchingAndStoppingByName) {
    anim->Play("show");
    Frame(0.5);
    EXPECT_TRUE(anim->IsPlaying("show"));
    anim->Stop();
    ASSERT_TRUE(anim->Play("hide"));
    EXPECT_TRUE(anim->IsPlaying("hide"));
    EXPECT_EQ(anim->clip->name, "hide");
    // Play has put hide's first pose, 1, over the 0.5 that show had reached.
    EXPECT_EQ(scaleX(), 1);
    Frame(0.25);
    EXPECT_NEAR(scaleX(), 0.5f, 1e-6f);
    anim->Stop();
    Frame(0.25);
    EXPECT_NEAR(scaleX(), 0.5f, 1e-6f);  // stopped where it was
    EXPECT_FALSE(anim->Play("missing"));
    EXPECT_TRUE(log.Contains("no clip missing"));
    EXPECT_EQ(anim->clip->name, "hide");
}

TEST_F(AnimationTest, LoopingClipWrapsAndAutoPlayStartsAtFirstFrame) {
    auto spin = std::make_shared<AnimationClip>("spin", vk::WrapMode::Loop);
    spin->AddTrack("", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 1, 360));
    auto* go = vk::CreateObject("Spinner");
    auto* a = go->AddComponent<vk::Animation>();
    a->AddClip(spin);
    Frame(0.25);  // Start plays it; time runs from the next frame
    EXPECT_EQ(go->transform.localEulerAngles.z, 0);
    Frame(0.5);
    // 1.25 s of play wraps to 0.25 s in the 1 s loop, and a quarter of 360 is 90.
    Frame(0.75);
    EXPECT_NEAR(go->transform.localEulerAngles.z, 90, 1e-3f);
    EXPECT_TRUE(a->isPlaying());
}

TEST_F(AnimationTest, ALoopingClipWrapsEvenWhenAFrameSpansManyLoops) {
    struct Case {
        float length, frame, angle;  // angle: where a 0..360 turn over the length stands after one frame
    } cases[] = {
        {1, 0.25f, 90},
        {0.3f, 1, 120},  // three loops and a third in one frame
        {1e-9f, 1, -1},  // far shorter than a float step of the clock: must still return
    };
    for (auto& c : cases) {
        auto spin = std::make_shared<AnimationClip>("spin", vk::WrapMode::Loop);
        spin->AddTrack("", "localEulerAngles.z", AnimationCurve::Linear(0, 0, c.length, 360));
        auto* go = vk::CreateObject("Spinner");
        auto* a = go->AddComponent<vk::Animation>();
        a->AddClip(spin);
        Frame(0.1);  // Start plays it
        Frame(c.frame);
        EXPECT_TRUE(a->isPlaying()) << c.length;
        // Wrapping has to leave the time at 0 or above and strictly below the length.
        EXPECT_GE(a->time(), 0) << c.length;
        EXPECT_LT(a->time(), c.length) << c.length;
        // A negative angle in the table means that the pose is not compared, only the play state
        // and the time.
        if (c.angle >= 0) {
            EXPECT_NEAR(go->transform.localEulerAngles.z, c.angle, 0.05f) << c.length;
        }
        vk::DestroyImmediate(go);
    }
}

TEST_F(AnimationTest, UnknownMembersAndMissingObjectsAreSkipped) {
    AnimationClip c("bad");
    EXPECT_FALSE(c.AddTrack("", "colour.r", AnimationCurve::Linear(0, 0, 1, 1)));
    EXPECT_TRUE(log.Contains("unknown member colour.r"));
    // The member exists but the object does not. Sample passes over this track and still applies
    // the next one, which gives 2 * 0.5 = 1.
    c.AddTrack("Nowhere", "localScale.y", AnimationCurve::Linear(0, 0, 1, 1));
    c.AddTrack("", "localScale.y", AnimationCurve::Linear(0, 0, 1, 2));
    c.Sample(*root, 0.5f);
    EXPECT_EQ(root->transform.localScale.y, 1);
    EXPECT_EQ(c.length(), 1);
}

TEST_F(AnimationTest, ADestroyedChildIsNotWritten) {
    anim->Play("show");
    // Two of show's three tracks lead to the panel; the scale track on the root must carry on
    // without them.
    vk::DestroyImmediate(panel);
    Frame(0.25);  // must not touch the dead panel
    EXPECT_NEAR(scaleX(), 0.25f, 1e-6f);
}

}  // namespace
