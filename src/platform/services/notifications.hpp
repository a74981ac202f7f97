#pragma once
// Local notifications: a channel, notifications scheduled for a local date
// and time, cancelling them all, the notification the application was opened
// from, and an event for one that comes due while the application runs.
//
// The desktop back end keeps the schedule in "notifications.json" in the
// data folder. A due notification is shown through the desktop's
// notification service when a session bus is there, else written to the log.
// A click on one the desktop shows brings the game's window to the front.
// The flag --notification ID starts the game as if opened from notification ID.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/device.hpp"
#include "platform/engine/event.hpp"

namespace vk {

struct NotificationChannel {
    std::string id, name, description;
    int importance = 3;  // None 0, Low 2, Default 3, High 4
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
};

struct Notification {
    std::string title, text;
    Device::LocalTime fireTime;
    std::string smallIcon;
    std::string intentData;
};

// A delivered notification, or the one the application was opened from.
struct NotificationIntent {
    int id = 0;
    std::string channel;
    Notification notification;
};

class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules it on the channel; returns its identifier.
    virtual int SendNotification(const Notification& notification, const std::string& channelId) = 0;
    virtual void CancelAllNotifications() = 0;
    // The notification the application was opened from, if any.
    virtual std::optional<NotificationIntent> GetLastNotificationIntent() = 0;
    // While held, changes are kept and stored once, when the hold ends (a
    // start re-schedules several at once: one write to the disk, not one each).
    virtual void HoldSaves(bool hold) { (void)hold; }
    // Raised on the main thread when a scheduled notification comes due while the application runs.
    Event<const NotificationIntent&> onNotificationReceived;

    // Expires with the service, so a client that outlives it leaves nothing behind.
    std::weak_ptr<const void> life() const { return life_; }

    static Notifier& Default();
    // Null puts a fresh desktop notifier back.
    static void SetDefault(std::unique_ptr<Notifier> notifier);

  private:
    std::shared_ptr<const void> life_ = std::make_shared<int>(0);
};

// A local time moved by days and seconds on the wall clock (the time of day
// stays when only days are added).
Device::LocalTime AddToLocalTime(const Device::LocalTime& t, int days, long seconds = 0);
// Whether a comes before b.
bool LocalTimeBefore(const Device::LocalTime& a, const Device::LocalTime& b);

class DesktopNotifier final : public Notifier {
  public:
    static constexpr const char* kScheduleFile = "notifications.json";
    static constexpr float kCheckSeconds = 1;

    // launchId: the --notification flag's value (empty: not opened from one).
    explicit DesktopNotifier(std::string launchId);
    ~DesktopNotifier() override;

    void RegisterChannel(const NotificationChannel& channel) override;
    int SendNotification(const Notification& notification, const std::string& channelId) override;
    void CancelAllNotifications() override;
    std::optional<NotificationIntent> GetLastNotificationIntent() override { return launch_; }
    void HoldSaves(bool hold) override;

    // Shows one notification; false when it could not. Default: the desktop
    // service over the session bus when there is one, else a log line.
    using Display = std::function<bool(const NotificationIntent&)>;
    void SetDisplay(Display display) { display_ = std::move(display); }
    // A click on a shown notification: the game's window comes to the front
    // (the launch intent stays as it was). The desktop service's click lands
    // here on the next Tick. Default raise: the app's SDL window.
    void Clicked(int id);
    void SetRaise(std::function<void()> raise) { raise_ = std::move(raise); }
    // Delivers every notification due by now. Its driver calls it each kCheckSeconds.
    void CheckDue();
    // The scheduled notifications, in the order they were sent.
    const std::vector<NotificationIntent>& scheduled() const { return scheduled_; }
    void Tick(float seconds);

    static bool SessionBusAvailable();

  private:
    void Load();
    void Save();
    void EnsureDriver();
    std::vector<NotificationChannel> channels_;
    std::vector<NotificationIntent> scheduled_;
    std::vector<NotificationIntent> delivered_;  // kept so --notification finds their texts
    int nextId_ = 1;
    bool held_ = false, unsaved_ = false;
    std::optional<NotificationIntent> launch_;
    Display display_;
    std::function<void()> raise_;
    float sinceCheck_ = 0;
    Ref<GameObject> driver_;
};

}  // namespace vk
