/*
 * Checks a text box that scrolls names too wide for it, and a press effect that shrinks a control
 * while it is held. Both run frame by frame on a GUI fixture, so the tests count frames and
 * compare positions or scales between them. A new text passes through two stages, one frame in
 * which the copies take it and one in which they are measured and placed, and several tests step
 * in between the two. The press effect tests send pointer input or call its handlers directly,
 * then follow the scale through its tween.
 */
#include "ui/scroll_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.hpp"
#include "platform/input/input.hpp"
#include "platform/tween/tween.hpp"
#include "ui/interaction_effect.hpp"

namespace {

using guitest::GuiTest;

// The lead copy starts 20 from the left, so a text fits while its width + 20 is below 400, that
// is, up to just under 380.
constexpr float kBoxWidth = 400;

// A 400-wide box with n copies anchored at its left middle.
class ScrollTextTest : public GuiTest {
  protected:
    // Copies start hidden, so a visible one later must have been shown by the layout. Each call
    // points box at a new object and leaves the earlier one in the scene.
    ScrollText* Make(int copies) {
        box = Rect("Box", nullptr, {.size = {kBoxWidth, 80}});
        ScrollText* s = With<ScrollText>(box);
        s->content = box;
        for (int k = 0; k < copies; ++k) {
            // Copy k gets y = k, a different height for each, so a layout that overwrote y would
            // be noticed. The width of 10 does not limit the text, since it may overflow sideways.
            auto* r = Rect("Copy" + std::to_string(k), box->gameObject(),
                           {.anchorMin = {0, 0.5f},
                            .anchorMax = {0, 0.5f},
                            .pivot = {0, 0.5f},
                            .pos = {0, static_cast<float>(k)},
                            .size = {10, 60}});
            auto* t = With<vk::Text>(r);
            t->fontSize = 40;
            t->horizontalOverflow = vk::HorizontalWrapMode::Overflow;
            r->gameObject()->SetActive(false);
            s->listText.emplace_back(t);
        }
        return s;
    }
    static float X(const vk::Ref<vk::Text>& t) {
        return vk::RectTransform::Of(t->gameObject())->anchoredPosition().x;
    }
    static float Y(const vk::Ref<vk::Text>& t) {
        return vk::RectTransform::Of(t->gameObject())->anchoredPosition().y;
    }
    static bool Shown(const vk::Ref<vk::Text>& t) { return t->gameObject()->activeSelf(); }

    vk::RectTransform* box = nullptr;
};

const std::string kShort = "Ode";
const std::string kLong = "A Very Long Song Name That Cannot Fit In Its Row";

TEST_F(ScrollTextTest, LaysOutOneFrameAfterTheTextChangesAndScrollsOnlyWhatDoesNotFit) {
    ASSERT_TRUE(vk::Text::FontsAvailable());
    struct Case {
        std::string text;
        int copies;
        bool scrolls;
    } cases[] = {{kShort, 2, false}, {kLong, 2, true}, {kLong, 3, true}};
    // Each case builds its own box; the previous one is switched off at the end of the loop body
    // so that it no longer takes part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " x" + std::to_string(c.copies));
        ScrollText* s = Make(c.copies);
        s->SetText(c.text);
        EXPECT_TRUE(s->isDirty);
        Frame();  // the copies take the text
        EXPECT_TRUE(s->isRefreshing);
        for (auto& t : s->listText) {
            EXPECT_TRUE(Shown(t));
            EXPECT_EQ(t->text, c.text);
        }
        Frame();  // measured and placed
        EXPECT_FALSE(s->isDirty);
        EXPECT_FALSE(s->isRefreshing);
        EXPECT_EQ(s->isScrolling, c.scrolls);
        EXPECT_FLOAT_EQ(s->textWidth, s->listText[0]->preferredWidth());
        EXPECT_GT(s->textWidth, 0);
        EXPECT_FLOAT_EQ(X(s->listText[0]), 20);
        EXPECT_EQ(s->textWidth + 20 < kBoxWidth, !c.scrolls);
        if (!c.scrolls) {
            // A text that fits leaves the lead alone in the scroll queue and hides the other
            // copies.
            EXPECT_EQ(s->scrollTexts.size(), 1u);
            for (int k = 1; k < c.copies; ++k) EXPECT_FALSE(Shown(s->listText[k]));
            Frames(30);
            EXPECT_FLOAT_EQ(X(s->listText[0]), 20);  // stands still
        } else {
            ASSERT_EQ(s->scrollTexts.size(), static_cast<std::size_t>(c.copies));
            for (int k = 1; k < c.copies; ++k) {
                EXPECT_TRUE(Shown(s->listText[k]));
                // Each copy follows the one before by the text width plus a gap of 20: with a
                // width of 500, copy 1 starts at 540 and copy 2 at 1060.
                EXPECT_FLOAT_EQ(X(s->listText[k]), 20 + (s->textWidth + 20) * static_cast<float>(k));
                EXPECT_FLOAT_EQ(Y(s->listText[k]), static_cast<float>(k));  // own y kept
            }
        }
        box->gameObject()->SetActive(false);
    }
}

