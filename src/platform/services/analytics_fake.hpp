/*
 * Stands in for both analytics services by keeping calls in memory. The cloud fake queues
 * readiness callbacks until the test calls Answer, and guards its state with one mutex so that
 * code under test may call it from other threads. The engine fake is a plain list without a lock.
 */
#pragma once
// Scriptable analytics services for tests: they record what they are given,
// and the cloud fake answers its readiness check only when told, on the
// thread the test chooses.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/analytics.hpp"

namespace vk {

class FakeCloudAnalytics final : public CloudAnalyticsService {
  public:
    struct Event {
        std::string name;
        AnalyticsTextParameters parameters;
    };

    // A null callback is queued and counted too; Answer skips it.
    void CheckAndFixDependenciesAsync(std::function<void(AnalyticsReadiness)> done) override {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(done));
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        std::lock_guard lock(mutex_);
        collecting_ = enabled;
    }
    void SetUserId(const std::string& id) override {
        std::lock_guard lock(mutex_);
        userId_ = id;
    }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        std::lock_guard lock(mutex_);
        properties_.emplace_back(name, value);
    }
    // Records the event whether or not collection is on, unlike LocalCloudAnalytics, so a test has
    // to look at collecting() separately.
    void LogEvent(const std::string& name, const AnalyticsTextParameters& parameters) override {
        std::lock_guard lock(mutex_);
        events_.push_back({name, parameters});
    }

    // Answers every readiness check asked so far, on the calling thread.
    void Answer(AnalyticsReadiness status) {
        std::vector<std::function<void(AnalyticsReadiness)>> pending;
        {
            // The list is swapped out so the callbacks run without the lock and may call back into
            // this fake. A check asked from inside a callback waits for the next Answer.
            std::lock_guard lock(mutex_);
            pending.swap(pending_);
        }
        for (auto& done : pending)
            if (done) done(status);
    }

    // Counts the checks still waiting, so it drops back to 0 after Answer.
    std::size_t checksAsked() const {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool collecting() const {
        std::lock_guard lock(mutex_);
        return collecting_;
    }
    std::string userId() const {
        std::lock_guard lock(mutex_);
        return userId_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void(AnalyticsReadiness)>> pending_;
    std::vector<Event> events_;
    std::vector<std::pair<std::string, std::string>> properties_;
    // Starts off, while LocalCloudAnalytics starts on, so a test can see that the code under test
    // turned it on.
    bool collecting_ = false;
    std::string userId_;
};

class FakeEngineAnalytics final : public EngineAnalyticsService {
  public:
    struct Event {
        std::string name;
        AnalyticsParameters data;
    };
    AnalyticsResult CustomEvent(const std::string& name, const AnalyticsParameters& data) override {
        events.push_back({name, data});
        return AnalyticsResult::Ok;
    }
    // Read directly by tests and not locked: calls and reads must not overlap between threads.
    std::vector<Event> events;
};

}  // namespace vk
