#pragma once
// A scriptable notifier for tests: it keeps what was scheduled, and delivers
// what is due when the test moves its clock on.
#include <optional>
#include <string>
#include <vector>

#include "platform/services/notifications.hpp"

namespace vk {

class FakeNotifier final : public Notifier {
  public:
    std::vector<NotificationChannel> channels;
    std::vector<NotificationIntent> scheduled;
    int cancels = 0;
    std::optional<NotificationIntent> launchIntent;  // what GetLastNotificationIntent answers
    // Each call in order: "channel", "send", "cancel".
    std::vector<std::string> calls;

    void RegisterChannel(const NotificationChannel& channel) override {
        channels.push_back(channel);
        calls.push_back("channel");
    }
    int SendNotification(const Notification& notification, const std::string& channelId) override {
        scheduled.push_back({nextId_, channelId, notification});
        calls.push_back("send");
        return nextId_++;
    }
    void CancelAllNotifications() override {
        ++cancels;
        scheduled.clear();
        calls.push_back("cancel");
    }
    std::optional<NotificationIntent> GetLastNotificationIntent() override { return launchIntent; }

    // The manual clock: delivers every notification due by now, in fire order.
    void AdvanceTo(const Device::LocalTime& now) {
        std::vector<NotificationIntent> due;
        std::erase_if(scheduled, [&](const NotificationIntent& n) {
            if (LocalTimeBefore(now, n.notification.fireTime)) return false;
            due.push_back(n);
            return true;
        });
        for (const auto& n : due) onNotificationReceived.Raise(n);
    }

  private:
    int nextId_ = 1;
};

}  // namespace vk
