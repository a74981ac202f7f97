#include "platform/tween/shortcuts_gui.hpp"

namespace vk::Tweens {

Tween Fade(SpriteRenderer& s, float to, float duration) {
    SpriteRenderer* p = &s;
    return To(
        p, [p] { return p->alpha(); }, [p](float a) { p->SetAlpha(a); }, to, duration);
}

Tween Color(SpriteRenderer& s, vk::Color to, float duration) {
    SpriteRenderer* p = &s;
    return To(
        p, [p] { return p->color; }, [p](vk::Color c) { p->color = c; }, to, duration);
}

}  // namespace vk::Tweens
