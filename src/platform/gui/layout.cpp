/*
 * Measures objects and places them in rows or columns, one axis at a time. Rebuild walks the tree
 * once to note objects with a group or a fitter, then for each axis sizes the fitters from the
 * children up and runs Arrange on the groups from the parents down. Sizes come from LayoutSize,
 * which asks a nested group for its TotalSize, which in turn measures its children through
 * LayoutSize. Scratch vectors are kept per thread and reused between calls.
 */
#include "platform/gui/layout.hpp"

#include <algorithm>
#include <vector>

namespace vk {
namespace {

float Get(Vec2 v, Axis a) {
    return a == Axis::Horizontal ? v.x : v.y;
}

template <class T>
T* Enabled(const GameObject* go) {
    for (auto& c : go->components())
        if (c->IsAlive() && c->enabled())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// A child without a RectTransform is left out, so the code that sizes and places children can use
// theirs without a null check.
bool TakesPart(const GameObject* child) {
    if (!child->IsAlive() || !child->activeInHierarchy() || !RectTransform::Of(child)) return false;
    auto* le = Enabled<LayoutElement>(child);
    return !(le && le->ignoreLayout);
}

struct ChildSize {
    float min, pref, flex;
};

ChildSize SizeOf(const GameObject* child, Axis axis, bool control, bool forceExpand) {
    ChildSize s{};
    if (control) {
        s.min = LayoutRebuilder::LayoutSize(child, axis, false);
        // A LayoutElement may ask for a preferred size below its min; the max lifts it, and
        // Arrange relies on min not exceeding pref.
        s.pref = std::max(s.min, LayoutRebuilder::LayoutSize(child, axis, true));
        s.flex = LayoutRebuilder::FlexibleSize(child, axis);
    } else {
        // An uncontrolled child counts with its present size as both min and preferred, so it
        // neither shrinks nor grows.
        s.min = s.pref = Get(RectTransform::Of(child)->size(), axis);
        s.flex = 0;
    }
    if (forceExpand) s.flex = std::max(s.flex, 1.f);
    return s;
}

// Where in the spare room the children sit, 0 = start, 1 = end.
float AlignFactor(TextAnchor a, Axis axis) {
    // Anchors are numbered row by row, three to a row: value 5 gives 1 horizontally and 0.5
    // vertically.
    int i = static_cast<int>(a);
    if (axis == Axis::Horizontal) return (i % 3) * 0.5f;
    return (i / 3) * 0.5f;  // from the top
}

}  // namespace

float HorizontalOrVerticalLayoutGroup::TotalSize(Axis axis, bool preferred) const {
    // True when the asked axis is the one the children are stacked along. There sizes add up;
    // across it the largest counts. In a column, heights 20 and 30 with spacing 5 and padding 4 at
    // both ends total 63.
    bool main = (axis == Axis::Vertical) == vertical();
    bool control = axis == Axis::Horizontal ? childControlWidth : childControlHeight;
    bool expand = axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
    float pad = axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    float total = 0;
    int n = 0;
    for (auto& ch : gameObject()->children()) {
        if (!TakesPart(ch.get())) continue;
        ChildSize s = SizeOf(ch.get(), axis, control, expand);
        float v = preferred ? s.pref : s.min;
        if (main)
            total += v;
        else
            total = std::max(total, v);
        ++n;
    }
    if (main && n > 1) total += spacing * static_cast<float>(n - 1);
    return total + pad;
}

void HorizontalOrVerticalLayoutGroup::Arrange(Axis axis) {
    RectTransform* self = RectTransform::Of(gameObject());
    if (!self) return;
    bool main = (axis == Axis::Vertical) == vertical();
    bool control = axis == Axis::Horizontal ? childControlWidth : childControlHeight;
    bool expand = axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
    float padStart = axis == Axis::Horizontal ? padding.left : padding.top;
    float padEnd = axis == Axis::Horizontal ? padding.right : padding.bottom;
    float inner = Get(self->size(), axis) - padStart - padEnd;
    float align = AlignFactor(childAlignment, axis);

    // Kept between calls (nothing in here arranges again): a layout pass every frame allocates nothing once warm.
    thread_local std::vector<GameObject*> kids;
    thread_local std::vector<ChildSize> sizes;
    kids.clear();
    sizes.clear();
    for (auto& ch : gameObject()->children())
        if (TakesPart(ch.get())) kids.push_back(ch.get());
    // Reversed before the sizes are taken, so both lists share the same index.
    if (reverseArrangement) std::reverse(kids.begin(), kids.end());
    for (GameObject* k : kids) sizes.push_back(SizeOf(k, axis, control, expand));

    // Offsets are measured from the left edge, or down from the top edge.
    auto place = [&](GameObject* k, float offset, float size) {
        RectTransform* rt = RectTransform::Of(k);
        // With both anchors on the parent's top-left corner, sizeDelta is the size itself and
        // positions count from that corner.
        rt->SetAnchors({0, 1}, {0, 1});
        Vec2 sd = rt->sizeDelta();
        if (axis == Axis::Horizontal)
            sd.x = size;
        else
            sd.y = size;
        rt->SetSizeDelta(sd);
        Vec2 p = rt->anchoredPosition();
        Vec2 pv = rt->pivot();
        // The position is that of the pivot: offset 10, size 40 and pivot 0.5 give x 30, or y -30
        // because y points up. The other axis keeps its value, since it has its own pass.
        if (axis == Axis::Horizontal)
            p.x = offset + pv.x * size;
        else
            p.y = -offset - (1 - pv.y) * size;
        rt->SetAnchoredPosition(p);
    };

    if (!main) {
        for (std::size_t i = 0; i < kids.size(); ++i) {
            const ChildSize& s = sizes[i];
            // With inner 100, min 20 and pref 60, a child gets 60, or 100 if flexible; with inner
            // 10 it still gets 20. The inner max keeps the upper bound from falling below min, as
            // std::clamp requires.
            float size =
                control ? std::clamp(inner, s.min, s.flex > 0 ? std::max(inner, s.min) : s.pref) : s.pref;
            place(kids[i], padStart + (inner - size) * align, size);
        }
        return;
    }

    float totalMin = 0, totalPref = 0, totalFlex = 0;
    for (auto& s : sizes) {
        totalMin += s.min;
        totalPref += s.pref;
        totalFlex += s.flex;
    }
    float gaps = kids.size() > 1 ? spacing * static_cast<float>(kids.size() - 1) : 0;
    float room = inner - gaps;
    // Short of room: shrink from preferred towards min; spare room: the flexible ones grow.
    float t = totalPref > totalMin ? std::clamp((room - totalMin) / (totalPref - totalMin), 0.f, 1.f) : 1.f;
    float spare = room - totalPref;
    thread_local std::vector<float> final;
    final.assign(kids.size(), 0.f);
    float used = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const ChildSize& s = sizes[i];
        float v = Lerp(s.min, s.pref, t);
        // Spare room is shared by weight: 60 spare with weights 1 and 2 adds 20 and 40.
        if (control && spare > 0 && totalFlex > 0) v = s.pref + spare * s.flex / totalFlex;
        final[i] = v;
        used += v;
    }
    float offset = padStart;
    // Alignment moves the row as a whole, and only when flexible children have no claim on the
    // spare room. Children that overflow start at the padding instead of before it.
    if (!(control && totalFlex > 0)) offset += std::max(0.f, room - used) * align;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        place(kids[i], offset, final[i]);
        offset += final[i] + spacing;
    }
}

