#pragma once
// Layout groups that stack their children, a size fitter that takes the
// preferred size of what it holds, and per-child overrides.
#include "platform/engine/object.hpp"
#include "platform/gui/rect_transform.hpp"

namespace vk {

// Anything that knows how big it would like to be (texts).
struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    virtual float minSize(Axis) const { return 0; }
    virtual float preferredSize(Axis axis) const = 0;
};

// Overrides a child's sizes; a negative value leaves it to the content.
class LayoutElement : public Component {
  public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class HorizontalOrVerticalLayoutGroup : public Component {
  public:
    Padding padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // Whether the group sets its children's size, or only places them.
    bool childControlWidth = false, childControlHeight = false;
    // Whether children share the spare room.
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    bool reverseArrangement = false;

    virtual bool vertical() const = 0;
    // Min or preferred size of the group on an axis: its children plus padding.
    float TotalSize(Axis axis, bool preferred) const;
    // Sizes and places the children on one axis.
    void Arrange(Axis axis);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    bool vertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    bool vertical() const override { return true; }
};

class ContentSizeFitter : public Component {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

namespace LayoutRebuilder {
// Runs fitters and groups under root: widths first, then heights, so a
// wrapped text's height follows the width it was given.
void Rebuild(GameObject* root);
// The min or preferred size an object asks of its parent's layout.
float LayoutSize(const GameObject* go, Axis axis, bool preferred);
float FlexibleSize(const GameObject* go, Axis axis);
}  // namespace LayoutRebuilder

}  // namespace vk
