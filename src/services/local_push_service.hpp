#pragma once
// Local reminders: every launch cancels the reminders of the last one and
// schedules one per configured text, 1, 3, 5 ... days ahead, so they fire
// only after days without playing. An opening from a notification is
// reported once per launch as "noti_click".
#include <string>

#include "platform/data/device.hpp"
#include "platform/engine/object.hpp"
#include "platform/services/notifications.hpp"

class LocalPushService : public vk::Component {
  public:
    static inline vk::Ref<LocalPushService> Instance;
    static constexpr const char* CHANNEL_ID = "qelt_piano_velkari2";
    static constexpr const char* CHANNEL_NAME = "Piano Velkari 2 Channel";
    static constexpr const char* CHANNEL_DESCRIPTION = "Generic notifications";
    static constexpr const char* SMALL_ICON = "icon_small";
    static constexpr const char* DEFAULT_TITLE = "Free time? \xF0\x9F\x98\x8D";
    static constexpr const char* DEFAULT_TEXT = "Let's play and relax with beautiful songs.";
    // "noti_click" was reported in this run.
    static inline bool notiClickLogged = false;

    // Null: the process's notifier.
    vk::Notifier* notifier = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void Init();
    void CreateNotification(const std::string& title, const std::string& text, const vk::Device::LocalTime& fireTime,
                            const std::string& intentData);
    void CancelAllNotifications();
    void ScheduleDailyNotifications();
    void OnNotificationReceived(const vk::NotificationIntent& received);

  private:
    vk::Notifier& Notifier() const { return notifier ? *notifier : vk::Notifier::Default(); }
    bool inert_ = false;
    vk::Notifier* joined_ = nullptr;
    std::weak_ptr<const void> joinedLife_;
    void Leave();
    vk::ListenerToken token_ = 0;
};
