#pragma once
// A scriptable push service for tests: it records what it is asked, fails to
// take listeners when told, and raises tokens and messages on the calling
// thread (a test's worker thread stands in for the service's own).
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/push_messaging.hpp"

namespace vk {

class FakePushMessaging final : public PushMessagingService {
  public:
    std::string listenError;  // not empty: Listen fails with it

    std::uint64_t Listen(TokenHandler onToken, MessageHandler onMessage, std::string& error) override {
        std::lock_guard lock(mutex_);
        listenThreads.push_back(std::this_thread::get_id());
        if (!listenError.empty()) {
            error = listenError;
            return 0;
        }
        listeners_[next_] = {std::move(onToken), std::move(onMessage)};
        return next_++;
    }
    void Unlisten(std::uint64_t listener) override {
        std::lock_guard lock(mutex_);
        listeners_.erase(listener);
    }
    void Subscribe(const std::string& topic) override {
        std::lock_guard lock(mutex_);
        subscribed.push_back(topic);
    }
    void Unsubscribe(const std::string& topic) override {
        std::lock_guard lock(mutex_);
        unsubscribed.push_back(topic);
    }
    void Send(const PushMessage& message) override {
        std::lock_guard lock(mutex_);
        sent.push_back(message);
    }

    void RaiseToken(const std::string& token) {
        for (auto& [onToken, onMessage] : Snapshot())
            if (onToken) onToken(token);
    }
    void RaiseMessage(const PushMessage& message) {
        for (auto& [onToken, onMessage] : Snapshot())
            if (onMessage) onMessage(message);
    }
    std::size_t listeners() const {
        std::lock_guard lock(mutex_);
        return listeners_.size();
    }

    std::vector<std::thread::id> listenThreads;
    std::vector<std::string> subscribed, unsubscribed;
    std::vector<PushMessage> sent;

  private:
    std::vector<std::pair<TokenHandler, MessageHandler>> Snapshot() const {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<TokenHandler, MessageHandler>> out;
        for (auto& [id, handlers] : listeners_) out.push_back(handlers);
        return out;
    }
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::pair<TokenHandler, MessageHandler>> listeners_;
    std::uint64_t next_ = 1;
};

}  // namespace vk
