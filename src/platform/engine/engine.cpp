/*
 * Runs the frame loop and owns what lives in it: components, scenes, systems, routines and delayed
 * calls. RunFrame turns the clock into scaled and unscaled time, then passes control through the
 * hooks in a fixed order. Hooks may add or destroy things while a list is being walked, so the
 * loops go by index and most removals wait for a sweep. Destruction has two stages: the Kill
 * methods run the hooks and mark the object dead, and FlushDestroys later detaches it, drops raw
 * pointers to it and frees its memory.
 */
#include "platform/engine/engine.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/log.hpp"

namespace vk {
namespace {
Engine* g_current = nullptr;
constexpr float kMaxRealDelta = 1.0f / 3.0f;  // a stall must not fling the game forward
}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock, double fixedStep) : fixedStep_(fixedStep) {
    if (!clock) {
        if (fixedStep > 0)
            clock = std::make_unique<ManualClock>();
        else
            clock = std::make_unique<RealClock>();
    }
    clock_ = std::move(clock);
    // Stays null for any other clock; Step then advances nothing and just runs a frame.
    manual_ = dynamic_cast<ManualClock*>(clock_.get());
    start_ = lastNow_ = clock_->Now();
    // Engines nest like a stack: the destructor puts this one back as current, so the newest
    // engine must be destroyed first.
    previous_ = g_current;
    g_current = this;
    Scene* p = scenes_.CreateScene("DontDestroyOnLoad");
    p->persistent_ = true;
    scenes_.persistent_ = p;
}

Engine::~Engine() {
    // Every object dies with its hooks, then everything is freed.
    auto all = scenes_.loadedScenes();
    // Hooks run while this engine is still current and nothing has been freed, so they can still
    // reach other objects. The size is read again each turn because a hook may add a root.
    for (Scene* s : all)
        for (std::size_t i = 0; i < s->roots_.size(); ++i) DestroyImmediate(s->roots_[i].get());
    for (auto& r : routines_) {
        // A coroutine frame may only be destroyed while suspended, so one that is running is left
        // alone.
        if (r->handle && !r->running) r->handle.destroy();
        r->handle = {};
        r->done = true;
    }
    routines_.clear();
    // The lists of raw pointers are emptied before the scenes free the objects they point to.
    delays_.clear();
    components_.clear();
    pendingStart_.clear();
    destroyQueue_.clear();
    for (auto& s : scenes_.scenes_) s->roots_.clear();
    scenes_.scenes_.clear();
    graveComponents_.clear();
    graveObjects_.clear();
    g_current = previous_;
}

Engine* Engine::Current() {
    return g_current;
}

Engine& Engine::Get() {
    if (!g_current) {
        Log::Error("No engine is running");
        std::abort();
    }
    return *g_current;
}

int Engine::AddSystem(Phase phase, std::function<void()> fn) {
    int id = nextSystemId_++;
    systems_.push_back(
        {id, phase, fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr});
    return id;
}

void Engine::RemoveSystem(int id) {
    // The entry stays, without its function, until the end of RunFrame; erasing it here would
    // shift the indices under a RunSystems loop.
    for (auto& s : systems_)
        if (s.id == id) s.fn = nullptr;
}

void Engine::RunSystems(Phase phase) {
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase || !systems_[i].fn) continue;
        auto fn = systems_[i].fn;  // the system may remove itself
        (*fn)();
    }
}

void Engine::Step(double seconds) {
    if (manual_) manual_->Advance(seconds);
    double saved = fixedStep_;
    // Keeps RunFrame from advancing the clock a second time: with a fixed step of 0.02, Step(0.5)
    // moves the clock by 0.5, not 0.52.
    fixedStep_ = 0;
    RunFrame();
    fixedStep_ = saved;
}

void Engine::StepFrames(int n, double seconds) {
    for (int i = 0; i < n; ++i) Step(seconds);
}

