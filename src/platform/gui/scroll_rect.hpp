#pragma once
// A scroll area: the content is dragged inside the viewport, keeps moving
// with inertia after release, and is pulled back (elastic) or held (clamped)
// at the edges. All motion runs on the engine's unscaled frame time, so it
// steps exactly on the manual clock.
//
// Normalized position: x 0 = left edge shown, 1 = right edge; y 0 = bottom
// edge shown, 1 = top edge.
#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/input/pointer.hpp"

namespace vk {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    // The visible window; the scroll area's own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the content takes (roughly) to spring back inside.
    float elasticity = 0.1f;
    bool inertia = true;
    // Share of the speed left after one second.
    float decelerationRate = 0.135f;
    // Interface units per mouse-wheel notch.
    float scrollSensitivity = 60;

    Event<Vec2> onValueChanged;

    // Interface units per second.
    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {0, 0}; }
    bool dragging() const { return dragging_; }

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    // How far the content lies beyond the viewport's edges, in viewport units (0 inside).
    Vec2 Overshoot() const;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    // Wheel notches (y > 0: away from the user, towards the top).
    void OnScroll(Vec2 wheel);
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    RectTransform* viewRect() const;

  private:
    struct Bounds {
        Vec2 min, max;
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vec2 CalculateOffset(Vec2 delta) const;
    // Moves the content so that its anchored position becomes p (in the content's parent space).
    void SetContentAnchored(Vec2 p);
    Vec2 PointerLocal(const PointerEventData& e) const;
    void NotifyIfMoved();

    Vec2 velocity_;
    bool dragging_ = false;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    Vec2 prevPosition_;
    bool hasPrev_ = false;
    Vec2 lastNotified_;
    bool notifiedOnce_ = false;
};

}  // namespace vk
