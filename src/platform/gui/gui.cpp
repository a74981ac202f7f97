/*
 * Draws the canvases, finds the object under a point and feeds SDL events to text fields and
 * scroll areas. Drawing and hit testing both refresh the layout first, then walk the same object
 * trees in opposite orders, so what is painted last is hit first. World space has y up and window
 * pixels have y down, so clips and points are converted where the two meet. Events come in through
 * an SDL watch and use the same hit test to find their target.
 */
#include "platform/gui/gui.hpp"

#include <SDL.h>

#include <algorithm>

#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "platform/input/input.hpp"

namespace vk {
namespace {

// Returns the first live, enabled component of the type on this object alone; parents and children
// are not searched.
template <class T>
T* EnabledOn(const GameObject* go) {
    for (auto& c : go->components())
        if (c->IsAlive() && c->enabled())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet give a zero size, not a negative one: spans 0 to 10 and 20 to 30
    // give x 20, width 0.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool Overlaps(Rect a, Rect b) {
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// State and clip are passed by value, so a group's alpha or a mask's clip reaches this object and
// its descendants but not its siblings.
void DrawTree(GameObject* go, DrawState state, bool hasClip, Rect worldClip) {
    if (!go->IsAlive() || !go->activeInHierarchy()) return;
    if (auto* g = EnabledOn<CanvasGroup>(go))
        state.alpha = (g->ignoreParentGroups ? 1 : state.alpha) * g->alpha;
    // The early returns all come before PushClip, which keeps pushes and pops balanced.
    if (state.alpha <= 0) return;
    bool pushed = false;
    if (auto* m = EnabledOn<RectMask>(go)) {
        Rect c = m->WorldClip();
        worldClip = hasClip ? Intersect(worldClip, c) : c;
        hasClip = true;
        // The top-left corner in window pixels comes from the world rectangle's left and upper
        // edges, since y changes direction.
        Vec2 tl = WorldToScreen({worldClip.x, worldClip.yMax()});
        state.renderer->PushClip({tl.x, tl.y, worldClip.width, worldClip.height});
        pushed = true;
    }
    // The object's own graphics are drawn before its children, so children appear on top. A
    // graphic skipped here does not reach DrawNow and keeps its dirty mark.
    for (auto& c : go->components()) {
        auto* gr = dynamic_cast<Graphic*>(c.get());
        if (!gr || !gr->isActiveAndEnabled()) continue;
        // Whatever lies wholly outside the clip costs nothing.
        if (hasClip) {
            RectTransform* rt = gr->rectTransform();
            if (rt && !Overlaps(rt->WorldBounds(), worldClip)) continue;
        }
        gr->DrawNow(state);
    }
    for (std::size_t i = 0; i < go->children().size(); ++i)
        DrawTree(go->children()[i].get(), state, hasClip, worldClip);
    if (pushed) state.renderer->PopClip();
}

// Mirrors DrawTree backwards: children from last to first, then the object's own graphics. A mask
// that excludes the point rules out the whole subtree.
GameObject* HitTree(GameObject* go, Vec2 world) {
    if (!go->IsAlive() || !go->activeInHierarchy()) return nullptr;
    if (auto* m = EnabledOn<RectMask>(go))
        if (!m->WorldClip().Contains(world)) return nullptr;
    // Later siblings draw on top, so they are asked first.
    for (std::size_t i = go->children().size(); i-- > 0;)
        if (GameObject* hit = HitTree(go->children()[i].get(), world)) return hit;
    for (auto& c : go->components()) {
        auto* gr = dynamic_cast<Graphic*>(c.get());
        if (!gr || !gr->raycastTarget || !gr->isActiveAndEnabled()) continue;
        if (!gr->Raycast(world)) continue;
        // A group that lets input through does not end the search; siblings and parents are still
        // asked.
        if (!CanvasGroup::BlocksRaycasts(go)) continue;
        return go;
    }
    return nullptr;
}

}  // namespace

GuiLayer::GuiLayer(Renderer& renderer) : renderer_(renderer) {
    // The pass stays registered until the destructor removes it by this id, so the renderer must
    // outlive the layer.
    pass_ = renderer_.AddPass(kInterfacePass, [](Renderer& r) { Draw(r); });
}

GuiLayer::~GuiLayer() {
    renderer_.RemovePass(pass_);
}

void GuiLayer::UpdateLayout() {
    // Kept between frames; nothing a canvas lays out walks the roots again.
    thread_local std::vector<Canvas*> roots;
    Canvas::Roots(roots);
    for (Canvas* c : roots) c->UpdateLayout();
}

void GuiLayer::Draw(Renderer& renderer) {
    UpdateLayout();
    DrawState st;
    st.renderer = &renderer;
    float h = Canvas::ScreenSize().y;
    // Maps y to h - y: in a window 600 high, world y 100 lands on pixel row 500.
    st.worldToScreen = {1, 0, 0, -1, 0, h};
    thread_local std::vector<Canvas*> roots;
    Canvas::Roots(roots);
    for (Canvas* c : roots) {
        if (!c->fitted()) {
            DrawTree(c->gameObject(), st, false, {});
            continue;
        }
        // A fitted canvas draws nothing over the bars beside it.
        Rect area = c->screenArea();
        renderer.PushClip(area);
        // The same area is passed on as a y-up rectangle, so masks inside intersect with it and
        // graphics outside it are skipped. With h 600, an area from row 0 to 500 starts at world y
        // 100.
        DrawTree(c->gameObject(), st, true, {area.x, h - area.yMax(), area.width, area.height});
        renderer.PopClip();
    }
}

GameObject* GuiLayer::HitTest(Vec2 screenPoint) {
    UpdateLayout();
    Vec2 world = ScreenToWorld(screenPoint);
    auto roots = Canvas::Roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        // A point on the bars skips this canvas, but those below it can still be hit.
        if ((*it)->fitted() && !(*it)->screenArea().Contains(screenPoint)) continue;
        if (GameObject* hit = HitTree((*it)->gameObject(), world)) return hit;
    }
    return nullptr;
}

}  // namespace vk

