#pragma once
// The push messaging hooks: joined once the analytics start-up is done,
// always from the main thread. Tokens are not kept; messages are only logged.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/object.hpp"
#include "platform/services/push_messaging.hpp"

class MessageHelper : public vk::Component {
  public:
    static constexpr const char* PUSH_TOKEN_KEY = "push_token";

    std::string pushToken;  // nothing sets it
    // Null: the process's push service.
    vk::PushMessagingService* service = nullptr;

    void Start() override;
    void OnDestroy() override;

    std::string GetToken() const;
    void Subcribe(const std::string& topic);
    void UnSubcribe(const std::string& topic);
    void Send(const vk::PushMessage& message);

    bool registered() const { return registered_; }

  private:
    vk::PushMessagingService& Service() const { return service ? *service : vk::PushMessagingService::Default(); }
    void OnAnalyticsInited();
    void RegisterMessagingEvents();
    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const vk::PushMessage& message);

    bool registered_ = false;
    bool joinedInited_ = false;
    vk::PushMessagingService* listening_ = nullptr;
    std::weak_ptr<const void> listeningLife_;
    std::uint64_t listener_ = 0;
};
