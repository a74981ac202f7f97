/*
 * Checks how VSValue and VSStruct turn the texts recorded for each state into member values.
 * SetState applies one state, SetToState a point between two, and SetValueAmount one step of a
 * transition. For such a step, UpdateProgressState first fills a list of weights, which is then
 * passed to each member together with the same target state, weight, state count and old state.
 * Numbers blend by these weights, while flags, enumerations, bits, references and texts switch
 * from one value to the other. Members are put together by hand here, without the builder.
 */
#include "visualstate/vs_property.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {

using vk::Value;
using vs::VSStruct;
using vs::VSValue;

class PropertyTest : public vstest::WidgetTest {
  protected:
    // Makes a member with one text per state. The target is found by name only when the member is
    // first used, so a wrong property name goes unnoticed here.
    VSValue Texts(vk::Object* target, const char* property, std::vector<std::string> texts, std::string def = "") {
        VSValue v;
        v.target = vs::MemberTarget::Of(target);
        v.property = property;
        v.stateValues = std::move(texts);
        v.defaultValue = std::move(def);
        return v;
    }
    // Records a colour as a struct with four children. Only the struct has a target; each child
    // names a component of the colour. For red followed by blue, child "r" holds 1 then 0 and
    // child "b" holds 0 then 1.
    VSStruct Colour(std::vector<vk::Color> perState) {
        VSStruct s;
        s.target = vs::MemberTarget::Of(bg);
        s.property = "m_Color";
        for (const char* f : {"r", "g", "b", "a"}) {
            VSValue c;
            c.property = f;
            s.children.push_back(std::move(c));
        }
        for (auto& c : perState) {
            float parts[] = {c.r, c.g, c.b, c.a};
            // The order of parts has to match the order in which the children were added: r, g, b,
            // a.
            for (int i = 0; i < 4; ++i) s.children[i].stateValues.push_back(vs::text::FormatFloat(parts[i]));
        }
        return s;
    }
};

