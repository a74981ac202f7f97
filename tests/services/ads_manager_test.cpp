/*
 * Drives AdsManager and its Ads_Mediation networks over a fake ad service and checks what a
 * requester hears, what analytics logs and what the player is shown. A test asks for an ad through
 * the facade, then raises the fake's callbacks by hand. The network copies an accepted request
 * into its slot and turns callbacks into ADS_EVENT codes, which the facade relays to the joined
 * Listener. Several switches are static (reachability, the analytics gate, the opened flag,
 * localization), so the fixture resets them around each test. Networks must be awake before the
 * facade is built, because the facade is what starts them.
 */
#include "services/ads_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/localization.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/text.hpp"
#include "platform/net/reachability.hpp"
#include "platform/services/ads_fake.hpp"
#include "platform/services/analytics_fake.hpp"
#include "scenes/popups.hpp"
#include "services/analytic_helper.hpp"
#include "services/test_tool.hpp"
#include "support/test_support.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/popup_names.hpp"

namespace {

// One relayed event. The texts are copied on arrival, because the network reuses its slot record
// and a later request may change them.
struct Heard {
    ADS_EVENT event;
    std::string id, placement;
    // Kept for its address only: tests compare it to tell the network's slot from the caller's own
    // request, and do not read through it.
    const AdsData* record;
};

// A requester: hears every relayed event.
class Listener : public vk::Component {
  public:
    std::vector<Heard> heard;
    // A null record is noted as "?", so it can't be mistaken for a record whose id is empty.
    void OnAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
        heard.push_back({event, data ? data->id : "?", data ? data->placement : "?", data.get()});
    }
};

// A totalCache of 0 switches preloading off, which tests that count loads exactly rely on.
// delayRequest is the pause between wake-ups of the preload loop, in seconds.
AdsConfig Config(int totalCache = 2, float delayRequest = 0.5f) {
    AdsConfig c;
    c.name = "Ads_Mediation";
    c.appIDAndroid = "test-key";
    c.totalCache = totalCache;
    c.delayRequest = delayRequest;
    return c;
}

class AdsTest : public vktest::EngineTest {
  protected:
    AdsTest() {
        // The fixture is constructed anew for each test, but popup registration lasts for the
        // whole process, so it runs once.
        static bool registered = false;
        if (!registered) {
            registered = true;
            scenes::RegisterPopups();
        }
        // These are static and outlive a test; values left by an earlier one would change the
        // notice text, block loads or silence interstitials.
        Localization::Reset();
        vk::Network::SetReachableOverride(true);
        TestTool::Instance = nullptr;
        TestTool::opened = false;
        AnalyticBase::isInited = false;
        // Holds activation back until the constructor ends, so the helper already has its back end
        // list when it wakes and initialises it. Waking also opens the analytics gate, without
        // which the fake would record no events.
        vk::ActivationBatch batch;
        popups = scenes::BuildPopupLayer()->GetComponent<Tiny::PopupController>();
        auto* helper = vk::CreateObject("AnalyticHelper")->AddComponent<AnalyticHelper>();
        helper->analytics = {std::make_shared<Analytic_Engine>(analytics)};
        listener = vk::CreateObject("Listener")->AddComponent<Listener>();
    }
    ~AdsTest() override {
        // An empty optional takes the override away altogether; passing false would leave later
        // tests offline.
        vk::Network::SetReachableOverride(std::nullopt);
        AnalyticBase::isInited = false;
        TestTool::opened = false;
        Localization::Reset();
    }

