/*
 * Builds looks in code with VisualStateBuilder and from JSON with LoadVisualState, then checks
 * them on the widget the fixture makes. Each description is checked twice: by what was recorded
 * and by what the widget shows. Compound values such as colours land in listStruct, split into one
 * child per component, while single values land in listValue as one text per state. Building shows
 * state 0 at once, so starting values hold before any state is set. A member that can't be reached
 * or read is dropped with a log line, while a text that is no looks description gives a null
 * result.
 */
#include "visualstate/vs_builder.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "platform/render/sprite.hpp"

namespace {

class BuilderTest : public vstest::WidgetTest {};

// No transition is given here, so the values of "Pressed" are checked straight after SetState,
// without running a frame.
TEST_F(BuilderTest, TypedValuesBecomeRecordedMembers) {
    auto* looks = vs::VisualStateBuilder(root)
                      .States({"Normal", "Pressed"})
                      .Member("", "Image", "m_Color", {vk::Color{1, 0, 0, 1}, vk::Color{0, 0, 1, 1}})
                      .Member("", "RectTransform", "m_LocalScale", {vk::Vec3{1, 1, 1}, vk::Vec3{0.5f, 0.5f, 1}})
                      .Member("Label", "Text", "m_FontData.m_FontSize", {std::int32_t{44}, std::int32_t{40}})
                      .Member("Label", "Text", "m_FontData.m_Alignment",
                              {vk::ValueTraits<vk::TextAnchor>::To(vk::TextAnchor::UpperLeft),
                               vk::ValueTraits<vk::TextAnchor>::To(vk::TextAnchor::MiddleCenter)})
                      .Member("Badge", "GameObject", "m_IsActive", {true, false})
                      .Build();
    // Colour and scale are compound and go to listStruct; font size, alignment and the active flag
    // are single values and go to listValue, in the order they were added.
    ASSERT_EQ(looks->listStruct.size(), 2u);
    EXPECT_EQ(looks->listStruct[0].children.size(), 4u);
    // Child 0 is the red component: 1 in "Normal" and 0 in "Pressed". Whole floats are recorded
    // without a decimal point.
    EXPECT_EQ(looks->listStruct[0].children[0].stateValues, (std::vector<std::string>{"1", "0"}));
    ASSERT_EQ(looks->listValue.size(), 3u);
    EXPECT_EQ(looks->listValue[0].stateValues, (std::vector<std::string>{"44", "40"}));
    // Enumerations are recorded by number, so UpperLeft becomes "0" and MiddleCenter "4".
    EXPECT_EQ(looks->listValue[1].stateValues, (std::vector<std::string>{"0", "4"}));
    EXPECT_EQ(looks->listValue[2].stateValues, (std::vector<std::string>{"1", "0"}));
    // Build shows state 0; SetState the rest.
    EXPECT_EQ(label->fontSize, 44);
    looks->SetState("Pressed");
    EXPECT_EQ(bg->color, (vk::Color{0, 0, 1, 1}));
    EXPECT_EQ(root->transform.localScale, (vk::Vec3{0.5f, 0.5f, 1}));
    EXPECT_EQ(label->fontSize, 40);
    EXPECT_EQ(label->alignment, vk::TextAnchor::MiddleCenter);
    EXPECT_FALSE(badge->activeSelf());
}

// A board sprite has no rect transform: its own transform takes the looks.
TEST_F(BuilderTest, APlainObjectsTransformAndSpriteTakeLooks) {
    auto* star = vk::CreateObject("Star", root);
    auto* sprite = star->AddComponent<vk::SpriteRenderer>();
    auto* looks = vs::VisualStateBuilder(root)
                      .States({"Off", "On"})
                      .Transition(0.2f)
                      .Member("Star", "Transform", "m_LocalScale", {vk::Vec3{1, 1, 1}, vk::Vec3{2, 2, 1}})
                      .Member("Star", "Transform", "m_LocalPosition", {vk::Vec3{0, 0, 0}, vk::Vec3{0, 10, 0}})
                      .Member("Star", "GameObject", "m_LocalEulerAngles", {vk::Vec3{0, 0, 0}, vk::Vec3{0, 0, 90}})
                      .Member("Star", "SpriteRenderer", "m_Color", {vk::Color{1, 1, 1, 0}, vk::Color{1, 1, 1, 1}})
                      .Build();
    // All four members are vectors or colours, so each one is a struct. The Euler angles are asked
    // of the GameObject rather than the Transform and are still found, as the empty log confirms.
    EXPECT_EQ(looks->listStruct.size(), 4u);
    EXPECT_TRUE(log.Lines().empty());
    looks->SetState("On");
    Frames(2, 0.1);  // halfway
    // Halfway, each component is the mean of its two states: scale (1 + 2) / 2 = 1.5, y (0 + 10) /
    // 2 = 5, angle 90 / 2 = 45 and alpha 0.5.
    EXPECT_EQ(star->transform.localScale, (vk::Vec3{1.5f, 1.5f, 1}));
    EXPECT_EQ(star->transform.localPosition, (vk::Vec3{0, 5, 0}));
    EXPECT_FLOAT_EQ(star->transform.localEulerAngles.z, 45.f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    Frames(2, 0.1);
    // The second half ends the tween, and the values must then be exactly those of "On", with no
    // remainder left from blending.
    EXPECT_FALSE(looks->isTweening);
    EXPECT_EQ(star->transform.localScale, (vk::Vec3{2, 2, 1}));
    EXPECT_FLOAT_EQ(sprite->color.a, 1.f);
}

// Three ways to miss: a child that doesn't exist, a property unknown to an existing component, and
// a component the object doesn't have. An empty path means the root itself and is written as "."
// in the messages.
TEST_F(BuilderTest, UnreachableMembersAreReportedAndLeftOut) {
    auto* looks = vs::VisualStateBuilder(root)
                      .States({"A", "B"})
                      .Member("Nope", "Image", "m_Color", {vk::Color{}, vk::Color{}})
                      .Member("", "Image", "m_Colour", {vk::Color{}, vk::Color{}})
                      .Member("", "Camera", "orthographic size", {1.f, 2.f})
                      .Build();
    // Build still returns usable looks when every member was dropped; only the lists are empty.
    EXPECT_TRUE(looks->listValue.empty());
    EXPECT_TRUE(looks->listStruct.empty());
    EXPECT_TRUE(log.Contains("nothing at Nope/Image.m_Color on Widget"));
    EXPECT_TRUE(log.Contains("no member ./Image.m_Colour on Widget"));
    EXPECT_TRUE(log.Contains("nothing at ./Camera.orthographic size"));
}

// Three states, with values given in several forms: typed JSON values, names for the resolver
// ("refs") and texts already in recorded form ("texts"). The font size has two texts for three
// states and relies on its default for the last. The final two members can't be applied: "big" is
// no integer, and there is no child "Gone".
const char* kButtonLooks = R"({
  "states": ["Normal", "Pressed", "Disabled"],
  "transition": {"time": 0.2, "curve": "linear"},
  "members": [
    {"path": "", "component": "Image", "property": "m_Color", "values": ["#FF0000", "#0000FF80", [0, 1, 0]]},
    {"path": "", "component": "Image", "property": "m_Sprite", "refs": ["up", "down", "missing"]},
    {"path": "", "component": "CanvasGroup", "property": "m_Alpha", "values": [1, 0.5, 0.25],
     "override": [[0, 0, 0, 0], [1, 1, 0, 0]]},
    {"path": "Label", "component": "Text", "property": "m_FontData.m_FontSize", "texts": ["44", "40"], "default": "36"},
    {"path": "Label", "component": "Text", "property": "text", "values": ["Play", "Play", "Locked"]},
    {"path": "Badge", "component": "GameObject", "property": "m_IsActive", "values": [true, true, false]},
    {"path": "Label", "component": "Text", "property": "fontSize", "values": ["big"]},
    {"path": "Gone", "component": "Text", "property": "text", "values": ["x"]}
  ]
})";

