/*
 * Registers the push callbacks once analytics is initialised, and passes topic and send calls
 * straight to the push service. Start either registers at once or joins the analytics event, whose
 * handler moves to the main thread before registering. OnDestroy leaves the event and removes the
 * listener, using what the earlier steps recorded.
 */
#include "services/message_helper.hpp"

#include "core/main_thread.hpp"
#include "platform/data/preferences.hpp"
#include "platform/engine/log.hpp"
#include "services/analytic_helper.hpp"

void MessageHelper::Start() {
    if (AnalyticBase::isInited) {
        RegisterMessagingEvents();
        return;
    }
    Analytic_Cloud::OnInited.Join(this, &MessageHelper::OnAnalyticsInited);
    joinedInited_ = true;
    // The gate may open on a worker thread between the check and the join.
    if (AnalyticBase::isInited) OnAnalyticsInited();
}

void MessageHelper::OnDestroy() {
    if (joinedInited_) Analytic_Cloud::OnInited.Leave(this, &MessageHelper::OnAnalyticsInited);
    joinedInited_ = false;
    // The weak life token stands guard over the raw service pointer: once it has expired,
    // listening_ is not touched.
    if (listening_ && listener_ && !listeningLife_.expired()) listening_->Unlisten(listener_);
    listener_ = 0;
}

// Whatever thread raised it, the registration runs on the main thread.
void MessageHelper::OnAnalyticsInited() {
    // The queued call may run after this component is gone; the Ref then yields null and nothing
    // is registered.
    vk::Ref<MessageHelper> self(this);
    MainThread::Do([self] {
        if (MessageHelper* helper = self.get()) helper->RegisterMessagingEvents();
    });
}

void MessageHelper::RegisterMessagingEvents() {
    // The event and the second check in Start can both queue a registration; only the first
    // passes.
    if (registered_) return;
    registered_ = true;
    std::string error;
    vk::PushMessagingService& push = Service();
    listener_ = push.Listen(&MessageHelper::OnTokenReceived, &MessageHelper::OnMessageReceived, error);
    if (!listener_) {
        vk::Log::Info("RegisterMessagingEvents error: " + error);
        return;
    }
    listening_ = &push;
    listeningLife_ = push.life();
}

void MessageHelper::OnTokenReceived(const std::string&) {
    MainThread::Do([] {});
}

void MessageHelper::OnMessageReceived(const vk::PushMessage& message) {
    vk::Log::Info("Received a new message from: " + message.from);
}

std::string MessageHelper::GetToken() const {
    if (!pushToken.empty()) return pushToken;
    return vk::Preferences::Instance().GetString(PUSH_TOKEN_KEY, "");
}

void MessageHelper::Subcribe(const std::string& topic) { Service().Subscribe(topic); }
void MessageHelper::UnSubcribe(const std::string& topic) { Service().Unsubscribe(topic); }
void MessageHelper::Send(const vk::PushMessage& message) { Service().Send(message); }
