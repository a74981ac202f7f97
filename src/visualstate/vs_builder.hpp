#pragma once
// Declaring a widget's looks, in code or as JSON.
//
// In code, after the widget's objects exist:
//
//   vs::VisualState* looks = vs::VisualStateBuilder(button)
//       .States({"Normal", "Pressed", "Disabled"})
//       .Transition(0.12f)                                   // seconds, linear unless a curve is given
//       .Member("Bg", "Image", "m_Color", {vk::Color::Hex(0x3F8BF4), vk::Color::Hex(0x2469DD), vk::Color::Hex(0x7A8CA9)})
//       .Member("", "RectTransform", "m_LocalScale", {vk::Vec3{1, 1, 1}, vk::Vec3{0.95f, 0.95f, 1}, vk::Vec3{1, 1, 1}})
//       .Member("Label", "Text", "text", {std::string("Play"), std::string("Play"), std::string("Locked")})
//       .Member("", "Button", "interactable", {true, true, false})
//       .Build();                                            // shows state 0 at once
//   looks->SetState("Pressed");
//
// A member is (path below the widget, "" for itself; a registered component
// type name, or "GameObject"; "Transform" for a plain object's transform, as
// in "m_LocalPosition"; the member's recorded name) with one value per
// state. Numbers, flags, texts and enumerations are kept as value texts;
// vectors, colours, rectangles and rotations as one child per field;
// references (vk::ObjectRef) as references.
//
// The same as JSON (LoadVisualState):
//
//   {"states": ["Normal", "Pressed", "Disabled"],
//    "transition": {"time": 0.12, "curve": "linear"},         // or "easeInOut", or [[t, v, in, out], ...]
//    "members": [
//      {"path": "Bg", "component": "Image", "property": "m_Color",
//       "values": ["#3F8BF4", "#2469DD", [0.48, 0.55, 0.66, 1]]},   // colours: "#RRGGBB", "#RRGGBBAA" or [r, g, b, a]
//      {"path": "", "component": "RectTransform", "property": "m_LocalScale",
//       "values": [[1, 1, 1], [0.95, 0.95, 1], [1, 1, 1]]},
//      {"path": "Icon", "component": "Image", "property": "m_Sprite", "refs": ["play", "play", "lock"]},
//      {"path": "Label", "component": "Text", "property": "m_FontData.m_FontSize",
//       "texts": ["44", "40", "44"], "default": "44"},             // value texts as recorded
//      {"path": "", "component": "Layers", "property": "m_Mask", "bits": ["4294967295", "8"]},
//      {"path": "Glow", "component": "Image", "property": "m_Color", "values": [...],
//       "override": [[0, 0, 0, 0], [1, 1, 2, 2]]}                  // the member's own curve
//    ]}
//
// Values are read by the member's type, so a member must be reachable when
// the looks are loaded; one that is not is reported and skipped.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/value.hpp"
#include "platform/tween/curve.hpp"
#include "visualstate/visual_state.hpp"

namespace vs {

class VisualStateBuilder {
  public:
    // Adds a VisualState to root, or refills the one it has.
    explicit VisualStateBuilder(vk::GameObject* root);

    VisualStateBuilder& States(std::vector<std::string> names);
    VisualStateBuilder& Transition(float seconds, vk::AnimationCurve curve = vk::AnimationCurve::Linear(0, 0, 1, 1));
    // Typed values, one per state.
    VisualStateBuilder& Member(const std::string& path, const std::string& component, const std::string& property,
                               std::vector<vk::Value> perState);
    // Value texts as recorded; states without an entry use the default.
    VisualStateBuilder& MemberTexts(const std::string& path, const std::string& component,
                                    const std::string& property, std::vector<std::string> texts,
                                    std::string defaultText = "");
    // A member kept as bits in one integer (64-bit value texts).
    VisualStateBuilder& Bits(const std::string& path, const std::string& component, const std::string& property,
                             std::vector<std::string> texts);
    // The last member blends on a curve of its own (applied to the transition's weight).
    VisualStateBuilder& Override(vk::AnimationCurve curve);
    VisualStateBuilder& Listener(vk::Component* listener);

    // Shows initialState at once (none when negative) and gives the component.
    VisualState* Build(int initialState = 0);
    VisualState* component() const { return vs_; }

    // The object at a path below the widget and its component of a type name; null when missing.
    static vk::Object* FindTarget(vk::GameObject* root, const std::string& path, const std::string& component);

  private:
    VSPropertyBase* last_ = nullptr;
    vk::GameObject* root_;
    VisualState* vs_;
};

// Turns a name in a looks file's "refs" into a reference (a sprite, say).
using RefResolver = std::function<vk::Value(const std::string& name)>;

// Builds the looks described by JSON text onto root; null (and a warning
// naming `source`) when the text is not a looks description.
VisualState* LoadVisualState(vk::GameObject* root, std::string_view json, const RefResolver& refs = {},
                             const std::string& source = "looks", int initialState = 0);
// The same from a built-in resource (assets/...).
VisualState* LoadVisualStateResource(vk::GameObject* root, const std::string& resourcePath,
                                     const RefResolver& refs = {}, int initialState = 0);

}  // namespace vs