void Engine::RunFrame() {
    if (fixedStep_ > 0 && manual_) manual_->Advance(fixedStep_);
    double now = clock_->Now();
    double dt = now - lastNow_;
    lastNow_ = now;
    if (dt < 0) dt = 0;
    // Capped on a real clock only: a stall of 2 s counts as 1/3 s, while Step(2) passes through
    // whole. After a stall unscaledTime_ therefore runs behind realtimeSinceStartup.
    if (!manual_ && dt > kMaxRealDelta) dt = kMaxRealDelta;
    unscaledDelta_ = static_cast<float>(dt);
    delta_ = unscaledDelta_ * timeScale_;
    // A running average that starts from the first frame's delta. With 0.010 so far and a new
    // delta of 0.020 it becomes 0.008 + 0.004 = 0.012.
    smoothDelta_ = frameCount_ == 0 ? delta_ : smoothDelta_ * 0.8f + delta_ * 0.2f;
    time_ += delta_;
    unscaledTime_ += dt;
    ++frameCount_;

    RunSystems(Phase::Input);

    // First-frame hooks of components that are ready for them.
    if (!pendingStart_.empty()) {
        // Swapped with a kept buffer: components that stay inactive wait here every frame, without an
        // allocation.
        std::vector<Component*>& list = startScratch_;
        // Components registered by a Start hook land in the other buffer, so their own Start waits
        // for the next frame.
        list.swap(pendingStart_);
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (!c->IsAlive() || c->started_) continue;
            if (c->awoken_ && c->isActiveAndEnabled()) {
                // Set before the call, so Start runs at most once.
                c->started_ = true;
                c->Start();
            } else {
                pendingStart_.push_back(c);
            }
        }
        list.clear();
    }

    // The count is taken up front, so components registered during this pass are left out of it.
    // The list does not shrink here, since dead entries are dropped only in FlushDestroys.
    for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->Update();
    }

    ResumeRoutines(false);
    RunDelays();

    for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }

    RunSystems(Phase::Late);
    RunSystems(Phase::Render);
    ResumeRoutines(true);
    RunSystems(Phase::EndFrame);
    FlushDestroys();
    scenes_.ProcessPending();
    // A second flush, so that objects queued for destruction while scenes are processed go in this
    // same frame.
    FlushDestroys();
    std::erase_if(systems_, [](const System& s) { return !s.fn; });
}

// ---------------------------------------------------------------- components

void Engine::Register(Component* c) {
    if (c->registered_) return;
    c->registered_ = true;
    components_.push_back(c);
    pendingStart_.push_back(c);
}

void Engine::QueueWake(Component* c) {
    pendingWake_.push_back(c);
}

void Engine::EndBatch() {
    // Only the outermost batch wakes components: with two open, the first EndBatch goes from 2 to
    // 1 and returns, the second reaches 0 and wakes them all.
    if (--batchDepth_ > 0) return;
    for (std::size_t i = 0; i < pendingWake_.size(); ++i) {
        Component* c = pendingWake_[i];
        if (c->IsAlive()) Wake(c);
    }
    pendingWake_.clear();
}

