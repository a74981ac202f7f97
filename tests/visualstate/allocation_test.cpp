// Looks switched during play (a level's icons, a combo badge) must not
// allocate: every state's value is read in place once the looks are built.
#include <gtest/gtest.h>

#include "bench/support/alloc_counter.hpp"
#include "fixture.hpp"
#include "visualstate/vs_property.hpp"

namespace {

using vk::Value;

class LooksAllocationTest : public vstest::WidgetTest {
  protected:
    static constexpr int kStates = 6;
    // Six looks as a level bar has: a flag, a position, an alpha and a text longer than a short string.
    vs::VisualState* Make(float seconds) {
        std::vector<Value> shown, at, alpha, words;
        for (int s = 0; s < kStates; ++s) {
            shown.emplace_back(s % 2 == 1);
            at.emplace_back(vk::Vec2{static_cast<float>(s) * 180 - 450, static_cast<float>(s)});
            alpha.emplace_back(static_cast<float>(s) / (kStates - 1));
            words.emplace_back(std::string("the look of level ") + std::to_string(s + 1));
        }
        return vs::VisualStateBuilder(root)
            .States({"L1", "L2", "L3", "L4", "L5", "L6"})
            .Transition(seconds)
            .Member("Badge", "GameObject", "m_IsActive", shown)
            .Member("Label", "RectTransform", "anchoredPosition", at)
            .Member("", "CanvasGroup", "m_Alpha", alpha)
            .Member("Label", "Text", "text", words)
            .Build();
    }
    void ExpectShows(int s) {
        EXPECT_EQ(badge->activeSelf(), s % 2 == 1);
        vk::Vec2 at = vk::RectTransform::Of(label->gameObject())->anchoredPosition();
        EXPECT_FLOAT_EQ(at.x, static_cast<float>(s) * 180 - 450);
        EXPECT_FLOAT_EQ(at.y, static_cast<float>(s));
        EXPECT_FLOAT_EQ(group->alpha, static_cast<float>(s) / (kStates - 1));
        EXPECT_EQ(label->text, "the look of level " + std::to_string(s + 1));
    }
};

TEST_F(LooksAllocationTest, EveryStateShownForTheFirstTimeOrAgainAllocatesNothing) {
    for (float seconds : {0.f, 0.2f}) {
        SCOPED_TRACE(seconds);
        vs::VisualState* looks = Make(seconds);
        // One change there and back first: the first transition of a scene makes its driver.
        for (int s : {1, 0}) {
            looks->SetState(s);
            Frames(15);
        }
        // A state never shown before (the level bar's next level) and one shown again.
        for (int s : {2, 3, 4, 5, 0, 3, 5, 1}) {
            SCOPED_TRACE(s);
            long before = vkbench::ThreadAllocations();
            looks->SetState(s);
            Frames(15);
            long made = vkbench::ThreadAllocations() - before;
            ExpectShows(s);
            if (vkbench::kCounting) {
                EXPECT_EQ(made, 0);
            }
        }
    }
}

TEST_F(LooksAllocationTest, AStateReadInPlaceIsTheValueAReadCopyGives) {
    vs::VisualState* looks = Make(0);
    for (auto& member : looks->listValue) {
        SCOPED_TRACE(member.property);
        for (int s : {0, 4, -1, kStates, 64, 70}) {
            Value copy = member.GetStateValue(s);
            long before = vkbench::ThreadAllocations();
            const Value& read = member.StateValue(s);
            long made = vkbench::ThreadAllocations() - before;
            EXPECT_EQ(read, copy) << s;
            if (vkbench::kCounting) {
                EXPECT_EQ(made, 0) << s;
            }
        }
    }
}

}  // namespace
