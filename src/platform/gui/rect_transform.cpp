/*
 * Derives an interface rectangle from its parent's rectangle, anchors, pivot and size delta, and
 * writes the resulting position into the transform. Sizes are recomputed on request up the parent
 * chain, while the position is cached state that Sync reconciles both ways: a direct write to
 * localPosition becomes a new anchored offset, and a moved reference point moves localPosition.
 * World queries go through WorldMatrix, which syncs the ancestors first. The cache is mutable, so
 * even const calls such as anchoredPosition can write the transform.
 */
#include "platform/gui/rect_transform.hpp"

#include <algorithm>

namespace vk {

RectTransform* RectTransform::Ensure(GameObject* go) {
    if (!go) return nullptr;
    if (auto* rt = Of(go)) return rt;
    return go->AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? Of(p) : nullptr;
}

// With a parent 200 wide, anchors 0 to 1 and a delta of -20 the width is 180. With equal anchors,
// or without a parent rectangle, the delta alone is the size.
Vec2 RectTransform::size() const {
    Vec2 ps{0, 0};
    if (RectTransform* p = parentRect()) ps = p->size();
    return {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

Rect RectTransform::rect() const {
    Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// Works in the parent's space, whose origin is the parent's pivot. For a centred parent 200 wide
// and anchors 0 to 1, lo is -100 and hi is 100, so a pivot of 0.5 gives 0.
Vec2 RectTransform::ReferencePoint() const {
    RectTransform* p = parentRect();
    if (!p) return {0, 0};
    Rect pr = p->rect();
    Vec2 lo{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
    Vec2 hi{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
    return {lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
}

void RectTransform::Sync() const {
    if (!gameObject()) return;
    Vec3& local = transform().localPosition;
    Vec2 rp = ReferencePoint();
    const GameObject* parent = gameObject()->parent();
    // A new parent: a local position the move wrote is relative to the new anchors.
    bool reparented = hasRef_ && parent != lastParent_;
    if (!hasRef_) {
        // A position written before the first layout counts as relative to where the anchors are now.
        ref_ = rp;
        hasRef_ = true;
    }
    // Someone (a tween, a copy) wrote the local position directly: keep what they asked for.
    if (local.x != lastLocal_.x || local.y != lastLocal_.y)
        anchored_ = Vec2{local.x, local.y} - (reparented ? rp : ref_);
    ref_ = rp;
    lastParent_ = parent;
    local.x = rp.x + anchored_.x;
    local.y = rp.y + anchored_.y;
    // Remembered so that the next Sync does not take this write for an outside one.
    lastLocal_ = {local.x, local.y};
}

void RectTransform::SyncChain() const {
    const RectTransform* chain[64];
    int n = 0;
    for (const RectTransform* r = this; r && n < 64; r = r->parentRect()) chain[n++] = r;
    while (n > 0) chain[--n]->Sync();
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    // Settles any direct write first; otherwise the second Sync would find it and overwrite v.
    Sync();
    anchored_ = v;
    Sync();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Sync();
    anchorMin_ = v;
    Sync();
}
void RectTransform::SetAnchorMax(Vec2 v) {
    Sync();
    anchorMax_ = v;
    Sync();
}
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // Pending writes are settled against the old anchors. The offset then stays the same around
    // the new reference point, so the object itself may move.
    Sync();
    anchorMin_ = min;
    anchorMax_ = max;
    Sync();
}
void RectTransform::SetPivot(Vec2 v) {
    Sync();
    pivot_ = v;
    Sync();
}
void RectTransform::SetSizeDelta(Vec2 v) {
    // Needs no Sync: the own reference point does not depend on the own size. Children pick up the
    // change at their next Sync.
    sizeDelta_ = v;
}

// The inverse of size(): for 180 in a stretched parent of 200 it stores -20. A later change of the
// parent's size still changes the result.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
    Vec2 ps{0, 0};
    if (RectTransform* p = parentRect()) ps = p->size();
    if (axis == Axis::Horizontal)
        sizeDelta_.x = s - ps.x * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = s - ps.y * (anchorMax_.y - anchorMin_.y);
}

Mat2D RectTransform::WorldMatrix() const {
    SyncChain();
    return transform().WorldMatrix();
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
    Mat2D m = WorldMatrix();
    Rect r = rect();
    out[0] = m.Apply({r.x, r.y});
    out[1] = m.Apply({r.x, r.yMax()});
    out[2] = m.Apply({r.xMax(), r.yMax()});
    out[3] = m.Apply({r.xMax(), r.y});
}

Rect RectTransform::WorldBounds() const {
    Vec2 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
    Mat2D m = WorldMatrix();
    // A flattened object covers no area; its inverse would be meaningless.
    if (m.Det() == 0) return false;
    Rect r = rect();
    if (r.width <= 0 || r.height <= 0) return false;
    // Testing in own space follows the true outline of a rotated rectangle, which WorldBounds
    // would overstate.
    return r.Contains(m.Inverse().Apply(world));
}

}  // namespace vk