// A centred box with a size floor, given one text after another: each starts again from the full size.
TEST_F(ScrollTextTest, ACentredBoxStepsATooWideTextDownAndCentresWhatFits) {
    ASSERT_TRUE(vk::Text::FontsAvailable());
    ScrollText* s = Make(2);
    s->centred = true;
    s->smallest = 24;
    struct Case {
        std::string text;
        bool smaller, scrolls;
    } cases[] = {
        {kShort, false, false},
        {"Twinkle Twinkle Little Star", true, false},  // too wide at 40, fits a few sizes down
        {kLong, true, true},
        {kShort, false, false},
    };
    // One box serves all cases in turn, so the short text after the long one also shows that the
    // size returns to 40 instead of staying at the floor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s->SetText(c.text);
        Frames(2);
        ASSERT_FALSE(s->isDirty);
        const int size = s->listText[0]->fontSize;
        EXPECT_EQ(size < 40, c.smaller);
        EXPECT_EQ(s->isScrolling, c.scrolls);
        EXPECT_EQ(s->listText[1]->fontSize, size);  // the copies run at the lead's size
        if (c.scrolls) {
            // Stepping down stops at the floor of 24; a text still too wide there scrolls from the
            // usual 20 rather than being centred.
            EXPECT_EQ(size, 24);
            EXPECT_FLOAT_EQ(X(s->listText[0]), 20);
        } else {
            EXPECT_LT(s->textWidth + 20, kBoxWidth);
            // The space left over is split evenly: a width of 300 in the 400 box gives x = 50.
            EXPECT_FLOAT_EQ(X(s->listText[0]), (kBoxWidth - s->textWidth) / 2);
        }
    }
}

TEST_F(ScrollTextTest, CopiesKeepTheirGapAndTheLeadWrapsBehindOnceWhollyOut) {
    ScrollText* s = Make(2);
    s->speed = 600;  // 10 units a frame
    s->SetText(kLong);
    Frames(2);
    ASSERT_TRUE(s->isScrolling);
    const float w = s->textWidth;
    vk::Text* lead = s->listText[0].get();
    vk::Text* second = s->listText[1].get();
    int frames = 0;
    // The queue's front changes when the lead goes to the back, which ends the loop. The cap of
    // 1000 frames keeps a lead that never leaves from hanging the test.
    while (s->scrollTexts.front().get() == lead && frames < 1000) {
        Frame();
        ++frames;
        if (s->scrollTexts.front().get() == lead) {
            EXPECT_NEAR(X(s->listText[1]) - X(s->listText[0]), w + 20, 1e-3);
        }
    }
    // It went at the frame its x first fell below -width.
    EXPECT_LT(X(s->listText[0]), -w);
    // Adding back one frame's 10 units gives the position a frame earlier, which must not yet have
    // been past -width; together with the check above this pins the exact frame.
    EXPECT_GE(X(s->listText[0]) + 10, -w - 1e-3);
    // The lead travels from 20 to just below -w at 10 a frame. For w = 900 that is 920 / 10 = 92,
    // and the strict comparison makes it 93, which the tolerance of 1.01 allows.
    EXPECT_NEAR(frames, (20 + w) / 10, 1.01);
    ASSERT_EQ(s->scrollTexts.front().get(), second);
    // The queue order changes one frame before the position does, so the lead's new place can be
    // checked only after another frame.
    Frame();  // now placed behind the other copy
    EXPECT_NEAR(X(s->listText[0]) - X(s->listText[1]), w + 20, 1e-3);
    EXPECT_GT(X(s->listText[0]), 0);
}

