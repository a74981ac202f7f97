/*
 * Checks the arithmetic that visual states are blended with, mostly as plain calls that need no
 * engine. Scaling, adding and interpolating write their result to an out parameter and return
 * whether the kind of value can be blended; flags, for example, cannot. Other tests cover reading
 * numbers and colours from text, and how a transition's progress is divided into one weight per
 * state. The last test needs live objects, because it looks at the redraw mark of a graphic.
 */
#include "visualstate/visual_state_values.hpp"

#include <gtest/gtest.h>

#include "platform/gui/graphic.hpp"
#include "support/test_support.hpp"

namespace {

using vk::Value;
using vs::VisualState_Values;

// A kind that cannot be scaled still reaches out, unchanged, and the false result is what tells
// the caller so.
TEST(VisualStateValues, PercentScalesBlendableKindsAndLeavesTheRest) {
    struct Case {
        const char* name;
        Value in;
        float w;
        Value want;
        bool blended;
    };
    // Whole numbers and 32-bit colours round differently: 7 * 0.5 = 3.5 becomes 3 and -3.5 becomes
    // -3, not -4, while a colour channel of 255 * 0.5 = 127.5 becomes 128.
    const Case cases[] = {
        {"int truncates toward zero", std::int32_t{7}, 0.5f, std::int32_t{3}, true},
        {"negative int too", std::int32_t{-7}, 0.5f, std::int32_t{-3}, true},
        {"float", 2.f, 0.25f, 0.5f, true},
        {"double", 3.0, 0.5f, 1.5, true},
        {"vector", vk::Vec3{2, 4, 6}, 0.5f, vk::Vec3{1, 2, 3}, true},
        {"colour, alpha too", vk::Color{1, 0.5f, 0, 1}, 0.5f, vk::Color{0.5f, 0.25f, 0, 0.5f}, true},
        {"32-bit colour rounds half to even", vk::Color32{255, 0, 0, 255}, 0.5f, vk::Color32{128, 0, 0, 128}, true},
        {"flag", true, 0.5f, true, false},
        {"text", std::string("abc"), 0.5f, std::string("abc"), false},
        {"rectangle", vk::Rect{1, 2, 3, 4}, 0.5f, vk::Rect{1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh value for each case, so a result left from the case before cannot satisfy the
        // check.
        Value out;
        EXPECT_EQ(VisualState_Values::GetPercentValue(c.in, c.w, out), c.blended);
        EXPECT_EQ(out, c.want);
    }
}

// The weight matters only for kinds that cannot be summed: the sums below come out whole at weight
// 0. The others switch from a to b at weight 1, and 0.99 still gives a.
TEST(VisualStateValues, AddSumsBlendableKindsAndChoosesTheRestByWeight) {
    struct Case {
        const char* name;
        Value a, b;
        float w;
        Value want;
        bool added;
    };
    // Colour channels stop at the top of their range: the two alphas 200 + 100 = 300 end as 255.
    const Case cases[] = {
        {"int", std::int32_t{2}, std::int32_t{3}, 0.f, std::int32_t{5}, true},
        {"float", 0.25f, 0.5f, 0.f, 0.75f, true},
        {"vector", vk::Vec2{1, 2}, vk::Vec2{3, 4}, 0.f, vk::Vec2{4, 6}, true},
        {"32-bit colours through float colours", vk::Color32{100, 0, 0, 200}, vk::Color32{100, 10, 0, 100},
         0.f, vk::Color32{200, 10, 0, 255}, true},
        {"flags below 1 keep a", false, true, 0.99f, false, false},
        {"flags at 1 take b", false, true, 1.f, true, false},
        // Texts are chosen like flags, never joined.
        {"texts below 1", std::string("Play"), std::string("Locked"), 0.5f, std::string("Play"), false},
        {"texts at 1", std::string("Play"), std::string("Locked"), 1.f, std::string("Locked"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value out;
        EXPECT_EQ(VisualState_Values::Add2Value(c.a, c.b, c.w, out), c.added);
        EXPECT_EQ(out, c.want);
    }
}

TEST(VisualStateValues, ConvertToReadsNumberTextsOnly) {
    EXPECT_EQ(VisualState_Values::ConvertTo<std::int32_t>(std::string("12")), Value(std::int32_t{12}));
    // A text that holds no number gives 0 for a number kind. It is not handed back as text, unlike
    // the text asked to become a vector below.
    EXPECT_EQ(VisualState_Values::ConvertTo<std::int32_t>(std::string("abc")), Value(std::int32_t{0}));
    EXPECT_EQ(VisualState_Values::ConvertTo<float>(std::string(" 2.5 ")), Value(2.5f));
    EXPECT_EQ(VisualState_Values::ConvertTo<double>(std::string("-1e3")), Value(-1000.0));
    // A text for another kind, and a value of another kind, come back unchanged.
    EXPECT_EQ(VisualState_Values::ConvertTo<vk::Vec3>(std::string("1,2,3")), Value(std::string("1,2,3")));
    // No conversion between number kinds: 2.5 stays a float and is not cut to 2.
    EXPECT_EQ(VisualState_Values::ConvertTo<std::int32_t>(Value(2.5f)), Value(2.5f));
}

// Two byte orders meet here. Parsing expects alpha first, while ToHtmlStringRGBA writes red first,
// so a text has to pass through ReverseColor to go from one to the other.
TEST(VisualStateValues, ColourTexts) {
    vk::Color32 c;
    // Alpha, blue, green, red pairs.
    EXPECT_TRUE(VisualState_Values::TryParseHtmlString("FF0000FF", c));
    EXPECT_EQ(c, (vk::Color32{255, 0, 0, 255}));
    // FF0000FF reads the same in both directions, so this text is the one that proves the order:
    // 80 is alpha, FF blue, 00 green and 10 red. Anything after eight digits is ignored.
    EXPECT_TRUE(VisualState_Values::TryParseHtmlString("80FF0010xyz", c));
    EXPECT_EQ(c, (vk::Color32{0x10, 0, 0xFF, 0x80}));
    for (const char* bad : {"FF0000", "GG0000FF", ""}) {
        SCOPED_TRACE(bad);
        c = {};
        EXPECT_FALSE(VisualState_Values::TryParseHtmlString(bad, c));
        // A failed parse leaves opaque white in the result, so callers must look at the return
        // value to tell it from a real white.
        EXPECT_EQ(c, (vk::Color32{255, 255, 255, 255}));
    }
    EXPECT_EQ(VisualState_Values::ToHtmlStringRGBA({1, 0, 0, 1}), "FF0000FF");
    EXPECT_EQ(VisualState_Values::ToHtmlStringRGBA({0, 1, 0, 1}), "00FF00FF");
    // Channels are clamped to 0..1 first: 2 gives FF and -1 gives 00. Then 0.5 * 255 = 127.5 is
    // rounded up to 80.
    EXPECT_EQ(VisualState_Values::ToHtmlStringRGBA({2, -1, 0.5f, 1}), "FF0080FF");
    EXPECT_EQ(VisualState_Values::ReverseColor("FF0000FF"), "FF0000FF");
    EXPECT_EQ(VisualState_Values::ReverseColor("00FF00FF"), "FF00FF00");
    EXPECT_EQ(VisualState_Values::ReverseColor("11223344tail"), "44332211");
    // Too short to hold four pairs: unchanged instead of reading past the end.
    EXPECT_EQ(VisualState_Values::ReverseColor("1234"), "1234");
    EXPECT_EQ(VisualState_Values::Reverse("abc"), "cba");
    // Reverses whole characters, so the two bytes of the accented letter keep their order. The
    // expected text is split in two because an "a" straight after \xA9 would be read as another
    // hex digit.
    EXPECT_EQ(VisualState_Values::Reverse("a\xC3\xA9z"), "z\xC3\xA9"
                                                           "a");
}

TEST(VisualStateValues, LerpIsUnclampedExceptForTexts) {
    Value out;
    // 5.5 is cut to 5. The 32-bit colour below is cut as well, 127.5 to 127, where GetPercentValue
    // gives 128.
    EXPECT_TRUE(VisualState_Values::GetLerpValue(std::int32_t{0}, std::int32_t{10}, 0.55f, out));
    EXPECT_EQ(out, Value(std::int32_t{5}));
    EXPECT_TRUE(VisualState_Values::GetLerpValue(0.f, 2.f, 1.5f, out));
    EXPECT_EQ(out, Value(3.f));
    EXPECT_TRUE(VisualState_Values::GetLerpValue(vk::Color32{0, 0, 0, 0}, vk::Color32{255, 100, 0, 255}, 0.5f, out));
    EXPECT_EQ(out, Value(vk::Color32{127, 50, 0, 127}));
    // A text is revealed by length: 5 * 0.5 = 2.5 gives the first 2 characters. A weight of 3
    // stops at the full text, while the float above runs past its target to 3.
    EXPECT_TRUE(VisualState_Values::GetLerpValue(std::string(), std::string("Hello"), 0.5f, out));
    EXPECT_EQ(out, Value(std::string("He")));
    EXPECT_TRUE(VisualState_Values::GetLerpValue(std::string(), std::string("Hello"), 3.f, out));
    EXPECT_EQ(out, Value(std::string("Hello")));
    EXPECT_FALSE(VisualState_Values::GetLerpValue(false, true, 0.5f, out));
}

// The arguments after the list are target, progress, number of states and old state. The old state
// gets 1 - progress, the target gets progress, and the states between get 0 and are marked as
// ignored.
TEST(VisualStateValues, WeightsOfATransition) {
    std::vector<vs::AmountData> w;
    // 0 -> 2 of three states, halfway.
    VisualState_Values::UpdateProgressState(w, 2, 0.5f, 3, 0);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_FLOAT_EQ(w[0].amount, 0.5f);
    EXPECT_FLOAT_EQ(w[1].amount, 0.f);
    EXPECT_FLOAT_EQ(w[2].amount, 0.5f);
    EXPECT_TRUE(w[1].wasIgnore);
    // The list is reused with its three entries, so the weights must be replaced and not added to.
    VisualState_Values::UpdateProgressState(w, 2, 1.f, 3, 0);
    EXPECT_FLOAT_EQ(w[0].amount, 0.f);
    EXPECT_FLOAT_EQ(w[2].amount, 1.f);
    // A state to itself: nobody takes a share, the weight is the curve's.
    std::vector<vs::AmountData> self;
    VisualState_Values::UpdateProgressState(self, 1, 0.25f, 3, 1);
    EXPECT_FLOAT_EQ(self[1].amount, 0.25f);
    EXPECT_FLOAT_EQ(self[0].amount, 0.f);
    // A target outside the list changes nothing and does not write past it.
    VisualState_Values::UpdateProgressState(self, 7, 0.5f, 3, 1);
    EXPECT_FLOAT_EQ(self[1].amount, 0.25f);
}

class DirtyTest : public vktest::EngineTest {};

TEST_F(DirtyTest, OnlyGraphicsAreMarkedForRedraw) {
    auto* go = vk::CreateObject("W");
    auto* img = go->AddComponent<vk::Image>();
    // A new image starts unmarked, so the mark seen below can only come from the call.
    EXPECT_FALSE(img->dirty());
    VisualState_Values::CheckUpdateDirtyState(img);
    EXPECT_TRUE(img->dirty());
    VisualState_Values::CheckUpdateDirtyState(go);  // not a graphic: nothing
    // Null is accepted. This call and the one before it pass simply by returning.
    VisualState_Values::CheckUpdateDirtyState(nullptr);
}

}  // namespace
