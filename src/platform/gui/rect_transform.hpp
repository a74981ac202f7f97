#pragma once
// Layout rectangle of an interface object. It lives beside the object's
// Transform and drives its local position: the anchored position is kept
// relative to the anchor reference point in the parent's rectangle, so a
// parent that changes size carries its children with it.
//
// Interface space is y-up, in canvas units (the canvas maps it to pixels).
#include "platform/engine/object.hpp"

namespace vk {

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Component {
  public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);

    // Offset of the pivot from the anchor reference point.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);

    // The rectangle in this object's own space (the pivot at the origin).
    Rect rect() const;
    Vec2 size() const;
    // Sets the size on one axis whatever the anchors are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    Vec3 localPosition() const { return transform().localPosition; }
    void SetLocalPosition(Vec3 p) { transform().localPosition = p; }
    Vec3 localScale() const { return transform().localScale; }
    void SetLocalScale(Vec3 s) { transform().localScale = s; }

    // The parent's layout rectangle, null at a root.
    RectTransform* parentRect() const;
    // Own space to interface world space (y-up pixels of the window).
    Mat2D WorldMatrix() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec2 out[4]) const;
    // The axis-aligned bounds of the rectangle in world space.
    Rect WorldBounds() const;
    // A world point into own space.
    Vec2 WorldToLocal(Vec2 world) const { return WorldMatrix().Inverse().Apply(world); }
    // Whether a world point lies inside; a zero-area rectangle holds nothing.
    bool ContainsWorldPoint(Vec2 world) const;

    // Re-applies the anchored position when the parent rectangle moved the
    // reference point. The layout pass calls it top-down every frame.
    void Sync() const;
    // Syncs this rectangle and every rectangle above it, top first.
    void SyncChain() const;

    static RectTransform* Of(const GameObject* go) {
        return go ? go->GetComponent<RectTransform>() : nullptr;
    }
    // The object's rect transform, added when missing.
    static RectTransform* Ensure(GameObject* go);

  private:
    Vec2 ReferencePoint() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchored_;
    mutable Vec2 ref_;
    mutable Vec2 lastLocal_;
    mutable bool hasRef_ = false;
    mutable const GameObject* lastParent_ = nullptr;
};

}  // namespace vk