namespace vk {

std::optional<Vec2> GuiLayer::ScreenPointOf(GameObject* go) {
    RectTransform* rt = RectTransform::Of(go);
    if (!rt || !go->GetComponentInParent<Canvas>()) return std::nullopt;
    // The layout must be current before the matrix and rectangle are read, or the point would be
    // that of an earlier arrangement.
    UpdateLayout();
    return WorldToScreen(rt->WorldMatrix().Apply(rt->rect().center()));
}

namespace {

// Window coordinates to the renderer's pixels, as the input layer maps them.
Vec2 WindowPoint(Uint32 windowId, float x, float y) {
    // Window size and renderer pixels can differ: x 100 in an 800-wide window becomes 200 on a
    // 1600-wide screen. If the window is not found or has no size, the coordinates pass unchanged.
    SDL_Window* w = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(windowId) : nullptr;
    int ww = 0, wh = 0;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    Vec2 screen = Canvas::ScreenSize();
    return {ww > 0 ? x * screen.x / static_cast<float>(ww) : x,
            wh > 0 ? y * screen.y / static_cast<float>(wh) : y};
}

// A press anywhere but on the focused field (or inside it) ends its editing.
void PressAt(Vec2 screen) {
    InputField* f = InputField::focused();
    if (!f) return;
    // Climbs from the hit object, so a press on a child of the field counts as inside. A press
    // that hits nothing skips the loop and ends the editing.
    for (GameObject* g = GuiLayer::HitTest(screen); g; g = g->parent())
        if (g == f->gameObject()) return;
    f->DeactivateInputField();
}

// SDL runs a watch when an event is queued, before the program polls it, and ignores the value
// returned.
int EventWatch(void*, SDL_Event* e) {
    GuiLayer::HandleEvent(*e);
    return 1;
}

}  // namespace

void GuiLayer::HandleEvent(const SDL_Event& e) {
    InputField* f = InputField::focused();
    switch (e.type) {
        case SDL_TEXTINPUT:
            if (f) f->ProcessText(e.text.text);
            return;
        case SDL_KEYDOWN:
            if (!f) return;
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE:
                    f->ProcessKey(InputField::Key::Backspace);
                    break;
                case SDLK_DELETE:
                    f->ProcessKey(InputField::Key::Delete);
                    break;
                case SDLK_LEFT:
                    f->ProcessKey(InputField::Key::Left);
                    break;
                case SDLK_RIGHT:
                    f->ProcessKey(InputField::Key::Right);
                    break;
                case SDLK_HOME:
                    f->ProcessKey(InputField::Key::Home);
                    break;
                case SDLK_END:
                    f->ProcessKey(InputField::Key::End);
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    f->ProcessKey(InputField::Key::Enter);
                    break;
                default:
                    break;
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse press. Those are dropped because
            // SDL_FINGERDOWN handles the touch itself.
            if (e.button.which != SDL_TOUCH_MOUSEID)
                PressAt(WindowPoint(e.button.windowID, static_cast<float>(e.button.x),
                                    static_cast<float>(e.button.y)));
            return;
        case SDL_FINGERDOWN: {
            Vec2 screen = Canvas::ScreenSize();
            // Finger positions arrive as fractions of the window, so 0.5 on an 800-wide screen is
            // pixel 400.
            PressAt({e.tfinger.x * screen.x, e.tfinger.y * screen.y});
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            Vec2 at = WindowPoint(e.wheel.windowID, static_cast<float>(e.wheel.mouseX),
                                  static_cast<float>(e.wheel.mouseY));
            Vec2 d{e.wheel.preciseX, e.wheel.preciseY};
            // SDL reports flipped wheels with opposite signs; negating brings them back to the
            // normal direction.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = d * -1.f;
            // The innermost scroll area under the mouse takes the wheel.
            for (GameObject* g = HitTest(at); g; g = g->parent()) {
                auto* sr = g->GetComponent<ScrollRect>();
                // A disabled scroll area is passed over and the next one further up gets the
                // wheel.
                if (sr && sr->isActiveAndEnabled()) {
                    sr->OnScroll(d);
                    return;
                }
            }
            return;
        }
        default:
            return;
    }
}

void GuiLayer::RegisterWithInput() {
    static bool done = false;
    if (done) return;
    // A second registration would add the watch twice and deliver each typed character twice.
    done = true;
    Input::AddHitTester(
        kInterfaceHitPriority, [](Vec2 p) { return HitTest(p); },
        [](GameObject* go) { return ScreenPointOf(go); });
    SDL_AddEventWatch(EventWatch, nullptr);
}

}  // namespace vk
