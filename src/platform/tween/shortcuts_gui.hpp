#pragma once
// Shortcuts for drawn things: fades of sprites (and, with the interface
// toolkit, of canvas groups, images and texts) and anchored positions. The
// target is the component itself: Tweens::Kill(component) stops them.
#include "platform/render/sprite.hpp"
#include "platform/tween/tween.hpp"

namespace vk::Tweens {

Tween Fade(SpriteRenderer& s, float to, float duration);
Tween Color(SpriteRenderer& s, vk::Color to, float duration);

}  // namespace vk::Tweens
