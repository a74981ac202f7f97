/*
 * Turns SDL events and injected input into touch records, pointer handler calls and back-key
 * events. Once a frame, the system added by Install ages the touches, handles pending SDL events
 * at once, then drains the queue of injected events; both sources go through Handle. A pointer
 * event updates its touch, asks the hit testers in priority order for the object under the point,
 * and calls handlers there or on the nearest ancestor that has one. Press, click, drag and hover
 * targets are kept per pointer between events, with id 0 for the mouse and ids from 1 for fingers.
 */
#include "platform/input/input.hpp"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "platform/render/sprite.hpp"

namespace vk {

namespace {

enum class Kind { Down, Move, Up, Back };
// An injected event waiting for the input phase, or an SDL event passed straight to Handle. For
// Back the pointer id and position are ignored.
struct Queued {
    Kind kind;
    int pointerId;
    Vec2 pos;
};

struct TouchState {
    Touch touch;
    bool endPending = false;  // lifted in the frame it began
};

// What one pointer remembers between events. The targets are Refs and are looked up again at each
// use, since handlers may destroy objects between press and release.
struct PointerState {
    PointerEventData data;
    std::vector<Ref<GameObject>> hovered;  // the entered object, then its ancestors
    Ref<GameObject> press, click, drag;
    bool down = false;
    // Set by a press; cleared when a drag begins or when a new press has to end an old one, so
    // neither produces a click.
    bool eligibleForClick = false;
};

// One entry of the hit-test list. Either function may be empty: Raycast skips entries without a
// test, ScreenPointOf those without a locator.
struct Tester {
    int id;
    int priority;
    HitTester test;
    ObjectLocator locate;
};

// Everything Install resets. Testers, back-key captures and background receivers live outside it,
// so they survive a new Install.
struct State {
    std::vector<Queued> queue;
    std::vector<TouchState> touches;
    std::map<int, PointerState> pointers;
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> pointer id
    bool backDown = false;
    float dragThreshold = 10;
};

State& S() {
    static State s;
    return s;
}
std::vector<Tester>& Testers() {
    static std::vector<Tester> t;
    return t;
}
int g_nextTester = 1;
Event<>& BackEvent() {
    static Event<> e;
    return e;
}
struct BackCapture {
    int token;
    std::function<void()> handler;
};
std::vector<BackCapture>& BackCaptures() {
    static std::vector<BackCapture> c;
    return c;
}
int g_nextBackCapture = 1;
// Enabled receivers, the most recently enabled last. The pointers do not own anything, so a
// receiver has to take itself out before it dies.
std::vector<BackgroundReceiver*>& Receivers() {
    static std::vector<BackgroundReceiver*> r;
    return r;
}

// ---------------------------------------------------------------- handler calls

template <class H>
bool HasHandler(GameObject* g) {
    if (!g || !g->IsAlive() || !g->activeInHierarchy()) return false;
    for (auto& c : g->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The first object from g upward with an enabled handler of H.
template <class H>
GameObject* HandlerObject(GameObject* g) {
    for (; g; g = g->parent())
        if (HasHandler<H>(g)) return g;
    return nullptr;
}

// Calls f on every enabled H of g; a handler may destroy or change the object.
template <class H, class F>
bool Execute(GameObject* g, F f) {
    if (!g || !g->IsAlive() || !g->activeInHierarchy()) return false;
    // The component list is copied first because a handler may add or remove components while the
    // loop runs.
    std::vector<Ref<Component>> snapshot;
    for (auto& c : g->components())
        if (dynamic_cast<H*>(c.get())) snapshot.emplace_back(c.get());
    bool any = false;
    for (auto& r : snapshot) {
        Component* c = r.get();
        // Checked at call time, not when copying: a component that an earlier handler of this same
        // round disabled or destroyed is skipped.
        if (!c || !c->isActiveAndEnabled()) continue;
        f(*dynamic_cast<H*>(c));
        any = true;
    }
    return any;
}

// Runs only the nearest object that has an enabled handler, not every ancestor, and returns it so
// that the caller can remember it as the target. Null means nobody up the chain listens.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* g, F f) {
    GameObject* target = HandlerObject<H>(g);
    if (target) Execute<H>(target, f);
    return target;
}

// Run before each round of handlers: clears the used mark left by the previous round and reads the
// press target afresh, as it may have gone since.
void Prepare(PointerState& p) {
    p.data.used = false;
    p.data.pointerPress = p.press.get();
}

// Exits the objects no longer under the pointer, enters the new ones.
void UpdateHover(PointerState& p, GameObject* target) {
    GameObject* old = p.hovered.empty() ? nullptr : p.hovered.front().get();
    // A null target never returns early. The front object may have been destroyed, which also
    // reads as null, while its surviving ancestors still need their exit call.
    if (old == target && target) return;
    std::vector<GameObject*> newChain;
    for (GameObject* g = target; g; g = g->parent()) newChain.push_back(g);
    auto inNew = [&](GameObject* g) {
        return std::find(newChain.begin(), newChain.end(), g) != newChain.end();
    };
    // Both chains run from the object up to its root, so the first old entry also in the new chain
    // is the nearest shared ancestor. Going from A under P to B under P gives P: A is exited, B is
    // entered, and P and everything above it hear nothing.
    std::vector<Ref<GameObject>> oldChain = p.hovered;
    GameObject* common = nullptr;
    for (auto& r : oldChain)
        if (GameObject* g = r.get(); g && inNew(g)) {
            common = g;
            break;
        }
    // The new chain is stored before any handler runs, so the record already matches the new
    // target whatever the handlers do.
    p.hovered.clear();
    for (GameObject* g : newChain) p.hovered.emplace_back(g);
    for (auto& r : oldChain) {
        GameObject* g = r.get();
        if (g == common && g) break;
        if (!g) continue;
        Prepare(p);
        Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
    }
    for (GameObject* g : newChain) {
        if (g == common) break;
        Prepare(p);
        Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
    }
}

// ---------------------------------------------------------------- touches

// The live touch of a pointer. One that ended this frame stays listed as Ended,
// so a press again in the same frame starts a touch of its own beside it.
TouchState* FindTouch(int id) {
    for (auto& t : S().touches)
        if (t.touch.fingerId == id && t.touch.phase != TouchPhase::Ended) return &t;
    return nullptr;
}

void TouchDown(int id, Vec2 pos) {
    // A touch that began and was lifted within this frame still reads Began, so it is found here.
    // A second press then restarts that record and drops its pending end instead of adding
    // another.
    if (TouchState* t = FindTouch(id)) {
        t->touch = {id, pos, {}, TouchPhase::Began};
        t->endPending = false;
        return;
    }
    S().touches.push_back({{id, pos, {}, TouchPhase::Began}, false});
}

void TouchMove(int id, Vec2 pos) {
    TouchState* t = FindTouch(id);
    if (!t) return;
    // Deltas add up over the frame: moves from 10 to 13 to 18 leave 8, not the last step of 5.
    // BeginFrame sets them back to zero.
    t->touch.deltaPosition = t->touch.deltaPosition + (pos - t->touch.position);
    t->touch.position = pos;
    // Began is kept for the whole first frame even if the finger already moves; otherwise code
    // that polls touches would miss the start.
    if (t->touch.phase != TouchPhase::Began) t->touch.phase = TouchPhase::Moved;
}

void TouchUp(int id, Vec2 pos) {
    TouchState* t = FindTouch(id);
    if (!t) return;
    t->touch.deltaPosition = t->touch.deltaPosition + (pos - t->touch.position);
    t->touch.position = pos;
    // A touch shows one phase per frame. One lifted in the frame it began stays Began now, and
    // BeginFrame turns it into Ended for the next frame.
    if (t->touch.phase == TouchPhase::Began)
        t->endPending = true;
    else
        t->touch.phase = TouchPhase::Ended;
}

// Moves touches on by one frame and must run before new events are handled, or their fresh phases
// would be overwritten. Ended touches are removed first, so a pending end promoted below stays
// visible for a full frame.
void BeginFrame() {
    auto& ts = S().touches;
    std::erase_if(ts, [](const TouchState& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : ts) {
        t.touch.deltaPosition = {};
        if (t.endPending) {
            t.touch.phase = TouchPhase::Ended;
            t.endPending = false;
        } else {
            t.touch.phase = TouchPhase::Stationary;
        }
    }
    S().backDown = false;
}

// ---------------------------------------------------------------- pointers

void PointerUp(int id, Vec2 pos);

void PointerDown(int id, Vec2 pos) {
    // A release lost outside the window must not leave the pointer stuck down:
    // a new press first ends the old one where it was.
    if (PointerState& old = S().pointers[id]; old.down) {
        old.eligibleForClick = false;
        PointerUp(id, old.data.position);
    }
    PointerState& p = S().pointers[id];
    // Clears the delta, drag flag and press target of the previous press. This has to follow the
    // forced release above, which still needs the old data.
    p.data = {};
    p.data.pointerId = id;
    p.data.position = pos;
    p.data.pressPosition = pos;
    p.down = true;
    p.eligibleForClick = true;
    TouchDown(id, pos);
    GameObject* hit = Input::Raycast(pos);
    UpdateHover(p, hit);
    // No press target is recorded yet, so the down handlers see a null pointerPress; it is filled
    // in once they have run.
    Prepare(p);
    GameObject* pressed =
        ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(p.data); });
    GameObject* click = HandlerObject<IPointerClickHandler>(hit);
    // An object that only handles clicks still counts as pressed, so pointerPress names it for
    // later handlers.
    if (!pressed) pressed = click;
    p.press = pressed;
    p.click = click;
    p.drag = HandlerObject<IDragHandler>(hit);
    p.data.pointerPress = pressed;
}

// Updates position and hover, then starts or continues a drag. The first move past the threshold
// calls both OnBeginDrag and OnDrag.
void PointerMove(int id, Vec2 pos) {
    PointerState& p = S().pointers[id];
    p.data.pointerId = id;
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    if (p.down) TouchMove(id, pos);
    // A finger that is not down is nowhere; the mouse hovers.
    if (!p.down && id != 0) return;
    UpdateHover(p, Input::Raycast(pos));
    if (!p.down) return;
    GameObject* drag = p.drag.get();
    // With no drag handler the press stays eligible for a click however far the pointer strays,
    // provided it is released over the same click target.
    if (!drag) return;
    // Distance is measured from the press point, not the last position, so slow movement adds up.
    // With a threshold of 10, a press at (0, 0) starts dragging at (6, 8), whose distance is
    // exactly 10.
    if (!p.data.dragging && (pos - p.data.pressPosition).Length() >= S().dragThreshold) {
        // The drag takes the pointer over from a different press target.
        if (GameObject* pressed = p.press.get(); pressed && pressed != drag) {
            Prepare(p);
            Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
            p.press.reset();
        }
        p.data.dragging = true;
        p.eligibleForClick = false;
        Prepare(p);
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p.data); });
    }
    if (p.data.dragging) {
        Prepare(p);
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(p.data); });
    }
}

