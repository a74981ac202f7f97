/*
 * Covers local reminders and push messages with fakes that record what the services ask of the
 * platform. The reminder tests hold the clock still, run Init and compare the scheduled
 * notifications, then move time forward to see what an arriving one does. The push tests raise
 * events from worker threads and drain the main-thread queue to see where the work runs. Both
 * groups reset the static analytics state around each test, because a helper's behaviour depends
 * on it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/game_services.hpp"
#include "core/init_game_manager.hpp"
#include "core/localization.hpp"
#include "core/main_thread.hpp"
#include "core/remote_config.hpp"
#include "platform/data/files.hpp"
#include "platform/data/preferences.hpp"
#include "platform/services/analytics_fake.hpp"
#include "platform/services/notifications_fake.hpp"
#include "platform/services/push_messaging_fake.hpp"
#include "platform/services/remote_config.hpp"
#include "services/analytic_helper.hpp"
#include "services/local_push_service.hpp"
#include "services/message_helper.hpp"
#include "support/test_support.hpp"

namespace {

// Positive when b is the later one. Parts of a day are kept, so a result of exactly 1 means the
// next day at the same time of day.
double DaysBetween(const vk::Device::LocalTime& a, const vk::Device::LocalTime& b) {
    return vk::Device::WallClockDays(b) - vk::Device::WallClockDays(a);
}

class LocalPushTest : public vktest::EngineTest {
  protected:
    LocalPushTest() {
        vk::SetDataDir(dir.path());
        // The clock stands still for the whole test. The reminder times are compared exactly, and
        // a running clock would have moved on between scheduling and checking.
        vk::Device::SetNowOverride(std::chrono::system_clock::now());
        Localization::Reset();
        LocalPushService::Instance = nullptr;
        LocalPushService::notiClickLogged = false;
        RemoteConfigService::Instance = nullptr;
        AnalyticBase::isInited = false;
        vk::ActivationBatch batch;
        auto* helper = vk::CreateObject("AnalyticHelper")->AddComponent<AnalyticHelper>();
        helper->analytics = {std::make_shared<Analytic_Engine>(analytics)};
    }
    ~LocalPushTest() override {
        // The clock override, the configuration backend and the instances are static, so
        // everything replaced for the test is put back here.
        vk::Device::SetNowOverride(std::nullopt);
        vk::RemoteConfigBackend::SetDefault(nullptr);
        RemoteConfigService::Instance = nullptr;
        LocalPushService::Instance = nullptr;
        LocalPushService::notiClickLogged = false;
        // Making a service fills this start-up hook, so it is emptied before the next test can
        // call into a service that is gone.
        StartupServices::localPushService = {};
        AnalyticBase::isInited = false;
        Localization::Reset();
    }
    LocalPushService* Service() {
        vk::ActivationBatch batch;
        auto* s = vk::CreateObject("LocalPushService")->AddComponent<LocalPushService>();
        s->notifier = &notifier;
        return s;
    }
    // A configuration service holding these reminder keys.
    void ConfigTexts(std::vector<std::string> keys) {
        auto backend = std::make_unique<vk::FakeRemoteConfig>();
        // With the fetch held back, the keys written below are the ones the reminders use.
        backend->holdFetch = true;
        vk::RemoteConfigBackend::SetDefault(std::move(backend));
        RemoteConfigService* config = nullptr;
        {
            vk::ActivationBatch batch;
            config = vk::CreateObject("RemoteConfig")->AddComponent<RemoteConfigService>();
        }
        config->remoteConfig.notificationTexts = std::move(keys);
    }
    int NotiClicks() const {
        int n = 0;
        for (auto& e : analytics->events) n += e.name == "noti_click";
        return n;
    }

    vktest::TempDir dir;
    vk::FakeNotifier notifier;
    std::shared_ptr<vk::FakeEngineAnalytics> analytics = std::make_shared<vk::FakeEngineAnalytics>();
};

TEST_F(LocalPushTest, ALaunchSchedulesThreeRemindersOnTheChannel) {
    // Keys 30 to 32 are the three reminder texts and 33 is the title they share; no configuration
    // service exists in this test, so these keys are the service's own choice.
    Localization::Init("key\tEnglish\n30\tCome back!\n31\tNew songs\n32\tYour piano misses you\n33\tHey\n",
                       "English");
    LocalPushService* s = Service();
    ASSERT_TRUE(StartupServices::localPushService);
    StartupServices::localPushService();  // what start-up calls
    // The order matters: the channel exists before anything is sent on it, and the old reminders
    // are cancelled before the new ones, which would otherwise be removed as well.
    EXPECT_EQ(notifier.calls, (std::vector<std::string>{"channel", "cancel", "send", "send", "send"}));
    ASSERT_EQ(notifier.channels.size(), 1u);
    const vk::NotificationChannel& c = notifier.channels[0];
    EXPECT_EQ(c.id, "qelt_piano_velkari2");
    EXPECT_EQ(c.name, "Piano Velkari 2 Channel");
    EXPECT_EQ(c.description, "Generic notifications");
    EXPECT_EQ(c.importance, 3);
    EXPECT_FALSE(c.canBypassDnd || c.canShowBadge || c.enableLights || c.enableVibration);

    const vk::Device::LocalTime now = vk::Device::LocalNow();
    // The number is the distance from the launch in days, so the reminders come one, three and
    // five days later.
    const std::pair<int, const char*> expected[] = {{1, "Come back!"}, {3, "New songs"}, {5, "Your piano misses you"}};
    ASSERT_EQ(notifier.scheduled.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& n = notifier.scheduled[i];
        EXPECT_EQ(n.channel, "qelt_piano_velkari2");
        EXPECT_EQ(n.notification.title, "Hey");
        EXPECT_EQ(n.notification.text, expected[i].second);
        EXPECT_DOUBLE_EQ(DaysBetween(now, n.notification.fireTime), expected[i].first);  // same time of day
        EXPECT_EQ(n.notification.smallIcon, "icon_small");
        EXPECT_EQ(n.notification.intentData, "");
    }
    EXPECT_TRUE(log.Contains("CreateNotification -> Title: Hey Text: Come back!, fireTime: " +
                             vk::Device::FormatLocalTime(notifier.scheduled[0].notification.fireTime)));

    // The next launch first cancels them, then schedules three from its own time.
    vk::Device::SetNowOverride(vk::Device::Now() + std::chrono::hours(30));
    s->Init();
    EXPECT_EQ(notifier.cancels, 2);
    // Three, not five or six: the second Init leaves nothing over from the first.
    ASSERT_EQ(notifier.scheduled.size(), 3u);
    EXPECT_DOUBLE_EQ(DaysBetween(vk::Device::LocalNow(), notifier.scheduled[0].notification.fireTime), 1);
    // Its event is joined once, however often Init runs.
    EXPECT_EQ(notifier.onNotificationReceived.Count(), 1u);
}

TEST_F(LocalPushTest, TextsFollowTheConfigurationAndFallBackToTheDefaults) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::vector<std::string> texts;
    };
    // A key that the table lacks still gives a reminder, with the default text, so {"30","99"}
    // makes two. An empty list makes none; the default texts do not fill it up.
    const Case cases[] = {
        {"a key the table lacks", {"30", "99"}, {"Come back!", "Let's play and relax with beautiful songs."}},
        {"an empty list", {}, {}},
    };
    Localization::Init("key\tEnglish\n30\tCome back!\n", "English");
    ConfigTexts({});
    LocalPushService* s = Service();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoteConfigService::Instance->remoteConfig.notificationTexts = c.keys;
        // Each Init cancels what the case before scheduled, so the second case can really end with
        // an empty list.
        s->Init();
        std::vector<std::string> texts;
        for (auto& n : notifier.scheduled) {
            texts.push_back(n.notification.text);
            EXPECT_EQ(n.notification.title, "Free time? \xF0\x9F\x98\x8D");  // key 33 is missing too
        }
        EXPECT_EQ(texts, c.texts);
    }
}

// The opening intent stays the same for the whole run; it used to count once per later notification.
TEST_F(LocalPushTest, NotiClickIsReportedOncePerLaunchFromANotification) {
    // The intent has to be in place before Init, since that is where the launch from a
    // notification is noticed.
    notifier.launchIntent = vk::NotificationIntent{2, "qelt_piano_velkari2", {"Hey", "Come back!", {}, "", ""}};
    LocalPushService* s = Service();
    s->Init();
    EXPECT_EQ(NotiClicks(), 1);  // started by it
    EXPECT_TRUE(log.Contains("OnNotificationReceived -> Title: Hey Text: Come back!"));
    ASSERT_EQ(analytics->events.back().data.size(), 1u);
    EXPECT_EQ(analytics->events.back().data[0].first, "day");
    EXPECT_EQ(analytics->events.back().data[0].second, vk::AnalyticsValue(GameServices::TotalInstallDays()));

    // Reminders that come due later in the run do not count again.
    notifier.AdvanceTo(vk::AddToLocalTime(vk::Device::LocalNow(), 6));
    EXPECT_EQ(log.Count("OnNotificationReceived -> Title: Hey"), 4);
    EXPECT_EQ(NotiClicks(), 1);
}

TEST_F(LocalPushTest, ANotificationWithoutAnOpeningIntentIsIgnored) {
    LocalPushService* s = Service();
    s->Init();
    notifier.AdvanceTo(vk::AddToLocalTime(vk::Device::LocalNow(), 2));
    EXPECT_EQ(NotiClicks(), 0);
    EXPECT_FALSE(log.Contains("OnNotificationReceived"));
    // Two days later only the reminder of day 1 has fired; those of days 3 and 5 are still
    // waiting.
    EXPECT_EQ(notifier.scheduled.size(), 2u);  // only the first was due
}

TEST_F(LocalPushTest, ASecondCopyStaysIdle) {
    LocalPushService* first = Service();
    LocalPushService* second = Service();
    Frame();
    EXPECT_EQ(LocalPushService::Instance.get(), first);
    EXPECT_TRUE(log.Contains("there should be only one notification service"));
    second->Init();
    // Both copies use the same notifier. Init was never called on the first, so the empty list
    // also shows that making a service schedules nothing.
    EXPECT_TRUE(notifier.calls.empty());
    ASSERT_NE(vk::Ref<LocalPushService>(second), nullptr);  // neither made the instance nor destroyed
}

// ---------------------------------------------------------------- push messaging

class MessageHelperTest : public vktest::EngineTest {
  protected:
    MessageHelperTest() {
        vk::SetDataDir(dir.path());
        // Work left in the shared queue by an earlier test would be counted or run in this one, so
        // the queue is drained first.
        MainThread::Process();
        AnalyticBase::isInited = false;
        // The event is static and could still hold handlers of helpers from earlier tests.
        Analytic_Cloud::OnInited.Clear();
    }
    ~MessageHelperTest() override {
        AnalyticBase::isInited = false;
        Analytic_Cloud::OnInited.Clear();
        MainThread::Process();
    }
    MessageHelper* Helper() {
        vk::ActivationBatch batch;
        auto* h = vk::CreateObject("MessageHelper")->AddComponent<MessageHelper>();
        h->service = &push;
        return h;
    }
    vktest::TempDir dir;
    vk::FakePushMessaging push;
};

TEST_F(MessageHelperTest, JoinsAtOnceWhenAnalyticsIsReady) {
    AnalyticBase::isInited = true;
    MessageHelper* h = Helper();
    // The helper joins the push events in its first frame, not when it is created, so the frame
    // has to come before the checks.
    Frame();
    EXPECT_TRUE(h->registered());
    EXPECT_EQ(push.listeners(), 1u);
}

// The readiness answer comes on a worker thread; joining the push events there raced the main thread.
TEST_F(MessageHelperTest, JoinsOnTheMainThreadWhenAnalyticsBecomesReadyElsewhere) {
    MessageHelper* h = Helper();
    Frame();
    EXPECT_FALSE(h->registered());
    std::thread worker([] {
        // The flag is set before the event is raised, so whoever reacts to the event already finds
        // analytics ready.
        AnalyticBase::isInited = true;
        Analytic_Cloud::OnInited.Raise();
    });
    worker.join();
    // The worker has finished by now, so an empty list shows that raising the event only queued
    // the work and did not join from the wrong thread.
    EXPECT_TRUE(push.listenThreads.empty());
    MainThread::Process();
    ASSERT_EQ(push.listenThreads.size(), 1u);
    EXPECT_EQ(push.listenThreads[0], std::this_thread::get_id());
    // A second raise does not join twice.
    Analytic_Cloud::OnInited.Raise();
    MainThread::Process();
    EXPECT_EQ(push.listenThreads.size(), 1u);
    EXPECT_EQ(push.listeners(), 1u);
}

TEST_F(MessageHelperTest, EventsTokensTopicsAndAFailedJoin) {
    AnalyticBase::isInited = true;
    MessageHelper* h = Helper();
    Frame();
    vk::PushMessage message;
    message.from = "/topics/news";
    std::thread worker([&] {
        push.RaiseToken("tok");
        push.RaiseMessage(message);
    });
    worker.join();
    // Checked before the queue is drained: the message is logged directly on the thread that
    // raised it, without waiting for the main thread.
    EXPECT_TRUE(log.Contains("Received a new message from: /topics/news"));
    EXPECT_EQ(MainThread::Pending(), 1u);  // the token's (empty) work waits for the main thread
    MainThread::Process();

    // The token event has run by now, yet "tok" was not kept. GetToken prefers the helper's own
    // pushToken, then the stored preference, and is empty when neither exists.
    EXPECT_EQ(h->GetToken(), "");
    vk::Preferences::Instance().SetString(MessageHelper::PUSH_TOKEN_KEY, "stored");
    EXPECT_EQ(h->GetToken(), "stored");
    h->pushToken = "mine";
    EXPECT_EQ(h->GetToken(), "mine");

    h->Subcribe("news");
    h->UnSubcribe("news");
    h->Send(message);
    EXPECT_EQ(push.subscribed, std::vector<std::string>{"news"});
    EXPECT_EQ(push.unsubscribed, std::vector<std::string>{"news"});
    EXPECT_EQ(push.sent.size(), 1u);

    vk::Destroy(h->gameObject());
    // The destroyed helper must have left the push events after this frame, or the service would
    // go on calling into it.
    Frame();
    EXPECT_EQ(push.listeners(), 0u);

    // Set before the helper is made, because joining is tried once, in its first frame. The helper
    // counts as registered even after the failure, which is what prevents another try.
    push.listenError = "service missing";
    MessageHelper* failing = Helper();
    Frame();
    EXPECT_TRUE(log.Contains("RegisterMessagingEvents error: service missing"));
    EXPECT_TRUE(failing->registered());  // not retried
}

TEST(NoPushService, SaysOnceThatThereIsNoPushServiceAndRaisesNothing) {
    // There is no fixture here to provide a log, so the test captures its own.
    vktest::LogCapture log;
    vk::NoPushService push;
    std::string error;
    bool raised = false;
    // Listen returns a number other than 0 although nothing will ever arrive, so a caller cannot
    // tell from it that no service exists.
    EXPECT_NE(push.Listen([&](const std::string&) { raised = true; }, [&](const vk::PushMessage&) { raised = true; },
                          error),
              0u);
    push.Subscribe("news");
    push.Send({});
    // Three calls went to the service, but the notice appears only once.
    EXPECT_EQ(log.Count("no push service exists"), 1);
    EXPECT_FALSE(raised);
}

}  // namespace