TEST_F(ScrollTextTest, ASingleCopyOfAWideTextScrollsAwayForGood) {
    ScrollText* s = Make(1);
    s->speed = 600;
    s->SetText(kLong);
    Frames(2);
    ASSERT_TRUE(s->isScrolling);
    // Enough frames to leave the box plus 60 more, about 600 units further. With no second copy to
    // go behind, the text keeps moving, and the bound of 500 leaves some slack.
    Frames(static_cast<int>((s->textWidth + 20) / 10) + 60);
    EXPECT_LT(X(s->listText[0]), -s->textWidth - 500);
}

TEST_F(ScrollTextTest, TheSameTextChangesNothingAndANewOneRestartsTheLayout) {
    ScrollText* s = Make(2);
    s->SetText(kLong);
    Frames(2);
    float x = X(s->listText[0]);
    s->SetText(kLong);
    EXPECT_FALSE(s->isDirty);
    Frame();
    EXPECT_LT(X(s->listText[0]), x);  // still scrolling, not laid out again

    // A new text while the layout waits its frame starts it over.
    s->SetText("Mid");
    // One frame brings the layout to its waiting stage. The SetText that follows must cancel that
    // wait at once, before any frame runs, or the old routine would go on beside the new one.
    Frame();
    ASSERT_TRUE(s->isRefreshing);
    s->SetText(kShort);
    EXPECT_FALSE(s->isRefreshing);
    EXPECT_FALSE(s->refreshRoutine.IsRunning());
    Frame();
    EXPECT_EQ(s->listText[1]->text, kShort);
    Frame();
    EXPECT_FALSE(s->isDirty);
    EXPECT_FALSE(s->isScrolling);
    EXPECT_FLOAT_EQ(s->textWidth, s->listText[0]->preferredWidth());
}

TEST_F(ScrollTextTest, NoCopiesMeansNothingShownOrScrolled) {
    ScrollText* s = Make(0);
    s->SetText(kLong);
    // Covers both layout stages with no lead copy to measure.
    Frames(5);
    EXPECT_TRUE(s->scrollTexts.empty());
    EXPECT_FALSE(s->isScrolling);
}

TEST_F(ScrollTextTest, AHiddenBoxIsLaidOutOnceShownEvenIfHiddenMidLayout) {
    ScrollText* s = Make(2);
    box->gameObject()->SetActive(false);
    s->SetText(kLong);
    Frames(3);
    // While the box is hidden the layout does not run, but the mark stays, and that is what starts
    // the layout once the box is shown.
    EXPECT_TRUE(s->isDirty);
    box->gameObject()->SetActive(true);
    Frame();
    box->gameObject()->SetActive(false);  // hidden while waiting its frame
    box->gameObject()->SetActive(true);
    // Hiding stopped the layout halfway, so both stages run again from the start, which takes two
    // frames.
    Frames(2);
    EXPECT_FALSE(s->isDirty);
    EXPECT_TRUE(s->isScrolling);
}

// ---------------------------------------------------------------- press effect

