/*
 * Keeps a list of the enabled canvases, sizes each root rectangle to its part of the window, and
 * answers what the canvas groups above an object add up to. Enabling a canvas registers it and
 * fits it; UpdateLayout fits it again before the layout pass, so a changed window size is picked
 * up there. Roots filters and sorts the shared list. The group queries share one upward walk that
 * each of them can end early.
 */
#include "platform/gui/canvas.hpp"

#include <algorithm>

#include "platform/gui/gui.hpp"
#include "platform/gui/layout.hpp"
#include "platform/render/display.hpp"

namespace vk {
namespace {
// Grows by one with each enable, so a canvas that is disabled and enabled again moves behind its
// equals in sorting order.
long g_serial = 0;
float g_pillarBox = 0;
// Holds plain pointers that it doesn't own, so a canvas must be erased before it is freed.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> r;
    return r;
}
}  // namespace

Vec2 Canvas::ScreenSize() {
    return {static_cast<float>(Display::width()), static_cast<float>(Display::height())};
}
void Canvas::SetScreenSize(Vec2 pixels) {
    // Tested before the cast, which cuts fractions: 0.9 would become a display size of 0.
    if (pixels.x >= 1 && pixels.y >= 1)
        Display::SetSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
}

// Only y flips: in a window 1920 high, y 100 becomes 1820. The flip is its own inverse, so
// WorldToScreen uses the same sum.
Vec2 ScreenToWorld(Vec2 screen) {
    return {screen.x, Canvas::ScreenSize().y - screen.y};
}
Vec2 WorldToScreen(Vec2 world) {
    return {world.x, Canvas::ScreenSize().y - world.y};
}

void Canvas::SetPillarBoxAspect(float aspect) { g_pillarBox = aspect > 0 ? aspect : 0; }
float Canvas::PillarBoxAspect() { return g_pillarBox; }

// With an aspect of 0.5625, a 1080 by 1920 window gives 1080 > 1080.5 and stays whole, while one
// 1200 wide is boxed.
bool Canvas::fitted() const {
    if (fitAspect > 0) return true;
    Vec2 screen = ScreenSize();
    // Half a pixel of slack: a window of exactly the aspect is not boxed.
    return g_pillarBox > 0 && screen.x > screen.y * g_pillarBox + 0.5f;
}

// The canvas's own fitAspect wins over the shared pillar box.
Rect Canvas::screenArea() const {
    if (fitAspect > 0) return Display::Fit(fitAspect);
    if (fitted()) return Display::Fit(g_pillarBox);
    Vec2 screen = ScreenSize();
    return {0, 0, screen.x, screen.y};
}

// The smaller ratio wins, so both reference sides fit: an area of 1080 by 2400 against 1080 by
// 1920 gives min(1, 1.25) = 1. A reference side of zero or less gives 1 and avoids the division.
float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    Rect area = screenArea();
    return std::min(area.width / referenceResolution.x, area.height / referenceResolution.y);
}

void Canvas::Awake() {
    RectTransform::Ensure(gameObject());
    GuiLayer::RegisterWithInput();
}

void Canvas::OnEnable() {
    enableSerial_ = ++g_serial;
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    FitToScreen();
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
}
// Erasing again after OnDisable finds nothing and does no harm.
void Canvas::OnDestroy() {
    std::erase(Registry(), this);
}

std::vector<Canvas*> Canvas::Roots() {
    std::vector<Canvas*> out;
    Roots(out);
    return out;
}

void Canvas::Roots(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registry()) {
        if (!c->isActiveAndEnabled()) continue;
        // A canvas inside another one is drawn as part of it.
        GameObject* p = c->gameObject()->parent();
        bool nested = false;
        // Climbs until the first ancestor that has a canvas, so deeper nesting costs no further
        // steps.
        for (; p && !nested; p = p->parent()) nested = p->GetComponent<Canvas>() != nullptr;
        if (!nested) out.push_back(c);
    }
    // Enable serials differ, so a plain sort keeps the order stable without stable_sort's buffer.
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSerial_ < b->enableSerial_;
    });
}

// The root must have its size first, because the layout pass below it works from that rectangle.
void Canvas::UpdateLayout() {
    FitToScreen();
    LayoutRebuilder::Rebuild(gameObject());
}

void Canvas::FitToScreen() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Vec2 g_screen = ScreenSize();
    Rect area = screenArea();
    float s = scaleFactor();
    // An empty area gives a scale of 0, which would divide by zero below.
    if (s <= 0) s = 1;
    // Under a parent rectangle the canvas keeps the placement it was given.
    if (!rt->parentRect()) {
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetPivot({0.5f, 0.5f});
        // Size times scale gives the area back: a 540 by 960 window with the default reference has
        // scale 0.5 and size 1080 by 1920.
        rt->SetSizeDelta({area.width / s, area.height / s});
        // Interface space is y-up.
        rt->SetAnchoredPosition({area.center().x, g_screen.y - area.center().y});
        Vec3 sc = rt->localScale();
        rt->SetLocalScale({s, s, sc.z});
        rt->transform().localEulerAngles = {0, 0, 0};
    }
}

// ---------------------------------------------------------------- CanvasGroup

namespace {
// Calls f for each live, enabled group from go upwards until f returns false. ignoreParentGroups
// is read after f, so the group that sets it still counts itself.
template <class F>
void WalkGroups(const GameObject* go, F&& f) {
    for (const GameObject* g = go; g; g = g->parent()) {
        for (auto& c : g->components()) {
            auto* cg = dynamic_cast<CanvasGroup*>(c.get());
            if (!cg || !cg->IsAlive() || !cg->enabled()) continue;
            if (!f(*cg)) return;
            if (cg->ignoreParentGroups) return;
        }
    }
}
}  // namespace

// Nested groups multiply: 0.5 inside 0.5 gives 0.25. With no group the result is 1.
float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1;
    WalkGroups(go, [&](CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::Interactable(const GameObject* go) {
    bool on = true;
    WalkGroups(go, [&](CanvasGroup& g) {
        if (!g.interactable) on = false;
        // Returning false ends the walk, since one locked group settles the answer.
        return on;
    });
    return on;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* go) {
    bool on = true;
    WalkGroups(go, [&](CanvasGroup& g) {
        if (!g.blocksRaycasts) on = false;
        return on;
    });
    return on;
}

}  // namespace vk
