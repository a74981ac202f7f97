#pragma once
// The press effect of a control: it shrinks while the pointer is down on it
// and grows back when the pointer is lifted or leaves it.
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/input/pointer.hpp"
#include "platform/tween/tween.hpp"

class InteractionEffect : public vk::Component,
                          public vk::IPointerDownHandler,
                          public vk::IPointerUpHandler,
                          public vk::IPointerExitHandler {
  public:
    enum class Type { None = 0, Scale = 1 };

    Type effectType = Type::Scale;
    vk::Vec3 targetScale{0.9f, 0.9f, 0.9f};
    float duration = 0.15f;  // seconds of each scale tween
    vk::Vec3 restScale{1, 1, 1};
    vk::Tween scaleTween;  // the press tween only
    bool isPressed = false;

    void PressIn();
    void PressOut();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnPointerDown(vk::PointerEventData&) override { PressIn(); }
    void OnPointerUp(vk::PointerEventData&) override { PressOut(); }
    void OnPointerExit(vk::PointerEventData&) override { PressOut(); }

  private:
    vk::Tween releaseTween_;  // kept only so it dies with the component
};