TEST_F(BuilderTest, LooksFromJson) {
    auto up = std::make_shared<vk::Sprite>(), down = std::make_shared<vk::Sprite>();
    // Turns a name from "refs" into an asset reference. An unknown name returns an empty Value,
    // which reaches the image as a null sprite in state 2.
    auto resolve = [&](const std::string& n) -> vk::Value {
        if (n == "up") return vk::ObjectRef::Asset(up);
        if (n == "down") return vk::ObjectRef::Asset(down);
        return {};
    };
    auto* looks = vs::LoadVisualState(root, kButtonLooks, resolve, "button.json");
    ASSERT_NE(looks, nullptr);
    EXPECT_EQ(looks->nStates(), 3);
    EXPECT_FLOAT_EQ(looks->transitionData.time, 0.2f);
    EXPECT_TRUE(looks->haveTween());
    // Of eight members, the colour goes to listStruct and two are dropped, which leaves sprite,
    // alpha, font size, text and flag.
    EXPECT_EQ(looks->listValue.size(), 5u);  // the two bad members are left out
    EXPECT_TRUE(log.Contains("button.json: \"big\" is not a int for fontSize"));
    EXPECT_TRUE(log.Contains("button.json: no member Gone/Text.text on Widget"));
    // Index 1 is the alpha member, since the sprite comes first and the colour isn't in this list.
    // Its "override" key is what sets the type.
    EXPECT_EQ(looks->listValue[1].overrideData.type, vs::OverrideType::Override);
    EXPECT_EQ(bg->color, (vk::Color{1, 0, 0, 1}));
    EXPECT_EQ(bg->sprite, up);
    EXPECT_EQ(label->text, "Play");

    // These looks have a 0.2 second transition, so the state is set without it to make the values
    // readable at once.
    looks->SetStateWithoutTransition(1);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(bg->color.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(bg->sprite, down);
    looks->SetStateWithoutTransition(2);
    // A colour given as three numbers gets an alpha of 1.
    EXPECT_EQ(bg->color, (vk::Color{0, 1, 0, 1}));
    EXPECT_EQ(bg->sprite, nullptr);  // the resolver knew no "missing"
    EXPECT_EQ(label->fontSize, 36);  // no third text: the default
    EXPECT_EQ(label->text, "Locked");
    EXPECT_FALSE(badge->activeSelf());
}

TEST_F(BuilderTest, TextsThatAreNotLooks) {
    // Each text fails at a different point: nothing to parse, no JSON, an array instead of an
    // object, no "states" key, "states" that is no list, and an object that breaks off.
    const char* bad[] = {"", "not json", "[1, 2]", "{\"members\": []}", "{\"states\": 3}",
                         "{\"states\": [\"A\"], \"members\": [" /* truncated */};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Cleared for each text, so that a message from an earlier one can't satisfy the check
        // below.
        log.Clear();
        EXPECT_EQ(vs::LoadVisualState(root, text, {}, "broken.json"), nullptr);
        EXPECT_TRUE(log.Contains("broken.json is not a looks description"));
    }
    // Nesting deeper than the parser takes is refused the same way, not a crash.
    std::string deep = "{\"states\": [\"A\"], \"members\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_EQ(vs::LoadVisualState(root, deep, {}, "deep.json"), nullptr);
    // Members that are not objects, unknown curves: skipped, linear.
    auto* looks = vs::LoadVisualState(
        root, R"({"states": ["A", "B"], "transition": {"time": 1, "curve": "bouncy"}, "members": [3, "x"]})", {},
        "odd.json");
    ASSERT_NE(looks, nullptr);
    EXPECT_TRUE(log.Contains("odd.json: unknown transition curve; linear is used"));
    EXPECT_FLOAT_EQ(looks->transitionData.curve.Evaluate(0.5f), 0.5f);
}

TEST_F(BuilderTest, BitsKeptInOneInteger) {
    struct Layers : vk::Component {
        std::int32_t mask = 0;
    };
    // The member registry outlives the test, so the static flag keeps a repeated run from
    // registering the type twice. Registration has to come before loading, which looks the member
    // up by name.
    static bool reg = false;
    if (!reg) {
        reg = true;
        vk::Members::Register<Layers>("Layers").Base<vk::Component>().Property("m_Mask", &Layers::mask);
    }
    auto* layers = root->AddComponent<Layers>();
    auto* looks = vs::LoadVisualState(
        root, R"({"states": ["All", "One"], "members": [
            {"path": "", "component": "Layers", "property": "m_Mask", "bits": ["4294967295", "8"]}]})");
    ASSERT_NE(looks, nullptr);
    // 4294967295 is 2^32 - 1, all 32 bits set, which a signed 32-bit integer reads as -1. Parsing
    // the text as a signed number would overflow.
    EXPECT_EQ(layers->mask, -1);
    looks->SetState(1);
    EXPECT_EQ(layers->mask, 8);
}

}  // namespace