    // Call it inside an ActivationBatch, since service and adsConfig are set after AddComponent
    // and must be in place when the component wakes. The service is borrowed by address, so the
    // fake has to stay alive as long as the network uses it. An empty config builds a network that
    // stays off.
    Ads_Mediation* Network(vk::FakeAdsMediation& service, std::optional<AdsConfig> config = Config()) {
        auto* n = vk::CreateObject("Ads_Mediation")->AddComponent<Ads_Mediation>();
        n->service = &service;
        n->adsConfig = std::move(config);
        return n;
    }
    // Its own batch lets adsItems be filled before the manager wakes and starts the networks. The
    // order of the list is the order in which they are asked for a video.
    AdsManager* Facade(std::vector<Ads_Mediation*> networks) {
        vk::ActivationBatch batch;
        auto* go = vk::CreateObject("AdsManager");
        auto* m = go->AddComponent<AdsManager>();
        for (auto* n : networks) m->adsItems.push_back(n);
        return m;
    }
    // The usual facade over the fake, with the listener joined.
    AdsManager* Standard(std::optional<AdsConfig> config = Config()) {
        Ads_Mediation* n = nullptr;
        {
            // The inner scope ends the batch before Facade runs, so the network is awake by the
            // time the manager starts it.
            vk::ActivationBatch batch;
            n = Network(ads, std::move(config));
        }
        network = n;
        AdsManager* m = Facade({n});
        // Joined after the facade has woken, so anything raised during start-up is not in the
        // heard list.
        m->OnAdsEvent.Join(listener, &Listener::OnAdsEvent);
        return m;
    }
    std::vector<std::string> AnalyticsNames() const {
        std::vector<std::string> out;
        for (auto& e : analytics->events) out.push_back(e.name);
        return out;
    }
    std::vector<ADS_EVENT> Events() const {
        std::vector<ADS_EVENT> out;
        for (auto& h : listener->heard) out.push_back(h.event);
        return out;
    }
    // False as well when the notice was never created, because the cache entry is then null.
    bool NoticeShown() {
        auto* box = static_cast<ConfirmPopup*>(popups->popupCache[PopupNames::CONFIRM].get());
        return box && box->gameObject()->activeSelf();
    }
    // Has no null check: use it only once NoticeShown() has been asserted.
    ConfirmPopup* Notice() { return static_cast<ConfirmPopup*>(popups->popupCache[PopupNames::CONFIRM].get()); }

    vk::FakeAdsMediation ads;
    std::shared_ptr<vk::FakeEngineAnalytics> analytics = std::make_shared<vk::FakeEngineAnalytics>();
    Tiny::PopupController* popups = nullptr;
    Listener* listener = nullptr;
    Ads_Mediation* network = nullptr;
};

// Pins the integer behind each listed code, so an entry inserted or moved in the enum shows up
// here as a shifted number.
TEST_F(AdsTest, EventCodesKeepTheirPositions) {
    const std::pair<ADS_EVENT, int> codes[] = {
        {ADS_EVENT::NONE, 0},
        {ADS_EVENT::INTERSTITIAL_LOAD_SUCCESS, 10},
        {ADS_EVENT::INTERSTITIAL_LOAD_FAILED, 11},
        {ADS_EVENT::INTERSTITIAL_OPEN, 13},
        {ADS_EVENT::INTERSTITIAL_CLOSE, 19},
        {ADS_EVENT::INTERSTITIAL_NOT_AVAILABLE, 23},
        {ADS_EVENT::REWARDED_ADS_LOAD_SUCCESS, 25},
        {ADS_EVENT::REWARDED_ADS_OPEN, 28},
        {ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS, 29},
        {ADS_EVENT::REWARDED_ADS_SHOW_FAILED, 30},
        {ADS_EVENT::REWARDED_ADS_CLOSE, 34},
        {ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE, 38},
    };
    for (auto [event, code] : codes) EXPECT_EQ(static_cast<int>(event), code);

    AdsData d("id", "where", 5);
    // Reset forgets the request (id, placement, payload) but keeps the load state and the number,
    // because those describe the slot. Clearing the flags too would make a loaded or loading slot
    // look idle.
    d.isLoaded = d.isRequesting = true;
    d.number = 3;
    d.Reset();
    EXPECT_EQ(d.id, "");
    EXPECT_EQ(d.placement, "");
    EXPECT_FALSE(d.data.has_value());
    EXPECT_TRUE(d.isLoaded && d.isRequesting);
    EXPECT_EQ(d.number, 3);
}

TEST_F(AdsTest, InitValidatesStartsTheServiceWithTheKeyAndForwardsPauses) {
    Standard();
    EXPECT_EQ(ads.validations, 1);
    EXPECT_EQ(ads.initKeys, std::vector<std::string>{"test-key"});
    EXPECT_TRUE(network->isInited);
    ASSERT_TRUE(network->rewardedData && network->interstitialData);
    // Both slots exist from initialisation on, before any request has filled them in.
    EXPECT_EQ(network->rewardedData->id, "");
    // Each change of the pause state is forwarded once, so one pause and one resume give exactly
    // {true, false}.
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(ads.pauses, (std::vector<bool>{true, false}));
}

