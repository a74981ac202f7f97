/*
 * Moves a content rectangle inside a viewport by dragging, by wheel and by timed motion in
 * LateUpdate. Each of these proposes an anchored position, asks CalculateOffset for the correction
 * that makes the content cover the view again, and writes through SetContentAnchored. While a drag
 * runs, LateUpdate measures velocity from the positions of successive frames, and that velocity
 * carries the content on after release. LateUpdate also raises onValueChanged, so several moves
 * within one frame give a single event.
 */
#include "platform/gui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/engine.hpp"
#include "platform/engine/time.hpp"
#include "platform/gui/canvas.hpp"

namespace vk {
namespace {

float& At(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// How far an over-pulled content follows the finger: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float s = overStretching < 0 ? -1.f : 1.f;
    // Approaches viewSize without growing past it, and keeps the sign of the pull. A pull of 100
    // in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
    return (1 - 1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1)) * viewSize * s;
}

// A critically damped spring step. The velocity is both input and output, so the caller must keep
// it between frames for the motion to stay smooth.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates e^-x without a call to exp: a smoothTime of 0.1 and a dt of 0.02 give x = 0.4
    // and a factor of about 0.67.
    float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // A step that would pass the target lands on it with velocity 0, so the spring does not swing
    // to the other side.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = dt > 0 ? (output - originalTo) / dt : 0;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return RectTransform::Of(gameObject());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* v = viewRect();
    if (!v) return {};
    Rect r = v->rect();
    return {{r.x, r.y}, {r.xMax(), r.yMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    // Content space to world, then world to view space, so both bounds can be compared directly.
    // The minimum and maximum over all four corners below also cover a rotated content.
    Mat2D toView = v->WorldMatrix().Inverse() * c->WorldMatrix();
    Rect r = c->rect();
    Vec2 pts[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    Bounds b{toView.Apply(pts[0]), toView.Apply(pts[0])};
    for (Vec2 p : pts) {
        Vec2 q = toView.Apply(p);
        b.min = {std::min(b.min.x, q.x), std::min(b.min.y, q.y)};
        b.max = {std::max(b.max.x, q.x), std::max(b.max.y, q.y)};
    }
    // A content smaller than the view counts as view-sized, grown around its pivot.
    Bounds vb = ViewBounds();
    Vec2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        float excess = (At(vb.max, a) - At(vb.min, a)) - (At(b.max, a) - At(b.min, a));
        if (excess > 0) {
            // A content 100 tall in a view of 300 has an excess of 200. With a pivot of 1 all of
            // it goes below, so the content rests at the top.
            At(b.min, a) -= excess * At(pivot, a);
            At(b.max, a) += excess * (1 - At(pivot, a));
        }
    }
    return b;
}

// Returns what must be added after a move by delta. With a view from 0 to 300 and a content from 0
// to 500, a delta of 20 leaves a gap at the left and returns -20. A disabled axis and unrestricted
// movement give 0.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds v = ViewBounds(), c = ContentBounds();
    Vec2 min = c.min + delta, max = c.max + delta;
    if (horizontal) {
        if (min.x > v.min.x)
            offset.x = v.min.x - min.x;
        else if (max.x < v.max.x)
            offset.x = v.max.x - max.x;
    }
    if (vertical) {
        // The top edge wins when both are out: lists read from the top.
        if (max.y < v.max.y)
            offset.y = v.max.y - max.y;
        else if (min.y > v.min.y)
            offset.y = v.min.y - min.y;
    }
    return offset;
}

Vec2 ScrollRect::Overshoot() const {
    return CalculateOffset({0, 0});
}

void ScrollRect::SetContentAnchored(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vec2 cur = c->anchoredPosition();
    // A disabled axis keeps its current coordinate, so callers may pass both without checking.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p.x != cur.x || p.y != cur.y) c->SetAnchoredPosition(p);
}

// Measured against the view and not the content, because the content moves under the pointer and
// would disturb its own measurement.
Vec2 ScrollRect::PointerLocal(const PointerEventData& e) const {
    RectTransform* v = viewRect();
    return v ? v->WorldToLocal(ScreenToWorld(e.position)) : Vec2{};
}

Vec2 ScrollRect::normalizedPosition() const {
    Bounds v = ViewBounds(), c = ContentBounds();
    Vec2 out;
    for (int a = 0; a < 2; ++a) {
        float cs = At(c.max, a) - At(c.min, a), vs = At(v.max, a) - At(v.min, a);
        if (cs <= vs)
            At(out, a) = At(v.min, a) > At(c.min, a) ? 1.f : 0.f;
        else
            At(out, a) = (At(v.min, a) - At(c.min, a)) / (cs - vs);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    SetHorizontalNormalizedPosition(p.x);
    SetVerticalNormalizedPosition(p.y);
}

// Inverts normalizedPosition: 0.25 with 200 hidden puts the content's left edge 50 before the
// view's. The value is not clamped, and the write bypasses SetContentAnchored, so it works even
// when horizontal is off.
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds v = ViewBounds(), b = ContentBounds();
    float hidden = (b.max.x - b.min.x) - (v.max.x - v.min.x);
    float minPos = v.min.x - value * hidden;
    Vec2 pos = c->anchoredPosition();
    float next = pos.x + minPos - b.min.x;
    if (std::fabs(next - pos.x) > 0.01f) {
        pos.x = next;
        c->SetAnchoredPosition(pos);
    }
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds v = ViewBounds(), b = ContentBounds();
    float hidden = (b.max.y - b.min.y) - (v.max.y - v.min.y);
    // At 1 the bottom edge lies the full hidden length below the view's, which brings the top
    // edges together.
    float minPos = v.min.y - value * hidden;
    Vec2 pos = c->anchoredPosition();
    float next = pos.y + minPos - b.min.y;
    if (std::fabs(next - pos.y) > 0.01f) {
        pos.y = next;
        c->SetAnchoredPosition(pos);
    }
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    // OnDrag works from these two starting values instead of adding up steps, so edge corrections
    // do not accumulate during a drag.
    pointerStart_ = PointerLocal(e);
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    Vec2 delta = PointerLocal(e) - pointerStart_;
    Vec2 pos = contentStart_ + delta;
    Vec2 offset = CalculateOffset(pos - content->anchoredPosition());
    // The content now sits exactly on the edge. Elastic movement then gives back a damped part:
    // 100 too far in a view of 200 ends about 43 beyond it.
    pos = pos + offset;
    if (movementType == MovementType::Elastic) {
        Bounds v = ViewBounds();
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, v.max.x - v.min.x);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, v.max.y - v.min.y);
    }
    SetContentAnchored(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is left alone so that LateUpdate can continue the motion.
    dragging_ = false;
}