TEST_F(PropertyTest, ValueTextsByMemberType) {
    struct Case {
        const char* name;
        vk::Object* target;
        const char* property;
        const char* text;
        std::function<Value()> read;
        Value want;
    };
    auto size = [&] { return Value(std::int32_t{label->fontSize}); };
    // The same kind of text is read differently depending on the member's type. Halves round to
    // the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while a text member keeps "0.50" as
    // written instead of shortening it as a number.
    const std::vector<Case> cases = {
        {"flag 1", badge, "m_IsActive", "1", [&] { return Value(badge->activeSelf()); }, true},
        {"flag 0", badge, "m_IsActive", "0", [&] { return Value(badge->activeSelf()); }, false},
        {"2.5 rounds to even", label, "m_FontData.m_FontSize", "2.5", size, std::int32_t{2}},
        {"3.5 rounds to even", label, "m_FontData.m_FontSize", "3.5", size, std::int32_t{4}},
        {"enumeration by number", label, "m_FontData.m_Alignment", "3",
         [&] { return Value(vk::EnumValue{&typeid(vk::TextAnchor), static_cast<int>(label->alignment)}); },
         vk::EnumValue{&typeid(vk::TextAnchor), 3}},
        {"text unchanged", label, "text", "0.50", [&] { return Value(label->text); }, std::string("0.50")},
        {"float with a point", group, "m_Alpha", "0.25", [&] { return Value(group->alpha); }, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VSValue v = Texts(c.target, c.property, {c.text});
        v.SetState(0);
        // Compared with what the widget itself holds, not with what the member believes it has
        // written.
        EXPECT_EQ(c.read(), c.want);
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PropertyTest, BitsTextsAreUnsigned32BitWords) {
    Value holder = std::int32_t{0};
    // The texts are unsigned but the holder is signed: 4294967295 has all bits set and reads as
    // -1, and 2147483648 is 2^31, the top bit alone, which reads as INT32_MIN.
    for (auto [text, want] : {std::pair{"4294967295", -1}, std::pair{"8", 8}, std::pair{"2147483648", INT32_MIN}}) {
        SCOPED_TRACE(text);
        VSValue bits;
        bits.target = vs::MemberTarget::OfValue(&holder);
        bits.property = "m_Bits";
        bits.stateValues = {text};
        bits.SetState(0);
        EXPECT_EQ(holder, Value(std::int32_t{want}));
    }
}

TEST_F(PropertyTest, MissingStatesUseTheDefault) {
    // There is one text only, so state 1 lies past the end of the list and takes the default,
    // 0.75.
    VSValue v = Texts(group, "m_Alpha", {"0.5"}, "0.75");
    v.SetState(1);
    EXPECT_FLOAT_EQ(group->alpha, 0.75f);
    v.SetState(0);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    // currentValue holds the text of the state set last, not the number read from it.
    EXPECT_EQ(v.currentValue, "0.5");
}

TEST_F(PropertyTest, UnreachableMembersAreIgnoredSilentlyFromTheFirstUse) {
    VSValue v = Texts(bg, "m_NoSuchThing", {"1"});
    // The first use looks the member up, fails and marks it ignored. The later calls must then do
    // nothing, whichever way the state is set.
    v.SetState(0);
    EXPECT_TRUE(v.isIgnored());
    std::vector<vs::AmountData> w;
    // The weight list is still empty here, which doesn't matter to an ignored member.
    v.SetValueAmount(0, 0.5f, 1, 0, w);
    v.SetToState(0, 0, 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PropertyTest, AnUnreadableNumberIsZeroWithOneWarningPerMember) {
    VSValue v = Texts(group, "m_Alpha", {"abc", "1"});
    std::vector<vs::AmountData> w;
    // Ten frames read the same bad text, yet the log may hold one warning only; otherwise a
    // running transition would fill it.
    for (int frame = 0; frame < 10; ++frame) {
        vs::VisualState_Values::UpdateProgressState(w, 1, 0.5f, 2, 0);
        v.SetValueAmount(1, 0.5f, 2, 0, w);
    }
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);  // 0 x 0.5 + 1 x 0.5
    EXPECT_EQ(log.Count("\"abc\" is not a number for m_Alpha"), 1);
    // The warning is remembered by each member, not by property name, so a second member on the
    // same alpha adds its own and the count becomes 2.
    VSValue other = Texts(group, "m_Alpha", {"abc"});
    other.SetState(0);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    EXPECT_EQ(log.Count("\"abc\" is not a number"), 2);
}

TEST_F(PropertyTest, ColourBlendsHalfway) {
    VSStruct s = Colour({{1, 0, 0, 1}, {0, 0, 1, 0.5f}});
    std::vector<vs::AmountData> w;
    // Target state 1 at weight 0.5, two states, coming from state 0: both states weigh 0.5.
    vs::VisualState_Values::UpdateProgressState(w, 1, 0.5f, 2, 0);
    s.SetValueAmount(1, 0.5f, 2, 0, w);
    EXPECT_FLOAT_EQ(bg->color.r, 0.5f);
    EXPECT_FLOAT_EQ(bg->color.g, 0.f);
    EXPECT_FLOAT_EQ(bg->color.b, 0.5f);
    // Alpha blends like the other components: 1 x 0.5 + 0.5 x 0.5 = 0.75.
    EXPECT_FLOAT_EQ(bg->color.a, 0.75f);
    EXPECT_TRUE(bg->dirty());
    // And at a fractional state, the same.
    s.SetToState(0, 1, 0.25f);
    // A quarter of the way from state 0 to state 1: red is 1 x 0.75 + 0 x 0.25 = 0.75, and blue is
    // 0 x 0.75 + 1 x 0.25 = 0.25.
    EXPECT_FLOAT_EQ(bg->color.r, 0.75f);
    EXPECT_FLOAT_EQ(bg->color.b, 0.25f);
}

// Chosen kinds in a transition: flags, enumerations, bits and references keep
// the old state's value until the target's weight reaches 1; texts take the
// nearer state; none of them falls back to state 0 on the way.
TEST_F(PropertyTest, ChosenKindsDuringATransitionFromState1To2) {
    auto sprite1 = std::make_shared<vk::Sprite>();
    auto sprite2 = std::make_shared<vk::Sprite>();
    // In every member, state 0 differs from the old state 1, so a fall back to state 0 during the
    // transition would show.
    VSValue flag = Texts(badge, "m_IsActive", {"0", "1", "0"});
    VSValue style = Texts(label, "m_FontData.m_FontStyle", {"0", "1", "2"});
    VSValue words = Texts(label, "text", {"zero", "one", "two"});
    VSValue ref;
    ref.target = vs::MemberTarget::Of(bg);
    ref.property = "m_Sprite";
    ref.isReference = true;
    ref.stateRefs = {vk::ObjectRef{}, vk::ObjectRef::Asset(sprite1), vk::ObjectRef::Asset(sprite2)};
    Value holder = std::int32_t{0};
    VSValue bits;
    bits.target = vs::MemberTarget::OfValue(&holder);
    bits.property = "m_Bits";
    bits.stateValues = {"0", "1", "2"};

    struct Step {
        float w;
        bool flag;
        vk::FontStyle style;
        const char* text;
        vk::Sprite* sprite;
        int bits;
    };
    // At 0.75 only the text has switched, as state 2 is then the nearer one; the other kinds wait
    // for a weight of exactly 1.
    const Step steps[] = {
        {0.f, true, vk::FontStyle::Bold, "one", sprite1.get(), 1},
        {0.25f, true, vk::FontStyle::Bold, "one", sprite1.get(), 1},
        {0.75f, true, vk::FontStyle::Bold, "two", sprite1.get(), 1},
        {1.f, false, vk::FontStyle::Italic, "two", sprite2.get(), 2},
    };
    std::vector<vs::AmountData> w;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.w);
        // The weights have to be brought up to date before the members are set. At 0.25, state 1
        // weighs 0.75 and state 2 weighs 0.25, so the text stays "one".
        vs::VisualState_Values::UpdateProgressState(w, 2, s.w, 3, 1);
        flag.SetValueAmount(2, s.w, 3, 1, w);
        style.SetValueAmount(2, s.w, 3, 1, w);
        words.SetValueAmount(2, s.w, 3, 1, w);
        ref.SetValueAmount(2, s.w, 3, 1, w);
        bits.SetValueAmount(2, s.w, 3, 1, w);
        EXPECT_EQ(badge->activeSelf(), s.flag);
        EXPECT_EQ(label->fontStyle, s.style);
        EXPECT_EQ(label->text, s.text);
        EXPECT_EQ(bg->sprite.get(), s.sprite);
        EXPECT_EQ(holder, Value(std::int32_t{s.bits}));
    }
}