// The whole road of one rewarded ad: requester's id and payload on every event, in the service's order.
TEST_F(AdsTest, ARewardedAdWatchedToTheEndReachesTheRequester) {
    AdsManager* m = Standard();
    // Only the fake's flag is set; no availability callback is raised. The show still goes
    // through, so the network asks the service at that moment and does not rely on the slot's
    // isLoaded.
    ads.rewardedAvailable = true;
    auto request = std::make_shared<AdsData>("AdRewardDiamond", "free_diamond_result", 40);
    m->Rewarded_Show(request);
    EXPECT_EQ(ads.rewardedShows, std::vector<std::string>{""});
    EXPECT_TRUE(log.Contains("Ads_Mediation, Rewarded_Show: AdRewardDiamond"));
    ASSERT_FALSE(analytics->events.empty());
    // The click is logged when the ad is asked for, before it is known whether a video can play.
    EXPECT_EQ(analytics->events[0].name, "rewarded_ads_click");
    ASSERT_EQ(analytics->events[0].data.size(), 1u);
    EXPECT_EQ(analytics->events[0].data[0].first, "placement");
    EXPECT_EQ(analytics->events[0].data[0].second, vk::AnalyticsValue("free_diamond_result"));

    // Success arrives between open and close, so a requester can grant its reward without waiting
    // for the ad to close.
    ads.PlayRewardedToTheEnd();
    EXPECT_EQ(Events(), (std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_OPEN, ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS,
                                                ADS_EVENT::REWARDED_ADS_CLOSE}));
    for (const Heard& h : listener->heard) {
        EXPECT_EQ(h.id, "AdRewardDiamond");
        EXPECT_EQ(h.placement, "free_diamond_result");
        EXPECT_EQ(h.record, network->rewardedData.get());  // the slot, not the request
    }
    // DataAs gives a pointer that is null when the payload is missing or of another type, so it
    // has to be asserted before the next line reads through it. The 40 passed with the request has
    // reached the slot unchanged.
    ASSERT_NE(vk::DataAs<int>(network->rewardedData->data), nullptr);
    EXPECT_EQ(*vk::DataAs<int>(network->rewardedData->data), 40);
    EXPECT_EQ(AnalyticsNames(), (std::vector<std::string>{"rewarded_ads_click", "rewarded_ads_open",
                                                          "rewarded_ads_show_success", "rewarded_ads_close"}));

    // A video that comes back later still carries the last requester's id.
    listener->heard.clear();
    // Raised without a new request: the slot keeps the id after the ad has closed.
    ads.onRewardedVideoAvailabilityChanged.Raise(true);
    ASSERT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_LOAD_SUCCESS});
    EXPECT_EQ(listener->heard[0].id, "AdRewardDiamond");
    EXPECT_TRUE(network->rewardedData->isLoaded);
    // Availability going away only updates the slot.
    ads.onRewardedVideoAvailabilityChanged.Raise(false);
    EXPECT_EQ(listener->heard.size(), 1u);
    EXPECT_FALSE(network->rewardedData->isLoaded);
}

TEST_F(AdsTest, NoVideoGivesTheRequesterItsOwnRecordWithANotice) {
    AdsManager* m = Standard();
    // The table is tab-separated with a header row. Row 24 holds the notice's message and must be
    // loaded before the request that triggers the popup.
    Localization::Init("key\tEnglish\n24\tNo video right now\n", "English");
    auto request = std::make_shared<AdsData>("ShowAdForContinue", "continue");
    m->Rewarded_Show(request);
    EXPECT_TRUE(ads.rewardedShows.empty());
    ASSERT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE});
    // No ad started, so the requester gets back the very record it passed in, not the network's
    // slot as with a video that plays.
    EXPECT_EQ(listener->heard[0].record, request.get());
    EXPECT_TRUE(log.Contains("Ads_Mediation, Rewarded_Show Fail: isLoaded == false"));
    EXPECT_EQ(AnalyticsNames(), (std::vector<std::string>{"rewarded_ads_click", "rewarded_ads_not_available"}));
    // The popup needs some frames to appear; 30 frames are half a second at the 60 frames per
    // second these tests count with.
    Frames(30);
    ASSERT_TRUE(NoticeShown());
    EXPECT_EQ(Notice()->title->text, "NOTICE");
    EXPECT_EQ(Notice()->message->text, "No video right now");
    EXPECT_FALSE(Notice()->cancelBtn->gameObject()->activeSelf());  // Ok only
}

