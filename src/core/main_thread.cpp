#include "core/main_thread.hpp"

#include <exception>

#include "platform/engine/log.hpp"

std::mutex& MainThread::Lock() {
    static std::mutex m;
    return m;
}

std::deque<MainThread::Action>& MainThread::actionQueue() {
    static std::deque<Action> q;
    return q;
}

void MainThread::Do(Action action) {
    std::lock_guard lock(Lock());
    actionQueue().push_back(std::move(action));
}

std::size_t MainThread::Pending() {
    std::lock_guard lock(Lock());
    return actionQueue().size();
}

void MainThread::Process() {
    // A deque allocates as it is made: make one only when there is work.
    {
        std::lock_guard lock(Lock());
        if (actionQueue().empty()) return;
    }
    std::deque<Action> local;
    {
        std::lock_guard lock(Lock());
        local.swap(actionQueue());
    }
    // Outside the lock: an action may queue more, for the next drain.
    for (auto& action : local) {
        if (!action) continue;
        try {
            action();
        } catch (const std::exception& e) {
            vk::Log::Warn(std::string("MainThread.Process() - Execute error: ") + e.what());
        } catch (...) {
            vk::Log::Warn("MainThread.Process() - Execute error: unknown exception");
        }
    }
}

void MainThread::Awake() { vk::DontDestroyOnLoad(gameObject()); }

void MainThread::Update() { Process(); }
