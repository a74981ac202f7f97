#pragma once
// Routines: C++20 coroutines started on a component that wait across frames.
//
//   vk::Routine Fade() {
//       co_await vk::WaitSeconds(0.5f);
//       co_await vk::WaitUntil([this] { return ready; });
//       co_await vk::NextFrame();
//       co_await OtherRoutine();   // runs it and waits for its end
//   }
//   StartCoroutine(Fade());
//
// A routine runs at once up to its first wait. Do not make a capturing
// lambda a routine: its captures die before the routine does.
#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/engine/block_pool.hpp"
#include "platform/engine/object.hpp"

namespace vk {

struct RoutineState;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

    // co_await on a routine runs it as a child and waits for its end.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle h_;
};

enum class WaitKind { None, NextFrame, EndOfFrame, ScaledUntil, RealUntil, Condition, Child };

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;
    long frame = 0;  // the frame the wait began
    std::function<bool()> condition;
    std::shared_ptr<RoutineState> child;
};

struct Routine::promise_type {
    std::weak_ptr<RoutineState> state;
    Wait wait;

    static void* operator new(std::size_t size) { return block_pool::Get(size); }
    static void operator delete(void* p, std::size_t size) noexcept { block_pool::Put(p, size); }

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

// Awaitables.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
// Scaled seconds (stalls while the time scale is 0).
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
// Real seconds, whatever the time scale.
struct WaitRealSeconds {
    float seconds;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
// Until the condition holds; checked once per frame (and at once).
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return !condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// A started routine; empty handles and finished routines report not running.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const;
    void Stop();
    // co_await on a handle waits for that routine's end.
    bool await_ready() const { return !IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
    const std::weak_ptr<RoutineState>& state() const { return state_; }

private:
    std::weak_ptr<RoutineState> state_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return false; }
    // Starts the child on the awaiting routine's owner; goes on at once if it ends at once.
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// A call after a delay, cancelled with its owner.
struct DelayState {
    std::function<void()> fn;
    std::shared_ptr<Life> owner;
    bool hasOwner = false;
    bool unscaled = false;
    double due = 0;
    bool done = false;
};

class DelayHandle {
public:
    DelayHandle() = default;
    explicit DelayHandle(std::weak_ptr<DelayState> s) : state_(std::move(s)) {}
    void Cancel();
    bool IsPending() const;

private:
    std::weak_ptr<DelayState> state_;
};

// Starts a routine with no component: it runs until done or stopped.
RoutineHandle StartRoutine(Routine r, Component* owner = nullptr);
// A call after seconds; owner may be null.
DelayHandle DelayedCall(const Object* owner, float seconds, std::function<void()> fn, bool unscaled = false);

}  // namespace vk
