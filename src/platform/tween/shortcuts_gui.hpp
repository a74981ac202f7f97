#pragma once
// Shortcuts for drawn things: fades of sprites, canvas groups, images and
// texts, and anchored positions. The target is the component itself:
// Tweens::Kill(component) stops them, and they stop when it is destroyed.
#include "platform/gui/canvas.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/render/sprite.hpp"
#include "platform/tween/tween.hpp"

namespace vk::Tweens {

Tween Fade(SpriteRenderer& s, float to, float duration);
Tween Fade(CanvasGroup& g, float to, float duration);
// Images and texts: the colour's alpha, red, green and blue kept.
Tween Fade(Graphic& g, float to, float duration);
Tween AnchorPos(RectTransform& r, Vec2 to, float duration);
Tween AnchorPosX(RectTransform& r, float to, float duration);
Tween AnchorPosY(RectTransform& r, float to, float duration);

}  // namespace vk::Tweens
