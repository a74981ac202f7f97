/*
 * Checks how a member name leads to an accessor and what that accessor then reads and writes.
 * VSGetSet::Create takes a target, either an object or a Value held by the caller, and returns a
 * property, field or scene-object accessor, or null if nothing matches. Two local component types,
 * registered once, supply the name clashes and private members that the lookup has to sort out.
 * The later tests use accessors on interface components, a camera, plain values, a scene object
 * and targets destroyed after the accessor was made.
 */
#include "visualstate/vs_get_set.hpp"

#include <gtest/gtest.h>

#include "platform/data/members.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/camera.hpp"
#include "support/test_support.hpp"

namespace {

using vk::Value;
using vs::MemberTarget;
using vs::VSGetSet;

// A camera-like component offering what the camera aliases name, and a
// member of each kind of lookup.
struct Lens : vk::Component {
    float fieldOfView = 60;
    float both = 1;       // property and field of one name: the property wins
    float bothField = 1;  // what the field writes
    float value = 0;      // reached as m_Bits / m_Anything through the m_ rule
    int hidden = 0;       // private to the base
    int own = 0;          // private, declared here
};
// Declares nothing itself, but gives the lookup a derived type: "own" is registered on it and
// "hidden" on its base, so the same private access has two outcomes.
struct WideLens : Lens {};

// Runs for every test through the fixture, while the static flag lets only the first call
// register. Lens is registered before WideLens, which names it as its base.
void RegisterLens() {
    static bool done = false;
    if (done) return;
    done = true;
    vk::Members::Register<Lens>("Lens")
        .Base<vk::Component>()
        .Property<float>("fieldOfView", [](const Lens& l) { return l.fieldOfView; },
                         [](Lens& l, const float& f) { l.fieldOfView = f; })
        .Property<float>("both", [](const Lens& l) { return l.both; }, [](Lens& l, const float& f) { l.both = f; })
        .Field("both", &Lens::bothField)
        .Property<float>("value", [](const Lens& l) { return l.value; }, [](Lens& l, const float& f) { l.value = f; })
        .Field("hidden", &Lens::hidden, vk::MemberAccess::Private);
    // The field lives in the Lens struct but is registered here. What counts as the type's own is
    // where a member is registered, not where C++ declares it.
    vk::Members::Register<WideLens>("WideLens").Base<Lens>().Field("own", &WideLens::own, vk::MemberAccess::Private);
}

class GetSetTest : public vktest::EngineTest {
  protected:
    // The types must be registered before a test calls Create, because names are resolved through
    // the registry.
    GetSetTest() {
        RegisterLens();
        vs::EnsureMemberTypes();
        go = vk::CreateObject("Widget");
        // The component is a WideLens and not a Lens; on a plain Lens, "hidden" would be the
        // type's own member.
        lens = go->AddComponent<WideLens>();
    }
    vk::GameObject* go;
    WideLens* lens;
};

TEST_F(GetSetTest, ResolutionOrder) {
    struct Case {
        const char* name;
        const char* kind;  // "property", "field", "go", "" (none)
    };
    // The two scene-object names resolve even though the target is a component. "m_" and the empty
    // name leave nothing to look up and give no accessor.
    const Case cases[] = {
        {"both", "property"},         // a property before a field of the same name
        {"field of view", "property"},  // alias
        {"fieldOfView", "property"},
        {"m_Bits", "property"},       // alias m_value: no such member, then the m_ rule finds value
        {"m_Value", "property"},      // m_ rule, first letter lowered
        {"hidden", ""},               // private to the base
        {"own", "field"},             // private, but the type's own
        {"m_IsActive", "go"},
        {"m_Color.rgba", "go"},
        {"nothing", ""},
        {"m_", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = VSGetSet::Create(MemberTarget::Of(lens), c.name);
        // The accessor's concrete class tells which kind of lookup succeeded. The "?" marks an
        // accessor of some other class, so it can't pass for a missing one.
        std::string kind = !a                                               ? ""
                           : dynamic_cast<vs::VSGetSet_GO*>(a.get())         ? "go"
                           : dynamic_cast<vs::VSGetSet_Property*>(a.get())   ? "property"
                           : dynamic_cast<vs::VSGetSet_Field*>(a.get())      ? "field"
                                                                            : "?";
        EXPECT_EQ(kind, c.kind);
    }
    // A target that refers to nothing gives a null accessor instead of failing.
    EXPECT_FALSE(VSGetSet::Create(MemberTarget{}, "both"));
    EXPECT_TRUE(log.Lines().empty());  // none of it warns
}

TEST_F(GetSetTest, ReadsAndWritesThroughTheMemberFound) {
    auto fov = VSGetSet::Create(MemberTarget::Of(lens), "field of view");
    ASSERT_TRUE(fov);
    EXPECT_EQ(fov->valueType.kind, vk::ValueKind::Float);
    // Written through the alias and then read from the component itself, so the check doesn't
    // depend on the accessor's own GetValue.
    fov->SetValue(Value(30.f));
    EXPECT_EQ(lens->fieldOfView, 30.f);
    EXPECT_EQ(fov->GetValue(), Value(30.f));
    // Private access doesn't stop reading or writing once the field has been found on the type's
    // own registration.
    auto own = VSGetSet::Create(MemberTarget::Of(lens), "own");
    own->SetValue(Value(std::int32_t{4}));
    EXPECT_EQ(lens->own, 4);
    // A value of another kind is not written.
    fov->SetValue(Value(std::string("12")));
    EXPECT_EQ(lens->fieldOfView, 30.f);
}

TEST_F(GetSetTest, InterfaceAndCameraNames) {
    auto* img = go->AddComponent<vk::Image>();
    auto sprite = VSGetSet::Create(MemberTarget::Of(img), "m_Sprite");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->valueType.kind, vk::ValueKind::Reference);
    auto color = VSGetSet::Create(MemberTarget::Of(img), "m_Color");
    ASSERT_TRUE(color);
    color->SetValue(Value(vk::Color{1, 0, 0, 1}));
    EXPECT_EQ(img->color, (vk::Color{1, 0, 0, 1}));
    auto fill = VSGetSet::Create(MemberTarget::Of(img), "m_FillAmount");
    ASSERT_TRUE(fill);
    fill->SetValue(Value(0.25f));
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.25f);