class InteractionEffectTest : public GuiTest {
  protected:
    InteractionEffectTest() {
        vk::Input::Install(engine);
        auto* r = Rect("Button", nullptr, {.size = {300, 120}});
        With<guitest::HitBox>(r);
        fx = With<InteractionEffect>(r);
        Frame();
    }
    // Reads x alone, standing for the whole scale.
    float Scale() const { return fx->transform().localScale.x; }
    InteractionEffect* fx = nullptr;
};

TEST_F(InteractionEffectTest, ShrinksWhilePressedAndGrowsBackWhenThePointerLeaves) {
    vk::Vec2 at = Screen({540, 960});
    vk::Input::InjectDown(at);
    Frame();
    EXPECT_TRUE(fx->isPressed);
    // The tween lasts 0.15 s, about 9 frames, so this looks at it midway, and the 10 frames after
    // that carry it past its end.
    Frames(5);
    EXPECT_LT(Scale(), 1);
    EXPECT_GT(Scale(), 0.9f);
    Frames(10);
    EXPECT_FLOAT_EQ(Scale(), 0.9f);  // 0.15 s
    vk::Input::InjectMove({5, 5});   // off the control: exit
    Frame();
    EXPECT_FALSE(fx->isPressed);
    // The press tween has stopped, yet the scale still climbs in the frames below: growing back
    // runs as a tween of its own.
    EXPECT_FALSE(fx->scaleTween.IsPlaying());
    Frames(5);
    EXPECT_GT(Scale(), 0.9f);
    Frames(10);
    EXPECT_FLOAT_EQ(Scale(), 1);
    // The pointer's exit has already ended the press, so this late release must not move the scale
    // again.
    vk::Input::InjectUp({5, 5});
    Frame();
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(InteractionEffectTest, AReleaseWithoutAPressAndTheNoneTypeChangeNothing) {
    vk::PointerEventData e;
    fx->OnPointerUp(e);
    fx->OnPointerExit(e);
    Frames(20);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);

    fx->effectType = InteractionEffect::Type::None;
    fx->OnPointerDown(e);
    Frames(20);
    EXPECT_FALSE(fx->isPressed);
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(InteractionEffectTest, EnablingAgainReturnsToTheScaleItWasMadeWith) {
    // The pressed scale is a fixed 0.9, not a share of the rest scale, so this object grows when
    // pressed. That makes a rest scale wrongly taken as 1 easy to see.
    auto* other = vk::CreateObject("Other", canvasObject);
    other->transform.localScale = {0.8f, 0.8f, 1};
    auto* fx2 = other->AddComponent<InteractionEffect>();
    Frame();
    EXPECT_FLOAT_EQ(fx2->restScale.x, 0.8f);

    vk::PointerEventData e;
    fx2->OnPointerDown(e);
    Frames(4);
    ASSERT_GT(other->transform.localScale.x, 0.8f);  // on its way to the pressed 0.9
    // Off and on again with no frame between: the rest scale must be back as soon as the object is
    // enabled, not after a tween.
    other->SetActive(false);
    other->SetActive(true);
    EXPECT_FLOAT_EQ(other->transform.localScale.x, 0.8f);
    EXPECT_FALSE(fx2->isPressed);
    EXPECT_FALSE(fx2->scaleTween.IsPlaying());
    // Gives a leftover press tween time to move the scale, had one survived.
    Frames(20);
    EXPECT_FLOAT_EQ(other->transform.localScale.x, 0.8f);
}

TEST_F(InteractionEffectTest, ItsTweensDieWithIt) {
    vk::PointerEventData e;
    fx->OnPointerDown(e);
    Frames(3);
    fx->OnPointerUp(e);
    fx->OnPointerDown(e);  // press tween beside the release tween
    Frame();
    ASSERT_GT(vk::Tweens::PlayingCount(), 0);
    // Destroys the component but not its object, so the tweens have to end with the effect and not
    // with the button.
    vk::Destroy(fx);
    Frames(2);
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);
}

}  // namespace