// Calls the handlers in the order up, click, end of drag, and only then forgets the targets. A
// release without a press is ignored, which also makes a repeated release harmless.
void PointerUp(int id, Vec2 pos) {
    auto it = S().pointers.find(id);
    if (it == S().pointers.end() || !it->second.down) return;
    PointerState& p = it->second;
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    TouchUp(id, pos);
    GameObject* hit = Input::Raycast(pos);
    Prepare(p);
    if (GameObject* pressed = p.press.get())
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(p.data); });
    GameObject* click = p.click.get();
    // The click handler found from the release point must be the one found at the press. Children
    // may differ: pressing a button's label and releasing on its icon still clicks the button.
    if (click && p.eligibleForClick && HandlerObject<IPointerClickHandler>(hit) == click) {
        Prepare(p);
        Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(p.data); });
    }
    if (p.data.dragging) {
        Prepare(p);
        if (GameObject* drag = p.drag.get())
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(p.data); });
    }
    p.down = false;
    p.data.dragging = false;
    p.press.reset();
    p.click.reset();
    p.drag.reset();
    p.data.pointerPress = nullptr;
    // A lifted finger leaves whatever it was over; the mouse stays where it is.
    UpdateHover(p, id == 0 ? hit : nullptr);
}

void Handle(const Queued& q) {
    switch (q.kind) {
        case Kind::Down:
            PointerDown(q.pointerId, q.pos);
            break;
        case Kind::Move:
            PointerMove(q.pointerId, q.pos);
            break;
        case Kind::Up:
            PointerUp(q.pointerId, q.pos);
            break;
        case Kind::Back:
            if (!BackCaptures().empty()) {
                // Only the newest capture hears the key; older captures, the polled flag and the
                // event are all bypassed. The handler is copied because releasing itself would
                // destroy the stored function while it runs. An empty handler still swallows the
                // key.
                auto handler = BackCaptures().back().handler;  // it may release itself
                if (handler) handler();
                break;
            }
            S().backDown = true;
            BackEvent().Raise();
            break;
    }
}