void Engine::Wake(Component* c) {
    // An inactive object's component is left untouched, so Wake can be called again once the
    // object is active.
    if (!c->IsAlive() || !c->gameObject_ || !c->gameObject_->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    // Everything is tested again because Awake may have disabled or destroyed the component.
    // enabledCalled_ pairs each OnEnable with one OnDisable.
    if (c->IsAlive() && c->enabled_ && !c->enabledCalled_ && c->gameObject_->activeInHierarchy()) {
        c->enabledCalled_ = true;
        c->OnEnable();
    }
}

// ---------------------------------------------------------------- destroy

void Engine::Destroy(Object* target) {
    if (!target || !target->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        // The flag keeps a target from being queued twice by repeated calls; the hooks wait for
        // FlushDestroys.
        if (go->destroyQueued_) return;
        go->destroyQueued_ = true;
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (c->destroyQueued_) return;
        c->destroyQueued_ = true;
    }
    destroyQueue_.push_back(target);
}

void Engine::DestroyImmediate(Object* target) {
    if (!target || !target->IsAlive()) return;
    // The hooks run before this returns, but the memory stays valid until the flush, so loops
    // holding the pointer can still ask IsAlive.
    DestroyNow(target);
    destroyQueue_.push_back(target);  // detached and freed at the end of the frame
}

void Engine::DestroyNow(Object* target) {
    if (auto* go = dynamic_cast<GameObject*>(target))
        KillObject(go);
    else if (auto* c = dynamic_cast<Component*>(target))
        KillComponent(c);
}

void Engine::KillComponent(Component* c) {
    if (!c->IsAlive()) return;
    c->destroyQueued_ = true;
    StopRoutinesOf(c);
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    // A component that never awoke gets no OnDestroy.
    if (c->awoken_) c->OnDestroy();
    // Stopped once more because OnDisable or OnDestroy may have started new routines; the
    // component still counts as alive until the next line.
    StopRoutinesOf(c);
    c->life()->alive = false;
}

void Engine::KillObject(GameObject* go) {
    if (!go->IsAlive()) return;
    go->destroyQueued_ = true;
    // Disable the whole subtree first, then destroy it, children first.
    if (go->activeInHierarchy_) {
        bool saved = go->activeSelf_;
        go->activeSelf_ = false;
        go->UpdateActiveInHierarchy(false);
        // activeSelf_ was cleared only for the update above; the object's own setting is put back.
        go->activeSelf_ = saved;
    }
    for (std::size_t i = 0; i < go->children_.size(); ++i) KillObject(go->children_[i].get());
    for (std::size_t i = 0; i < go->components_.size(); ++i) KillComponent(go->components_[i].get());
    go->life()->alive = false;
}

void Engine::Bury(std::unique_ptr<GameObject> go) {
    if (go) graveObjects_.push_back(std::move(go));
}
void Engine::Bury(std::unique_ptr<Component> c) {
    if (c) graveComponents_.push_back(std::move(c));
}

void Engine::FlushDestroys() {
    while (!destroyQueue_.empty()) {
        std::vector<Object*> list;
        list.swap(destroyQueue_);
        // All hooks of the round run before anything is detached, so they still see the hierarchy
        // in place. An entry already killed by DestroyImmediate is skipped, since it is no longer
        // alive.
        for (Object* t : list) DestroyNow(t);  // hooks may queue more
        for (Object* t : list) {
            if (auto* go = dynamic_cast<GameObject*>(t)) {
                // The owning list is the parent's children, or the scene's roots for an object
                // without a parent. Burying moves ownership out, so later entries of this round
                // can still be read.
                auto* owner =
                    go->parent_ ? &go->parent_->children_ : (go->scene_ ? &go->scene_->roots_ : nullptr);
                if (!owner) continue;
                for (auto it = owner->begin(); it != owner->end(); ++it)
                    if (it->get() == go) {
                        Bury(std::move(*it));
                        owner->erase(it);
                        break;
                    }
            } else if (auto* c = dynamic_cast<Component*>(t)) {
                auto& comps = c->gameObject_->components_;
                for (auto it = comps.begin(); it != comps.end(); ++it)
                    if (it->get() == c) {
                        Bury(std::move(*it));
                        comps.erase(it);
                        break;
                    }
            }
        }
    }
    if (graveObjects_.empty() && graveComponents_.empty()) return;
    // Drop dead entries before their memory goes.
    std::erase_if(components_, [](Component* c) { return !c->IsAlive(); });
    std::erase_if(pendingStart_, [](Component* c) { return !c->IsAlive(); });
    std::erase_if(pendingWake_, [](Component* c) { return !c->IsAlive(); });
    // The shared Life outlives the component, but its address may be reused; a stale pointer could
    // make StopRoutinesOf match a new component.
    for (auto& r : routines_)
        if (r->ownerComponent && r->owner && !r->owner->alive) r->ownerComponent = nullptr;
    // Freeing may run destructors that destroy more; keep going until quiet.
    while (!graveObjects_.empty() || !graveComponents_.empty()) {
        // Moved to locals first, so a destructor that buries more adds to the member lists and not
        // to the one being cleared.
        auto objs = std::move(graveObjects_);
        auto comps = std::move(graveComponents_);
        graveObjects_.clear();
        graveComponents_.clear();
        comps.clear();
        objs.clear();
    }
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Routine r, Component* owner) {
    if (!r.valid()) return {};
    if (owner && (!owner->IsAlive() || !owner->gameObject() || !owner->gameObject()->activeInHierarchy())) {
        Log::Warn("Routine not started: its object is inactive or destroyed: " +
                  (owner->gameObject() ? owner->gameObject()->name : std::string("?")));
        return {};
    }
    auto s = std::allocate_shared<RoutineState>(block_pool::Allocator<RoutineState>{});
    s->handle = r.Release();
    s->handle.promise().state = s;
    if (owner) {
        s->owner = owner->life();
        s->ownerComponent = owner;
    }
    routines_.push_back(s);
    RoutineHandle h(s);
    // The routine runs at once, up to its first wait, so it may already be finished when the
    // caller gets the handle. It is listed first so that StopRoutinesOf can find it during that
    // run.
    Resume(s);
    return h;
}

bool Engine::Resume(const std::shared_ptr<RoutineState>& s) {
    // Refuses a routine that is finished or is already on the call stack, since resuming a running
    // coroutine is undefined.
    if (s->done || s->running || !s->handle) return false;
    s->running = true;
    s->handle.resume();
    s->running = false;
    // Also the place where a routine cancelled during its own run is destroyed, now that it is
    // suspended again.
    if (s->cancelled || s->handle.done()) {
        s->handle.destroy();
        s->handle = {};
        s->done = true;
        if (auto parent = s->waitingParent.lock()) {
            // The parent goes on within this call instead of waiting for the next pass, but only
            // if it is still waiting for exactly this child.
            if (!parent->done && parent->handle && parent->handle.promise().wait.kind == WaitKind::Child &&
                parent->handle.promise().wait.child == s) {
                parent->handle.promise().wait = Wait{};
                Resume(parent);
            }
        }
    }
    return true;
}

void Engine::StopRoutinesOf(const Component* owner) {
    for (auto& s : routines_) {
        if (s->ownerComponent != owner || s->done) continue;
        s->cancelled = true;
        // A routine that stops itself is only marked here; Resume destroys its frame once control
        // comes back.
        if (!s->running) {
            if (s->handle) s->handle.destroy();
            s->handle = {};
            s->done = true;
        }
    }
}

void Engine::StopRoutinesOfObject(const GameObject* go) {
    if (routines_.empty()) return;
    for (auto& c : go->components_) StopRoutinesOf(c.get());
}

void Engine::ResumeRoutines(bool endOfFrame) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        // The copy keeps the state alive and the reference valid if a resumed routine starts
        // another and the vector grows.
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->done || s->running || !s->handle) continue;
        // Only the owner's life is tested, not whether it is active or enabled.
        if (s->owner && !s->owner->alive) {
            s->handle.destroy();
            s->handle = {};
            s->done = true;
            continue;
        }
        Wait& w = s->handle.promise().wait;
        bool ready = false;
        if (endOfFrame) {
            ready = w.kind == WaitKind::EndOfFrame;
        } else {
            switch (w.kind) {
                case WaitKind::None:
                    ready = true;
                    break;
                case WaitKind::NextFrame:
                    ready = w.frame < frameCount_;
                    break;
                case WaitKind::EndOfFrame:
                    ready = false;
                    break;
                case WaitKind::ScaledUntil:
                    // The slack absorbs rounding: ten additions of 0.1 give 0.9999999999999999,
                    // which must still count as having reached 1.
                    ready = time_ >= w.until - 1e-9;
                    break;
                case WaitKind::RealUntil:
                    ready = unscaledTime_ >= w.until - 1e-9;
                    break;
                case WaitKind::Condition:
                    ready = !w.condition || w.condition();
                    break;
                case WaitKind::Child:
                    ready = !w.child || w.child->done;
                    break;
            }
        }
        if (ready) Resume(s);
    }
    // Routines that finish in the end-of-frame pass stay listed, marked done, until the next
    // frame's main pass.
    if (!endOfFrame) std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
}

