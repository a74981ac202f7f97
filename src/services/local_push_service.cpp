/*
 * Schedules the reminders for the coming days and reports an opening from a notification. Awake
 * makes one component the live service and registers a startup hook; that hook runs Init, which
 * registers the channel, joins the notifier's event, and replaces the old reminders with new ones.
 * Both a received notification and the launch itself end in OnNotificationReceived, where a static
 * flag limits the report to one per run.
 */
#include "services/local_push_service.hpp"

#include "core/game_services.hpp"
#include "core/init_game_manager.hpp"
#include "core/localization.hpp"
#include "core/remote_config.hpp"
#include "platform/engine/log.hpp"
#include "services/analytic_helper.hpp"

void LocalPushService::Awake() {
    if (LocalPushService* live = Instance.get(); live && live != this) {
        vk::Log::Info("LocalPushService: there should be only one notification service; this copy stays idle");
        inert_ = true;
        return;
    }
    Instance = this;
    vk::DontDestroyOnLoad(gameObject());
    // The hook captures no pointer but looks up Instance when it runs, so it reaches whichever
    // service is live then.
    StartupServices::localPushService = [] {
        if (LocalPushService* service = Instance.get()) service->Init();
    };
}

void LocalPushService::OnDestroy() { Leave(); }

void LocalPushService::Leave() {
    // The notifier is held by plain pointer, so its life token is tested before joined_ is
    // followed: a notifier that is already gone must not be touched.
    if (joined_ && token_ && !joinedLife_.expired()) joined_->onNotificationReceived.Leave(token_);
    joined_ = nullptr;
    token_ = 0;
}

void LocalPushService::Init() {
    if (inert_) return;
    vk::Notifier& n = Notifier();
    // Everything up to HoldSaves(false) runs under this hold. An early return added in between
    // would leave it on.
    n.HoldSaves(true);
    vk::NotificationChannel channel;
    channel.id = CHANNEL_ID;
    channel.name = CHANNEL_NAME;
    channel.description = CHANNEL_DESCRIPTION;
    channel.importance = 3;
    n.RegisterChannel(channel);
    // Joined once, however often Init runs.
    Leave();
    token_ = n.onNotificationReceived.Join(this, [this](const vk::NotificationIntent& received) {
        OnNotificationReceived(received);
    });
    joined_ = &n;
    joinedLife_ = n.life();
    // Cancelling has to come first, or it would remove the reminders just scheduled.
    CancelAllNotifications();
    ScheduleDailyNotifications();
    n.HoldSaves(false);
    // Started by a notification: that opening counts too.
    if (auto intent = n.GetLastNotificationIntent()) OnNotificationReceived(*intent);
}

void LocalPushService::CreateNotification(const std::string& title, const std::string& text,
                                          const vk::Device::LocalTime& fireTime, const std::string& intentData) {
    vk::Log::Info("CreateNotification -> Title: " + title + " Text: " + text +
                  ", fireTime: " + vk::Device::FormatLocalTime(fireTime));
    vk::Notification notification;
    notification.title = title;
    notification.text = text;
    notification.fireTime = fireTime;
    notification.smallIcon = SMALL_ICON;
    notification.intentData = intentData;
    Notifier().SendNotification(notification, CHANNEL_ID);
}

void LocalPushService::CancelAllNotifications() { Notifier().CancelAllNotifications(); }

void LocalPushService::ScheduleDailyNotifications() {
    // Taken once, so all fire times count from the same moment.
    vk::Device::LocalTime now = vk::Device::LocalNow();
    std::string title = Localization::Get("33", DEFAULT_TITLE);
    const RemoteConfigService* config = RemoteConfigService::Instance.get();
    const std::vector<std::string> texts =
        config ? config->remoteConfig.notificationTexts : RemoteConfig{}.notificationTexts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Index 0 gives 1, index 1 gives 3 and index 2 gives 5. An empty list schedules nothing.
        vk::Device::LocalTime fireTime = vk::AddToLocalTime(now, static_cast<int>(1 + 2 * i));
        // The configured text is a localization key, resolved now: a table loaded later does not
        // change a reminder already sent to the notifier.
        CreateNotification(title, Localization::Get(texts[i], DEFAULT_TEXT), fireTime, "");
    }
}

void LocalPushService::OnNotificationReceived(const vk::NotificationIntent&) {
    // The argument is not used; what counts is the notifier's last intent, and without one nothing
    // is reported.
    auto intent = Notifier().GetLastNotificationIntent();
    if (!intent) return;
    vk::Log::Info("OnNotificationReceived -> Title: " + intent->notification.title +
                  " Text: " + intent->notification.text);
    // The opening intent stays the same all run: count it once, not once per later notification.
    if (notiClickLogged) return;
    notiClickLogged = true;
    if (AnalyticHelper* analytics = AnalyticHelper::Instance())
        analytics->Log("noti_click", {"day", GameServices::TotalInstallDays()});
}
