/*
 * Records what a suspended coroutine is waiting for, and hands routines and delayed calls to the
 * Engine. Each await_suspend writes a Wait into the promise of the coroutine being suspended.
 * Handles keep only weak pointers to the shared state, so one that outlives its routine reads as
 * not running.
 */
#include "platform/engine/routine.hpp"

#include <exception>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace vk {

void Routine::promise_type::unhandled_exception() {
    try {
        // The bare throw rethrows the exception being handled, to get at its message. Returning
        // normally then takes the coroutine to its final suspend point, so a failed routine ends
        // like a finished one.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine failed: ") + e.what());
    } catch (...) {
        Log::Error("Routine failed");
    }
}

Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

namespace {
void SetWait(Routine::Handle h, WaitKind kind, double until = 0) {
    Engine& e = Engine::Get();
    auto& w = h.promise().wait;
    // Drops the condition or child of the previous wait, so callers must set theirs after SetWait,
    // not before.
    w = Wait{};
    w.kind = kind;
    w.until = until;
    w.frame = e.frameCount();
}
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::NextFrame); }
void EndOfFrame::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::EndOfFrame); }
void WaitSeconds::await_suspend(Routine::Handle h) const {
    // The deadline is absolute: at time 10, waiting 0.5 seconds stores 10.5.
    SetWait(h, WaitKind::ScaledUntil, Engine::Get().time() + seconds);
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    SetWait(h, WaitKind::RealUntil, Engine::Get().unscaledTime() + seconds);
}
void WaitUntil::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::Condition);
    h.promise().wait.condition = std::move(condition);
}
void WaitWhile::await_suspend(Routine::Handle h) {
    SetWait(h, WaitKind::Condition);
    // Stored negated, so both condition awaitables end when the stored function returns true.
    h.promise().wait.condition = [c = std::move(condition)] { return !c(); };
}

bool Routine::ChildAwaiter::await_suspend(Routine::Handle parent) {
    auto pstate = parent.promise().state.lock();
    Component* owner = pstate ? pstate->ownerComponent : nullptr;
    RoutineHandle started = Engine::Get().StartRoutine(std::move(child), owner);
    auto cstate = started.state().lock();
    // Returning false resumes the parent without suspending it, so its wait is written only once
    // the child is known to be still going.
    if (!cstate || cstate->done) return false;  // ended at once: go on
    SetWait(parent, WaitKind::Child);
    parent.promise().wait.child = cstate;
    // The parent's wait owns the child's state while this link back is weak, so the two form no
    // ownership cycle.
    cstate->waitingParent = pstate;
    return true;
}

bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->done && !s->cancelled;
}

void RoutineHandle::Stop() {
    auto s = state_.lock();
    if (!s || s->done) return;
    s->cancelled = true;
    // Destroying a coroutine that is not suspended is undefined behaviour, so a routine stopped
    // while running only gets its cancelled flag. A suspended one is destroyed at once, which runs
    // the destructors of its locals.
    if (!s->running) {
        if (s->handle) s->handle.destroy();
        s->handle = {};
        s->done = true;
    }
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
    auto cstate = state_.lock();
    SetWait(h, WaitKind::Child);
    h.promise().wait.child = cstate;
    if (cstate) cstate->waitingParent = h.promise().state;
}

void DelayHandle::Cancel() {
    if (auto s = state_.lock()) s->done = true;
}

bool DelayHandle::IsPending() const {
    auto s = state_.lock();
    return s && !s->done;
}

RoutineHandle StartRoutine(Routine r, Component* owner) { return Engine::Get().StartRoutine(std::move(r), owner); }

DelayHandle DelayedCall(const Object* owner, float seconds, std::function<void()> fn, bool unscaled) {
    return Engine::Get().Delay(owner, seconds, std::move(fn), unscaled);
}

}  // namespace vk