DelayHandle Engine::Delay(const Object* owner, float seconds, std::function<void()> fn, bool unscaled) {
    auto d = std::make_shared<DelayState>();
    d->fn = std::move(fn);
    if (owner) {
        d->owner = owner->life();
        // Tells a call without an owner, which nothing but its own state can stop, from one that
        // lapses when its owner dies.
        d->hasOwner = true;
    }
    d->unscaled = unscaled;
    // The due time is fixed on the chosen clock: at time 10 a delay of 2 is due at 12, and a time
    // scale of 0.5 doubles the real wait unless unscaled is set.
    d->due = (unscaled ? unscaledTime_ : time_) + seconds;
    delays_.push_back(d);
    return DelayHandle(d);
}

void Engine::RunDelays() {
    if (delays_.empty()) return;
    for (std::size_t i = 0; i < delays_.size(); ++i) {
        std::shared_ptr<DelayState> d = delays_[i];
        if (d->done) continue;
        if (d->hasOwner && !d->owner->alive) {
            d->done = true;
            continue;
        }
        double now = d->unscaled ? unscaledTime_ : time_;
        if (now + 1e-9 >= d->due) {
            // Marked done and moved out before the call, so it cannot fire twice and its captures
            // are released right after it returns.
            d->done = true;
            auto fn = std::move(d->fn);
            if (fn) fn();
        }
    }
    std::erase_if(delays_, [](const std::shared_ptr<DelayState>& d) { return d->done; });
}

// ---------------------------------------------------------------- application

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        // Disabled components are told too, as long as they have awoken.
        if (c->IsAlive() && c->awoken_) c->OnApplicationPause(paused);
    }
}

void Engine::Shutdown() {
    // The flag is set before any hook runs, so a hook that calls Shutdown again does nothing.
    if (shutDown_) return;
    shutDown_ = true;
    SetApplicationPaused(true);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c->IsAlive() && c->awoken_) c->OnApplicationQuit();
    }
}

}  // namespace vk
