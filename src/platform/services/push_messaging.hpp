#pragma once
// Push messaging: a registration token and incoming messages (both may
// arrive on any thread), topic subscriptions and upstream messages.
//
// No push service exists on the desktop: its back end says so once in the
// log, never raises a token and never receives a message.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vk {

struct PushMessage {
    std::string from, to, messageId, messageType, collapseKey;
    std::vector<std::pair<std::string, std::string>> data;
    std::string notificationTitle, notificationBody;
};

class PushMessagingService {
  public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const PushMessage& message)>;

    virtual ~PushMessagingService() = default;
    // Joins both events; handlers may be called on any thread. Returns a
    // listener id, or 0 with the reason in error when they cannot be joined.
    virtual std::uint64_t Listen(TokenHandler onToken, MessageHandler onMessage, std::string& error) = 0;
    // Once it returns, the listener's handlers are no longer called.
    virtual void Unlisten(std::uint64_t listener) = 0;
    virtual void Subscribe(const std::string& topic) = 0;
    virtual void Unsubscribe(const std::string& topic) = 0;
    virtual void Send(const PushMessage& message) = 0;

    // Expires with the service, so a client that outlives it leaves nothing behind.
    std::weak_ptr<const void> life() const { return life_; }

    static PushMessagingService& Default();
    // Null puts the desktop back end back.
    static void SetDefault(std::unique_ptr<PushMessagingService> service);

  private:
    std::shared_ptr<const void> life_ = std::make_shared<int>(0);
};

class NoPushService final : public PushMessagingService {
  public:
    std::uint64_t Listen(TokenHandler onToken, MessageHandler onMessage, std::string& error) override;
    void Unlisten(std::uint64_t) override {}
    void Subscribe(const std::string& topic) override;
    void Unsubscribe(const std::string& topic) override;
    void Send(const PushMessage& message) override;

  private:
    void SayOnce();
    bool said_ = false;
    std::uint64_t nextListener_ = 1;
};

}  // namespace vk
