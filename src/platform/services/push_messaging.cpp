/*
 * Listen, topic and send requests all lead to one notice, logged once per service object, while
 * Default fills a process-wide slot on first use and again after a null SetDefault.
 */
#include "platform/services/push_messaging.hpp"

#include "platform/engine/log.hpp"

namespace vk {

void NoPushService::SayOnce() {
    if (said_) return;
    said_ = true;
    Log::Info("Push messaging: no push service exists on this desktop; push messages are not received");
}

// The handlers are dropped, yet the id is nonzero (1, then 2), because 0 would tell the caller
// that listening failed.
std::uint64_t NoPushService::Listen(TokenHandler, MessageHandler, std::string&) {
    SayOnce();
    return nextListener_++;
}

void NoPushService::Subscribe(const std::string&) { SayOnce(); }
void NoPushService::Unsubscribe(const std::string&) { SayOnce(); }
void NoPushService::Send(const PushMessage&) { SayOnce(); }

namespace {
std::unique_ptr<PushMessagingService>& DefaultSlot() {
    static std::unique_ptr<PushMessagingService> service;
    return service;
}
}  // namespace

PushMessagingService& PushMessagingService::Default() {
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<NoPushService>();
    return *slot;
}

void PushMessagingService::SetDefault(std::unique_ptr<PushMessagingService> service) {
    DefaultSlot() = std::move(service);
}

}  // namespace vk
