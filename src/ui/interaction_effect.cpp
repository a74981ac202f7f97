/*
 * Shrinks a control on press and tweens it back on release to the scale recorded in Awake. A press
 * sets isPressed and the first release clears it, so a pointer up followed by an exit plays one
 * release.
 */
#include "ui/interaction_effect.hpp"

void InteractionEffect::Awake() {
    restScale = transform().localScale;
}

void InteractionEffect::OnEnable() {
    // A control disabled in mid-press comes back at its rest scale.
    transform().localScale = restScale;
    isPressed = false;
    scaleTween.Kill();
    scaleTween = {};
}

void InteractionEffect::OnDestroy() {
    scaleTween.Kill();
    releaseTween_.Kill();
}

void InteractionEffect::PressIn() {
    if (effectType == Type::None) return;
    isPressed = true;
    if (effectType == Type::Scale) scaleTween = vk::Tweens::Scale(transform(), targetScale, duration);
}

void InteractionEffect::PressOut() {
    if (!isPressed || effectType == Type::None) return;
    scaleTween.Kill();
    scaleTween = {};
    if (effectType == Type::Scale) releaseTween_ = vk::Tweens::Scale(transform(), restScale, duration);
    isPressed = false;
}