void ScrollRect::OnScroll(Vec2 wheel) {
    RectTransform* c = content.get();
    if (!c || !isActiveAndEnabled()) return;
    // Space is y-up, so a wheel turned away from the user lowers the content and shows what is
    // above.
    Vec2 d{wheel.x, -wheel.y};
    // A vertical list also takes a sideways wheel.
    if (vertical && !horizontal) {
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
        d.x = 0;
    }
    // A sideways list: wheel towards the user moves on to later cells.
    if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = -d.y;
        d.y = 0;
    }
    Vec2 pos = c->anchoredPosition() + d * scrollSensitivity;
    // A wheel has no finger to let go of: it stops at the ends instead of springing back.
    if (movementType != MovementType::Unrestricted) pos = pos + CalculateOffset(pos - c->anchoredPosition());
    SetContentAnchored(pos);
}

void ScrollRect::OnEnable() {
    // Keeps the first frame after a pause from measuring velocity against an old position.
    hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    // Further drag events are ignored until a new OnBeginDrag records fresh starting values.
    dragging_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    // Without an engine no time passes: the motion and the velocity measurement below are both
    // skipped.
    float dt = Engine::Current() ? Time::unscaledDeltaTime() : 0;
    Vec2 offset = CalculateOffset({0, 0});
    if (!dragging_ && dt > 0 && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        Vec2 pos = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            bool on = a == 0 ? horizontal : vertical;
            if (!on) {
                At(velocity_, a) = 0;
                continue;
            }
            if (movementType == MovementType::Elastic && At(offset, a) != 0) {
                float speed = At(velocity_, a);
                // The target is the position at which the edges meet. This branch comes before the
                // inertia test, so the spring works with inertia off too.
                At(pos, a) = SmoothDamp(At(pos, a), At(pos, a) + At(offset, a), speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                At(velocity_, a) = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of the frame rate: at 0.135 a
                // speed of 1000 falls to 135 after one second, however many frames that took.
                At(velocity_, a) *= std::pow(decelerationRate, dt);
                if (std::fabs(At(velocity_, a)) < 1) At(velocity_, a) = 0;
                At(pos, a) += At(velocity_, a) * dt;
            } else {
                At(velocity_, a) = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            Vec2 o = CalculateOffset(pos - c->anchoredPosition());
            pos = pos + o;
        }
        SetContentAnchored(pos);
    }
    Vec2 now = c->anchoredPosition();
    if (dragging_ && inertia && dt > 0 && hasPrev_) {
        Vec2 fresh = (now - prevPosition_) / dt;
        // Blends in a tenth of a second or less of history: at a dt of 0.02 the new speed counts
        // for 0.2, so one jerky frame does not decide the throw.
        float t = std::min(1.f, dt * 10);
        velocity_ = {Lerp(velocity_.x, fresh.x, t), Lerp(velocity_.y, fresh.y, t)};
    }
    // Recorded on idle frames as well, so a new drag is compared with the frame just before it.
    prevPosition_ = now;
    hasPrev_ = true;
    NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
    Vec2 now = content ? content->anchoredPosition() : Vec2{};
    if (notifiedOnce_ && now == lastNotified_) return;
    bool first = !notifiedOnce_;
    // Holds the position from before the listeners run, so a listener that moves the content
    // causes another event next frame.
    lastNotified_ = now;
    notifiedOnce_ = true;
    // The first frame only records where the content starts.
    if (!first) onValueChanged.Raise(normalizedPosition());
}

}  // namespace vk