// An id is what makes an event worth relaying. Without one the ad still plays and the refusal is
// still logged and shown, but the listener hears nothing.
TEST_F(AdsTest, RequestsWithoutAnIdPlayButAreNotRelayed) {
    AdsManager* m = Standard();
    ads.rewardedAvailable = true;
    m->Rewarded_Show(std::make_shared<AdsData>("", "nowhere"));
    ads.PlayRewardedToTheEnd();
    EXPECT_EQ(ads.rewardedShows.size(), 1u);
    EXPECT_TRUE(listener->heard.empty());

    ads.rewardedAvailable = false;
    m->Rewarded_Show(std::make_shared<AdsData>("", "nowhere"));
    // A null request takes the same refusal path as one with an empty id.
    m->Rewarded_Show(nullptr);
    EXPECT_TRUE(listener->heard.empty());
    Frames(30);
    EXPECT_TRUE(NoticeShown());  // the player is still told
    // A refused show logs two events, the click and then the refusal. So the last entry is the
    // null request's refusal, and the one before it is its click.
    EXPECT_EQ(analytics->events.back().name, "rewarded_ads_not_available");
    // A null request logs the click with an empty placement.
    EXPECT_EQ(analytics->events[analytics->events.size() - 2].data[0].second, vk::AnalyticsValue(""));
}

// A refusal does not end the search: the next network in the list gets the same request. The first
// network's refusal is relayed and brings up the notice all the same, even though the second one
// plays a video.
TEST_F(AdsTest, TheNextNetworkIsAskedWhenTheFirstHasNoVideo) {
    vk::FakeAdsMediation second;
    second.rewardedAvailable = true;
    Ads_Mediation *a = nullptr, *b = nullptr;
    {
        vk::ActivationBatch batch;
        a = Network(ads);
        b = Network(second);
    }
    AdsManager* m = Facade({a, b});
    m->OnAdsEvent.Join(listener, &Listener::OnAdsEvent);
    m->Rewarded_Show(std::make_shared<AdsData>("GetFreeRevive", "get_free_revive"));
    EXPECT_TRUE(ads.rewardedShows.empty());
    EXPECT_EQ(second.rewardedShows.size(), 1u);
    EXPECT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE});
    // The request is copied into the slot of the network that accepted it, so later callbacks of
    // that service carry this id.
    EXPECT_EQ(b->rewardedData->id, "GetFreeRevive");
    Frames(30);
    EXPECT_TRUE(NoticeShown());
}

TEST_F(AdsTest, NoneFromANetworkIsDropped) {
    Standard();
    // Two ways to be dropped: the code NONE with a usable record, and a usable code with no
    // record. The last call has both a real code and an id, and passes.
    network->HandleAds_Event(ADS_EVENT::NONE, std::make_shared<AdsData>("X", ""));
    network->HandleAds_Event(ADS_EVENT::BANNER_SHOW, nullptr);
    EXPECT_TRUE(listener->heard.empty());
    network->HandleAds_Event(ADS_EVENT::BANNER_SHOW, std::make_shared<AdsData>("X", ""));
    EXPECT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::BANNER_SHOW});
}

// The continue offer waits for its video; a show the service reports as failed must free it.
TEST_F(AdsTest, AShowTheServiceReportsFailedReachesTheRequester) {
    AdsManager* m = Standard();
    ads.rewardedAvailable = true;
    m->Rewarded_Show(std::make_shared<AdsData>("ShowAdForContinue", "continue"));
    // Fails without an open event first. The request was already copied into the slot when the
    // show was asked for, so the failure still finds its requester.
    ads.onRewardedVideoAdShowFailed.Raise("device busy");
    ASSERT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_SHOW_FAILED});
    EXPECT_EQ(listener->heard[0].id, "ShowAdForContinue");
    EXPECT_EQ(AnalyticsNames().back(), "rewarded_ads_show_failed");
}

