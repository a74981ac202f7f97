/*
 * Builds tweens for drawn components by handing To a getter, a setter and the component as target.
 * The start value is therefore read when the tween begins, not when it is made. The lambdas hold a
 * plain pointer, which is good for as long as the target lives, and the target's end stops the
 * tween.
 */
#include "platform/tween/shortcuts_gui.hpp"

namespace vk::Tweens {

Tween Fade(SpriteRenderer& s, float to, float duration) {
    SpriteRenderer* p = &s;
    return To(
        p, [p] { return p->alpha(); }, [p](float a) { p->SetAlpha(a); }, to, duration);
}

Tween Fade(CanvasGroup& g, float to, float duration) {
    CanvasGroup* p = &g;
    return To(
        p, [p] { return p->alpha; }, [p](float a) { p->alpha = a; }, to, duration);
}

Tween Fade(Graphic& g, float to, float duration) {
    Graphic* p = &g;
    return To(
        p, [p] { return p->color.a; }, [p](float a) { p->color.a = a; }, to, duration);
}

Tween AnchorPos(RectTransform& r, Vec2 to, float duration) {
    RectTransform* p = &r;
    return To(
        p, [p] { return p->anchoredPosition(); }, [p](Vec2 v) { p->SetAnchoredPosition(v); }, to, duration);
}

Tween AnchorPosX(RectTransform& r, float to, float duration) {
    RectTransform* p = &r;
    return To(
        p, [p] { return p->anchoredPosition().x; },
        [p](float x) {
            // y is read afresh at each step, so an AnchorPosY tween can run alongside.
            p->SetAnchoredPosition({x, p->anchoredPosition().y});
        },
        to, duration);
}

Tween AnchorPosY(RectTransform& r, float to, float duration) {
    RectTransform* p = &r;
    return To(
        p, [p] { return p->anchoredPosition().y; },
        [p](float y) {
            // Likewise x comes from the present position, not from the start.
            p->SetAnchoredPosition({p->anchoredPosition().x, y});
        },
        to, duration);
}

}  // namespace vk::Tweens