namespace LayoutRebuilder {

float LayoutSize(const GameObject* go, Axis axis, bool preferred) {
    auto* le = Enabled<LayoutElement>(go);
    float minOverride = -1;
    if (le) {
        minOverride = axis == Axis::Horizontal ? le->minWidth : le->minHeight;
        float v =
            preferred ? (axis == Axis::Horizontal ? le->preferredWidth : le->preferredHeight) : minOverride;
        // A negative value on a LayoutElement means unset; zero or more wins outright over the
        // content.
        if (v >= 0) return v;
    }
    float content = 0;
    // An enabled group alone decides the content size; otherwise the largest answer among the
    // object's layout elements counts.
    if (auto* g = Enabled<HorizontalOrVerticalLayoutGroup>(go)) {
        content = g->TotalSize(axis, preferred);
    } else {
        for (auto& c : go->components()) {
            if (!c->IsAlive() || !c->enabled()) continue;
            if (auto* e = dynamic_cast<ILayoutElement*>(c.get()))
                content = std::max(content, preferred ? e->preferredSize(axis) : e->minSize(axis));
        }
    }
    // Preferred is never below min.
    return std::max(content, minOverride);
}

// Flexibility comes from a LayoutElement alone; a nested group does not pass on that of its
// children.
float FlexibleSize(const GameObject* go, Axis axis) {
    if (auto* le = Enabled<LayoutElement>(go)) {
        float v = axis == Axis::Horizontal ? le->flexibleWidth : le->flexibleHeight;
        if (v >= 0) return v;
    }
    return 0;
}

namespace {
// Borrowed pointers, used only during the Rebuild that collected them.
struct Node {
    GameObject* go;
    RectTransform* rt;
    HorizontalOrVerticalLayoutGroup* group;
    ContentSizeFitter* fitter;
};

// One walk: brings every rectangle up to date and notes the few objects that lay out.
void Collect(GameObject* go, std::vector<Node>& out) {
    if (!go->IsAlive() || !go->activeInHierarchy()) return;
    Node n{go, nullptr, nullptr, nullptr};
    for (auto& c : go->components()) {
        Component* p = c.get();
        if (!p->IsAlive()) continue;
        // The rectangle counts even when its component is disabled, whereas a group or fitter must
        // be enabled.
        if (!n.rt) n.rt = dynamic_cast<RectTransform*>(p);
        if (!p->enabled()) continue;
        if (!n.group) n.group = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(p);
        if (!n.fitter) n.fitter = dynamic_cast<ContentSizeFitter*>(p);
    }
    if (n.rt) n.rt->Sync();
    if (n.rt && (n.group || n.fitter)) out.push_back(n);
    for (auto& ch : go->children()) Collect(ch.get(), out);
}

void SyncAll(GameObject* go) {
    if (!go->activeInHierarchy()) return;
    if (auto* rt = RectTransform::Of(go)) rt->Sync();
    for (auto& ch : go->children()) SyncAll(ch.get());
}
}  // namespace

void Rebuild(GameObject* root) {
    if (!root) return;
    // The walk's list is kept between frames; a rebuild from inside one gets its own.
    thread_local std::vector<Node> kept;
    thread_local bool busy = false;
    std::vector<Node> own;
    std::vector<Node>& local = busy ? own : kept;
    // Resets busy on every way out, including the early return, but only for the outermost call; a
    // nested one must leave the outer list marked as in use.
    struct Guard {
        bool outer;
        ~Guard() {
            if (outer) busy = false;
        }
    } guard{!busy};
    busy = true;
    local.clear();
    Collect(root, local);
    // Collect has already synced the rectangles, so a tree without groups or fitters is finished
    // here.
    if (local.empty()) return;
    // Widths are settled before heights are asked for, so a height that depends on width sees the
    // new one.
    for (Axis a : {Axis::Horizontal, Axis::Vertical}) {
        // Fitters from the deepest up (reverse walk order puts children first), then groups from the top
        // down.
        for (auto it = local.rbegin(); it != local.rend(); ++it) {
            if (!it->fitter) continue;
            auto mode = a == Axis::Horizontal ? it->fitter->horizontalFit : it->fitter->verticalFit;
            if (mode == ContentSizeFitter::FitMode::Unconstrained) continue;
            it->rt->SetSizeWithCurrentAnchors(
                a, LayoutSize(it->go, a, mode == ContentSizeFitter::FitMode::PreferredSize));
        }
        // Parents come before children in the list, because a nested group divides the size its
        // parent has just given it.
        for (auto& n : local)
            if (n.group) n.group->Arrange(a);
    }
    // Collect's sync came before the changes above, so the rectangles are synced again, parents
    // first.
    SyncAll(root);
}

}  // namespace LayoutRebuilder
}  // namespace vk