// Between two states, chosen kinds show the later one (texts the nearer).
TEST_F(PropertyTest, ChosenKindsAtAFractionalState) {
    auto sprite1 = std::make_shared<vk::Sprite>();
    VSValue style = Texts(label, "m_FontData.m_FontStyle", {"0", "1"}, "3");
    VSValue words = Texts(label, "text", {"zero", "one"});
    VSValue flag = Texts(badge, "m_IsActive", {"0", "1"});
    VSValue ref;
    ref.target = vs::MemberTarget::Of(bg);
    ref.property = "m_Sprite";
    ref.isReference = true;
    ref.stateRefs = {vk::ObjectRef{}, vk::ObjectRef::Asset(sprite1)};
    // Switched off first, so that the true checked below can only come from the member's write.
    badge->SetActive(false);
    // Unlike a transition, which holds the old value until the end, a point only 0.25 past state 0
    // already gives the later state for style, flag and reference.
    for (auto* m : {&style, &words, &flag, &ref}) m->SetToState(0, 1, 0.25f);
    EXPECT_EQ(label->fontStyle, vk::FontStyle::Bold);  // not the default's 3
    EXPECT_EQ(label->text, "zero");
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_EQ(bg->sprite, sprite1);
    // At 0.75 state 1 is the nearer one, so now the text switches too.
    words.SetToState(0, 1, 0.75f);
    EXPECT_EQ(label->text, "one");
}