    auto* label = vk::CreateObject("Label")->AddComponent<vk::RichText>();
    // A dotted name is resolved as a whole to the label's fontSize, although the component has no
    // nested font data object to walk through here.
    auto size = VSGetSet::Create(MemberTarget::Of(label), "m_FontData.m_FontSize");
    ASSERT_TRUE(size);
    size->SetValue(Value(std::int32_t{44}));
    EXPECT_EQ(label->fontSize, 44);
    auto style = VSGetSet::Create(MemberTarget::Of(label), "m_FontData.m_FontStyle");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->valueType.kind, vk::ValueKind::Enum);
    // An enumeration value carries its type together with the number; 1 is Bold.
    style->SetValue(Value(vk::EnumValue{&typeid(vk::FontStyle), 1}));
    EXPECT_EQ(label->fontStyle, vk::FontStyle::Bold);

    auto* cam = vk::CreateObject("Cam")->AddComponent<vk::Camera>();
    auto ortho = VSGetSet::Create(MemberTarget::Of(cam), "orthographic size");
    ASSERT_TRUE(ortho);
    ortho->SetValue(Value(9.6f));
    EXPECT_FLOAT_EQ(cam->orthographicSize, 9.6f);
    // The capital G is part of the name being looked up, so this exact spelling has to be found.
    EXPECT_TRUE(VSGetSet::Create(MemberTarget::Of(cam), "m_BackGroundColor"));
}

TEST_F(GetSetTest, ChildOfACompoundValueAndPlainBits) {
    Value v = vk::Vec3{1, 2, 3};
    // The target holds the address of v, so writing "y" changes v in place: (1, 2, 3) becomes (1,
    // 9, 3). The Value has to outlive the accessor.
    auto y = VSGetSet::Create(MemberTarget::OfValue(&v), "y");
    ASSERT_TRUE(y);
    y->SetValue(Value(9.f));
    EXPECT_EQ(v, Value(vk::Vec3{1, 9, 3}));
    Value r = vk::Rect{1, 2, 3, 4};
    auto width = VSGetSet::Create(MemberTarget::OfValue(&r), "m_Width");
    ASSERT_TRUE(width);
    // Only the width, the third number, changes; position and height keep their values.
    width->SetValue(Value(7.f));
    EXPECT_EQ(r, Value(vk::Rect{1, 2, 7, 4}));
    // A plain integer offers its own value as m_value; m_Bits reaches it through the alias.
    Value bits = std::int32_t{0};
    auto b = VSGetSet::Create(MemberTarget::OfValue(&bits), "m_Bits");
    ASSERT_TRUE(b);
    // Here the alias finds m_value directly and ends in a field accessor. On Lens, which has no
    // such member, the same name went on to a property.
    EXPECT_TRUE(dynamic_cast<vs::VSGetSet_Field*>(b.get()));
    b->SetValue(Value(std::int32_t{-1}));
    EXPECT_EQ(bits, Value(std::int32_t{-1}));
}

TEST_F(GetSetTest, SceneObjectPseudoMembers) {
    auto active = VSGetSet::Create(MemberTarget::Of(go), "m_IsActive");
    ASSERT_TRUE(active);
    EXPECT_EQ(active->valueType.kind, vk::ValueKind::Bool);
    EXPECT_EQ(active->GetValue(), Value(true));
    active->SetValue(Value(false));
    EXPECT_FALSE(go->activeSelf());
    // Switching the flag logs nothing, so the message checked below comes from the colour name.
    EXPECT_TRUE(log.Lines().empty());

    auto rgba = VSGetSet::Create(MemberTarget::Of(go), "m_Color.rgba");
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->valueType.kind, vk::ValueKind::Text);
    // An accessor for this name exists and reports a text type, but reading it only logs a message
    // and returns an empty Value.
    EXPECT_EQ(rgba->GetValue(), Value{});
    EXPECT_TRUE(log.Contains("Property not implement :: m_Color.rgba target: Widget (GameObject)"));
}

TEST_F(GetSetTest, DestroyedTargetsAreLeftAlone) {
    auto* other = vk::CreateObject("Other");
    auto* l = other->AddComponent<Lens>();
    // Both accessors are made while their targets are alive, since they have to notice the
    // destruction later.
    auto fov = VSGetSet::Create(MemberTarget::Of(l), "fieldOfView");
    auto active = VSGetSet::Create(MemberTarget::Of(other), "m_IsActive");
    ASSERT_TRUE(fov && active);
    vk::DestroyImmediate(other);
    // A component accessor drops the write and reads an empty Value, both without a message. The
    // scene-object accessor below also drops the write, but logs it.
    fov->SetValue(Value(1.f));
    EXPECT_EQ(fov->GetValue(), Value{});
    EXPECT_TRUE(log.Lines().empty());
    active->SetValue(Value(true));
    EXPECT_TRUE(log.Contains("vs.VSGetSet_GO InvokeTarget should not be null !"));
    EXPECT_EQ(active->GetValue(), Value{});
    // Nor is anything made for a target already gone.
    EXPECT_FALSE(VSGetSet::Create(MemberTarget::Of(l), "fieldOfView"));
}

}  // namespace
