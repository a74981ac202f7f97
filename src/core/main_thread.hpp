#pragma once
// Work that other threads hand to the main thread, drained once per frame.
#include <deque>
#include <functional>
#include <mutex>

#include "platform/engine/object.hpp"

class MainThread : public vk::Component {
public:
    using Action = std::function<void()>;

    // Any thread. Never runs the action itself; a null action is accepted and skipped.
    static void Do(Action action);
    // Main thread: runs what was queued before this call, first in first out.
    static void Process();
    // Queued and not yet run (for tests).
    static std::size_t Pending();

    void Awake() override;
    void Update() override;

private:
    static std::mutex& Lock();
    static std::deque<Action>& actionQueue();
};