TEST_F(PropertyTest, ReferencesAtOnceAndDestroyedOnes) {
    auto* other = vk::CreateObject("Other");
    struct Holder : vk::Component {
        vk::Ref<vk::GameObject> link;
    };
    auto* h = root->AddComponent<Holder>();
    // The type must be in the registry before "link" can be found, and the static flag keeps a
    // repeated run from registering it again.
    static bool reg = false;
    if (!reg) {
        reg = true;
        vk::Members::Register<Holder>("Holder").Base<vk::Component>().Field("link", &Holder::link);
    }
    VSValue ref;
    ref.target = vs::MemberTarget::Of(h);
    ref.property = "link";
    ref.isReference = true;
    ref.stateRefs = {vk::ObjectRef::Of(other)};
    ref.SetState(0);
    EXPECT_EQ(h->link.get(), other);
    vk::DestroyImmediate(other);
    // Points the link at a living object first, so that the null read afterwards comes from the
    // write and not from the old target's destruction.
    h->link = root;
    ref.SetState(0);
    EXPECT_EQ(h->link.get(), nullptr);  // written as an empty reference
}

TEST_F(PropertyTest, MemberCurveUnderOverride) {
    VSValue alpha = Texts(group, "m_Alpha", {"0", "1"});
    alpha.overrideData.type = vs::OverrideType::Override;
    // The curve stays at 0 over the whole range, so the new state gets no weight and alpha keeps
    // the old state's 0.
    alpha.overrideData.curve = vk::AnimationCurve::Constant(0, 1, 0);
    VSValue size = Texts(label, "m_FontData.m_FontSize", {"10", "20"});
    std::vector<vs::AmountData> w;
    vs::VisualState_Values::UpdateProgressState(w, 1, 0.5f, 2, 0);
    alpha.SetValueAmount(1, 0.5f, 2, 0, w);
    size.SetValueAmount(1, 0.5f, 2, 0, w);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);  // its own curve holds it on the old state
    // The size has no curve of its own and blends to 10 x 0.5 + 20 x 0.5 = 15. It uses the same
    // weight list after alpha did, so an override must not change that list.
    EXPECT_EQ(label->fontSize, 15);
}

TEST_F(PropertyTest, AuthoringOperations) {
    VSValue v = Texts(group, "m_Alpha", {"0", "1"}, "1");
    // The added state takes the text of state 0, "0", and not the default, which is "1".
    v.AddState(0);
    EXPECT_EQ(v.stateValues, (std::vector<std::string>{"0", "1", "0"}));
    v.RemoveState(1);
    EXPECT_EQ(v.stateValues, (std::vector<std::string>{"0", "0"}));
    // Growing the list fills the new places with the default, so the third state becomes "1" and
    // equals the default in the check below.
    v.Resize(3);
    EXPECT_EQ(v.stateValues, (std::vector<std::string>{"0", "0", "1"}));
    EXPECT_FALSE(v.IsStateEqualDefault(0));
    EXPECT_TRUE(v.IsStateEqualDefault(2));
    EXPECT_FALSE(v.IsEmptyState());
    // With no states left the member counts as empty, even though its default is still set.
    v.Resize(0);
    EXPECT_TRUE(v.IsEmptyState());
    VSStruct s = Colour({{1, 1, 1, 1}});
    EXPECT_FALSE(s.IsEmptyState());
    // A struct passes the change on to its children, so each component keeps one text per state.
    s.AddState(0);
    EXPECT_EQ(s.children[0].stateValues.size(), 2u);
}

}  // namespace