TEST_F(AdsTest, InterstitialSlotAndShowRules) {
    AdsManager* m = Standard(Config(0));  // no preloading: only the calls below
    // One reference serves the whole test, because the network updates this record in place.
    AdsData& slot = *network->interstitialData;

    // Idle and nothing ready: a load starts.
    network->Interstitial_Request();
    EXPECT_EQ(ads.interstitialLoads, 1);
    EXPECT_TRUE(slot.isRequesting);
    EXPECT_TRUE(log.Contains("Interstitial_Request!"));
    // While requesting: no second load.
    network->Interstitial_Request();
    EXPECT_EQ(ads.interstitialLoads, 1);
    // A failure takes the slot back to idle; the next request loads again.
    ads.onInterstitialAdLoadFailed.Raise("no fill");
    // Idle means neither requesting nor loaded, the one state in which a request may start a load.
    EXPECT_FALSE(slot.isRequesting || slot.isLoaded);
    network->Interstitial_Request();
    EXPECT_EQ(ads.interstitialLoads, 2);
    // The flag and the callback do different jobs: the flag answers the network when it asks
    // whether an ad can be shown, and the callback moves the slot from requesting to loaded. Both
    // are needed to imitate a finished load.
    ads.interstitialReady = true;
    ads.onInterstitialAdReady.Raise();
    EXPECT_FALSE(slot.isRequesting);
    EXPECT_TRUE(slot.isLoaded);
    // Ready already: no load.
    network->Interstitial_Request();
    EXPECT_EQ(ads.interstitialLoads, 2);

    auto request = std::make_shared<AdsData>("Interstitial_Show_ResultScreen", "");
    m->Interstitial_Show(request);
    EXPECT_EQ(ads.interstitialShows, std::vector<std::string>{""});
    EXPECT_EQ(slot.id, "Interstitial_Show_ResultScreen");
    EXPECT_TRUE(log.Contains("Ads_Mediation, Interstitial_Show: Interstitial_Show_ResultScreen"));
    ads.onInterstitialAdOpened.Raise();
    ads.onInterstitialAdClosed.Raise();
    EXPECT_EQ(Events(), (std::vector<ADS_EVENT>{ADS_EVENT::INTERSTITIAL_OPEN, ADS_EVENT::INTERSTITIAL_CLOSE}));

    // Nothing ready: 23 with the caller's own record, and no load is started.
    listener->heard.clear();
    ads.interstitialReady = false;
    m->Interstitial_Show(request);
    ASSERT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::INTERSTITIAL_NOT_AVAILABLE});
    EXPECT_EQ(listener->heard[0].record, request.get());
    // Still 2, from the first request and the retry after the failure; a refused show only reports
    // and leaves loading to others.
    EXPECT_EQ(ads.interstitialLoads, 2);
    EXPECT_TRUE(log.Contains("Ads_Mediation, Interstitial_Show Fail: IsLoaded() == false"));
    Frames(30);
    EXPECT_FALSE(NoticeShown());  // only a missing video tells the player
}