// ---------------------------------------------------------------- SDL

Vec2 MousePoint(Uint32 windowId, int x, int y) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    // The sizes stay 0 for an unknown window, which makes both factors 1 and avoids dividing by
    // zero. With an 800 wide window and a 1600 pixel wide display, x = 100 becomes 200.
    int ww = 0, wh = 0;
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    // Window coordinates to renderer pixels (they differ on scaled displays).
    float sx = ww > 0 ? static_cast<float>(Display::width()) / ww : 1.f;
    float sy = wh > 0 ? static_cast<float>(Display::height()) / wh : 1.f;
    return {x * sx, y * sy};
}

// Maps SDL's finger ids to small pointer ids. With fingers 1, 2 and 3 down, lifting 2 makes the
// next finger 2 again. Only a finger going down may create an entry; motion or release of an
// unknown finger gives -1 and is dropped by the caller.
int FingerPointer(SDL_FingerID f, bool create) {
    auto& m = S().fingers;
    if (auto it = m.find(f); it != m.end()) return it->second;
    if (!create) return -1;
    int id = 1;  // the lowest free finger id
    while (std::any_of(m.begin(), m.end(), [id](const auto& kv) { return kv.second == id; })) ++id;
    m[f] = id;
    return id;
}

void PumpSDL(Engine& engine) {
    // Without SDL video there are no events to read, but injected input still works because the
    // queue is drained separately.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.RequestQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also reports touches as mouse events under this special id. They are dropped
                // here and for motion, or each touch would act twice: as a finger and as the
                // mouse.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                Handle({e.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up, 0,
                        MousePoint(e.button.windowID, e.button.x, e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Handle({Kind::Move, 0, MousePoint(e.motion.windowID, e.motion.x, e.motion.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int id = FingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                // SDL gives finger positions as fractions of the window, so 0.5 on a 1080 pixel
                // wide display is x = 540.
                Vec2 pos{e.tfinger.x * Display::width(), e.tfinger.y * Display::height()};
                Kind k = e.type == SDL_FINGERDOWN ? Kind::Down
                         : e.type == SDL_FINGERUP ? Kind::Up
                                                  : Kind::Move;
                Handle({k, id, pos});
                // Freed only after the release has been handled, so the pointer keeps its id until
                // its last handler has run.
                if (k == Kind::Up) S().fingers.erase(e.tfinger.fingerId);
                break;
            }
            case SDL_KEYDOWN:
                // Key repeats are ignored, so holding the key goes back only once.
                if (e.key.repeat == 0 &&
                    (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                    Handle({Kind::Back, 0, {}});
                break;
            default:
                break;
        }
    }
}

// ---------------------------------------------------------------- built-in testers

// Every active hit area, topmost first.
std::vector<HitArea*> AreasTopmostFirst() {
    std::vector<HitArea*> areas;
    Engine* e = Engine::Current();
    if (!e) return areas;
    // Kept between calls: the walk allocates nothing once they are big enough.
    static std::vector<Scene*> scenes;
    static std::vector<GameObject*> roots;
    e->scenes().loadedScenes(scenes);
    for (Scene* scene : scenes) {
        scene->GetRootGameObjects(roots);
        for (GameObject* root : roots) root->GetComponentsInChildren<HitArea>(areas);
    }
    std::erase_if(areas, [](HitArea* a) { return !a->isActiveAndEnabled(); });
    auto order = [](const HitArea* a) {
        const SpriteRenderer* s = a->GetComponent<SpriteRenderer>();
        return s ? s->sortingOrder : 0;
    };
    // Sorting stably upward and then reversing puts later areas first among equals. A, B, C with
    // orders 0, 1, 0 sort to A, C, B and end as B, C, A.
    std::stable_sort(areas.begin(), areas.end(), [&](HitArea* a, HitArea* b) { return order(a) < order(b); });
    std::reverse(areas.begin(), areas.end());
    return areas;
}

// Asks the cameras from last to first, and for each one the areas from the top down. The first
// area containing the point wins, so camera order outranks sorting order.
GameObject* BoardHit(Vec2 screen) {
    auto cameras = Camera::allCameras();
    if (cameras.empty()) return nullptr;
    auto areas = AreasTopmostFirst();
    for (auto c = cameras.rbegin(); c != cameras.rend(); ++c) {
        // What a view does not show it cannot be touched on, as on its bars.
        if ((*c)->OnBars(screen)) continue;
        Vec3 world = (*c)->ScreenToWorldPoint({screen.x, screen.y, 0});
        for (HitArea* a : areas)
            if (a->ContainsWorld(world)) return a->gameObject();
    }
    return nullptr;
}

// The reverse of BoardHit, through the main camera only. It aims at the centre of the area, which
// can lie away from the object's own origin.
std::optional<Vec2> BoardLocate(GameObject* go) {
    HitArea* a = go ? go->GetComponent<HitArea>() : nullptr;
    Camera* cam = Camera::main();
    if (!a || !cam) return std::nullopt;
    Vec3 world = go->transform.TransformPoint(a->localRect().center());
    return cam->WorldToScreenPoint(world).xy();
}

void EnsureBuiltins() {
    static bool done = false;
    if (done) return;
    // Set before registering, because AddHitTester calls this function again and would otherwise
    // recurse without end.
    done = true;
    Input::AddHitTester(kBoardHitPriority, BoardHit, BoardLocate);
    Input::AddHitTester(kBackgroundHitPriority, [](Vec2) -> GameObject* {
        BackgroundReceiver* r = BackgroundReceiver::current();
        return r ? r->gameObject() : nullptr;
    });
}

}  // namespace

namespace Input {

int Install(Engine& engine) {
    EnsureBuiltins();
    State& s = S();
    // The drag threshold is a setting rather than input state, so it is carried over the reset.
    float threshold = s.dragThreshold;
    s = State{};
    s.dragThreshold = threshold;
    Engine* e = &engine;
    return engine.AddSystem(Phase::Input, [e] {
        BeginFrame();
        PumpSDL(*e);
        // Handlers may inject more: those wait for the next frame.
        std::vector<Queued> batch;
        // Swapping empties the queue before any handler runs, so events injected by handlers go
        // into a new queue and cannot disturb this loop.
        batch.swap(S().queue);
        for (const Queued& q : batch) Handle(q);
    });
}

int touchCount() {
    return static_cast<int>(S().touches.size());
}

Touch GetTouch(int index) {
    auto& ts = S().touches;
    // An index out of range gives a default Touch instead of failing.
    if (index < 0 || index >= static_cast<int>(ts.size())) return {};
    return ts[index].touch;
}

bool backKeyDown() {
    return S().backDown;
}
Event<>& OnBackKey() {
    return BackEvent();
}
int CaptureBackKey(std::function<void()> handler) {
    int token = g_nextBackCapture++;
    BackCaptures().push_back({token, std::move(handler)});
    return token;
}
void ReleaseBackKey(int token) {
    std::erase_if(BackCaptures(), [token](const BackCapture& c) { return c.token == token; });
}

int AddHitTester(int priority, HitTester tester, ObjectLocator locator) {
    EnsureBuiltins();
    auto& t = Testers();
    int id = g_nextTester++;
    // The list stays sorted from highest to lowest priority, and a new tester goes after those of
    // equal priority. Adding a 5 to 10, 5, 1 gives 10, 5, new 5, 1, so the earlier one is asked
    // first.
    auto it =
        std::upper_bound(t.begin(), t.end(), priority, [](int p, const Tester& x) { return p > x.priority; });
    t.insert(it, Tester{id, priority, std::move(tester), std::move(locator)});
    return id;
}

void RemoveHitTester(int id) {
    std::erase_if(Testers(), [id](const Tester& t) { return t.id == id; });
}

GameObject* Raycast(Vec2 screen) {
    EnsureBuiltins();
    // Works on a copy, so a tester may add or remove testers while it runs. A destroyed object
    // counts as no hit and the next tester is asked.
    auto snapshot = Testers();
    for (auto& t : snapshot)
        if (t.test)
            if (GameObject* g = t.test(screen); g && g->IsAlive()) return g;
    return nullptr;
}

std::optional<Vec2> ScreenPointOf(GameObject* go) {
    EnsureBuiltins();
    if (!go) return std::nullopt;
    auto snapshot = Testers();
    for (auto& t : snapshot)
        if (t.locate)
            if (auto p = t.locate(go)) return p;
    return std::nullopt;
}

float dragThreshold() {
    return S().dragThreshold;
}
void SetDragThreshold(float pixels) {
    // Negative values become 0, at which any move event during a press on a draggable object
    // starts the drag.
    S().dragThreshold = pixels < 0 ? 0 : pixels;
}

// Only queues the event; handlers run when the input system next drains the queue, not inside this
// call.
void InjectDown(Vec2 screen, int pointerId) {
    S().queue.push_back({Kind::Down, pointerId, screen});
}
void InjectMove(Vec2 screen, int pointerId) {
    S().queue.push_back({Kind::Move, pointerId, screen});
}
void InjectUp(Vec2 screen, int pointerId) {
    S().queue.push_back({Kind::Up, pointerId, screen});
}
// Both halves normally land in the same frame, so polling code sees the touch as Began in that
// frame and as Ended in the next.
void InjectTap(Vec2 screen, int pointerId) {
    InjectDown(screen, pointerId);
    InjectUp(screen, pointerId);
}
namespace {
// The object's screen point, or a warning line.
std::optional<Vec2> LocateForInjection(GameObject* go) {
    auto p = ScreenPointOf(go);
    if (!p) Log::Warn("input: cannot find " + (go ? go->name : std::string("a null object")) + " on screen");
    return p;
}
}  // namespace
// The point is worked out now but used when the queue is drained. True means the press was queued,
// not that it reached the object: something above it may take the hit.
bool InjectDownOn(GameObject* go, int pointerId) {
    auto p = LocateForInjection(go);
    if (p) InjectDown(*p, pointerId);
    return p.has_value();
}
bool InjectTapOn(GameObject* go, int pointerId) {
    auto p = LocateForInjection(go);
    if (p) InjectTap(*p, pointerId);
    return p.has_value();
}
void InjectBackKey() {
    S().queue.push_back({Kind::Back, 0, {}});
}

}  // namespace Input

// ---------------------------------------------------------------- components

Rect HitArea::localRect() const {
    // A sprite on the same object overrides the size field. Without one the area is centred on the
    // origin: a size of 4 by 2 spans -2 to 2 and -1 to 1.
    if (auto* s = GetComponent<SpriteRenderer>()) return s->localBounds();
    return {-size.x / 2, -size.y / 2, size.x, size.y};
}

bool HitArea::ContainsWorld(Vec3 world) const {
    // Testing in local space lets the plain rectangle follow the object's position, rotation and
    // scale; depth is ignored.
    Vec3 local = transform().InverseTransformPoint(world);
    Rect r = localRect();
    // Zero-sized areas (a collapsed fill) take no pointers.
    return r.width > 0 && r.height > 0 && r.Contains(local.xy());
}

void BackgroundReceiver::OnEnable() {
    auto& v = Receivers();
    // Removing first keeps a single entry per receiver and moves one that is enabled again to the
    // end, where current() looks first.
    std::erase(v, this);
    v.push_back(this);
}
void BackgroundReceiver::OnDisable() {
    std::erase(Receivers(), this);
}
BackgroundReceiver::~BackgroundReceiver() {
    // Taken out here as well as in OnDisable, so the list cannot keep a pointer to a destroyed
    // receiver even if OnDisable did not run.
    std::erase(Receivers(), this);
}
// The most recently enabled receiver that is still active wins; when it is disabled, the one
// enabled before it takes over again.
BackgroundReceiver* BackgroundReceiver::current() {
    auto& v = Receivers();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

}  // namespace vk