// The switches count only while TestTool::opened is true. In the first row both are on but the
// panel was not opened, so the interstitial shows; in the second, opening it with remove ads on
// stops the show.
TEST_F(AdsTest, TheDeveloperSwitchesStopInterstitialsOnlyOnceThePanelWasOpened) {
    AdsManager* m = Standard(Config(0));
    ads.interstitialReady = ads.rewardedAvailable = true;
    TestTool* tool = nullptr;
    {
        vk::ActivationBatch batch;
        tool = vk::CreateObject("TestTool")->AddComponent<TestTool>();
        tool->allowed = true;
    }

    struct Case {
        const char* what;
        bool open, removeAds, devMode;
        bool shows;
    };
    const Case cases[] = {
        {"switches on, panel never opened", false, true, true, true},
        {"remove ads", true, true, false, false},
        {"developer mode", true, false, true, false},
        {"both off after opening", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is static and a row may have set it, so it is cleared to keep each row
        // independent of the one before.
        TestTool::opened = false;
        tool->removeAds = c.removeAds;
        tool->devMode = c.devMode;
        if (c.open) TestTool::Open();
        // The fake keeps its record across rows, so each row compares the count before and after
        // its own call.
        std::size_t shows = ads.interstitialShows.size();
        listener->heard.clear();
        m->Interstitial_Show(std::make_shared<AdsData>("Interstitial_Show_ResultScreen", ""));
        EXPECT_EQ(ads.interstitialShows.size() - shows, c.shows ? 1u : 0u);
        // A switched-off interstitial is silent: the requester hears nothing, not even the "not
        // available" event.
        if (!c.shows) {
            EXPECT_TRUE(listener->heard.empty());
        }
        // Rewarded ads are never switched off.
        std::size_t rewarded = ads.rewardedShows.size();
        m->Rewarded_Show(std::make_shared<AdsData>("WatchAdsReward", "free_diamond"));
        EXPECT_EQ(ads.rewardedShows.size() - rewarded, 1u);
    }
}

// A load the service never answers used to hold the slot in "requesting" for the rest of the run.
TEST_F(AdsTest, AnInterstitialLoadWithoutAnswerTimesOut) {
    Standard(Config(0));
    AdsData& slot = *network->interstitialData;
    network->Interstitial_Request();
    ASSERT_TRUE(slot.isRequesting);
    // 60 * 29 frames are 29 seconds, still within the limit. The 61 that follow bring the total to
    // 1801 frames, just over 30 seconds, and by then the slot must be free.
    Frames(60 * 29);
    EXPECT_TRUE(slot.isRequesting);
    Frames(61);
    EXPECT_FALSE(slot.isRequesting);
    // A timeout is logged under the same name as a load the service reports as failed.
    EXPECT_EQ(AnalyticsNames().back(), "interstitial_load_failed");
    network->Interstitial_Request();
    EXPECT_EQ(ads.interstitialLoads, 2);

    // An answered load is not touched by its old timer.
    ads.interstitialReady = true;
    ads.onInterstitialAdReady.Raise();
    // The count is taken after the answer, so a timer that still fired in the next 31 seconds
    // would show up as an extra event.
    std::size_t events = analytics->events.size();
    Frames(60 * 31);
    EXPECT_TRUE(slot.isLoaded);
    EXPECT_EQ(analytics->events.size(), events);
}

// The accumulator grows by one frame per wake-up: about 60 wake-ups per request cycle.
TEST_F(AdsTest, PreloadCyclesFollowDelayRequest) {
    struct Case {
        const char* what;
        int totalCache;
        float delayRequest;
        bool reachable;
        double seconds;
        int loads;
        int tolerance;
    };
    const Case cases[] = {
        {"every frame", 2, 0, true, 10.2, 10, 1},
        {"every second", 2, 1, true, 130, 2, 0},
        {"no cache", 0, 0, true, 10, 0, 0},
        {"offline", 2, 0, false, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vk::FakeAdsMediation service;
        // Set before the network is built and initialised, so the loop sees this row's
        // reachability from its first wake-up.
        vk::Network::SetReachableOverride(c.reachable);
        Ads_Mediation* n = nullptr;
        {
            vk::ActivationBatch batch;
            n = Network(service, Config(c.totalCache, c.delayRequest));
        }
        // There is no facade here to start the network, so the test does it.
        n->Init();
        int frames = static_cast<int>(c.seconds * 60);
        for (int i = 0; i < frames; ++i) {
            Frame();
            // Answer each load at once, so the next cycle loads again.
            if (n->interstitialData->isRequesting) service.onInterstitialAdLoadFailed.Raise("no fill");
        }
        EXPECT_NEAR(service.interstitialLoads, c.loads, c.tolerance);
        // The network points at the service declared in this loop. It is destroyed, and a frame
        // run to complete that, before the service goes out of scope.
        vk::Destroy(n->gameObject());
        Frame();
    }
}

TEST_F(AdsTest, ASecondFacadeGoesAndTheFirstKeepsItsNetworks) {
    AdsManager* first = Standard();
    vk::FakeAdsMediation other;
    Ads_Mediation* n = nullptr;
    {
        vk::ActivationBatch batch;
        n = Network(other);
    }
    // A Ref turns false once its object is destroyed, whereas a plain pointer could not be tested
    // after the frame below.
    vk::Ref<AdsManager> second = Facade({n});
    Frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(AdsManager::Instance(), first);
    // The losing facade must not start its networks; a second start would hand the key to another
    // service.
    EXPECT_TRUE(other.initKeys.empty());
    EXPECT_EQ(ads.initKeys.size(), 1u);
}

TEST_F(AdsTest, AMissingConfigLeavesTheNetworkOffAndHarmless) {
    // An empty config, so starting the facade logs the problem and never reaches the service.
    AdsManager* m = Standard(std::nullopt);
    EXPECT_TRUE(log.Contains("no adsConfig"));
    EXPECT_FALSE(network->isInited);
    EXPECT_TRUE(ads.initKeys.empty());
    // Two seconds of frames give a preload loop time to show itself; the load count at the end
    // must still be 0.
    Frames(120);
    m->Rewarded_Show(std::make_shared<AdsData>("WatchAdsReward", "free_diamond"));
    // The requester is answered as if no video were available, so code waiting for an event is not
    // left hanging.
    EXPECT_EQ(Events(), std::vector<ADS_EVENT>{ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE});
    m->Interstitial_Show(std::make_shared<AdsData>("Interstitial_Show_ResultScreen", ""));
    EXPECT_EQ(ads.interstitialShows.size(), 0u);
    EXPECT_EQ(ads.interstitialLoads, 0);
}

}  // namespace
