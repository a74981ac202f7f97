/*
 * Turns ad requests into calls on the mediation service, and the service's callbacks into events
 * for the requester. AdsManager asks its networks in list order until one shows an ad.
 * Ads_Mediation keeps one interstitial and one rewarded slot, copies the request into the slot and
 * starts the show. Callbacks that report an outcome pass through the Interstitial_On and
 * Rewarded_On handlers to Report, which logs to analytics and raises the network's own event;
 * AdsManager relays it when the record carries an id. Init has to come first, since it joins the
 * callbacks and starts the routine that preloads interstitials.
 */
#include "services/ads_manager.hpp"

#include <typeinfo>

#include "core/localization.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/time.hpp"
#include "platform/net/reachability.hpp"
#include "platform/services/ads.hpp"
#include "services/analytic_helper.hpp"
#include "services/test_tool.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"

namespace {
// Analytics is optional: without a helper instance the entry is dropped and the ad flow goes on.
// Parameters alternate key and value, as in "placement", "free_diamond".
void LogAnalytics(const char* event, const AnalyticParams& parameters = {}) {
    if (AnalyticHelper* analytics = AnalyticHelper::Instance()) analytics->Log(event, parameters);
}
}  // namespace

// ---------------------------------------------------------------- AdsBase

AdsBase::AdsBase() {
    // Raising never finds the event empty.
    OnAdsEvent.Join([](ADS_EVENT, const AdsDataPtr&) {});
}

bool AdsBase::HasInternet() { return vk::Network::IsReachable(); }

std::string AdsBase::NetworkName() const { return adsConfig ? adsConfig->name : "Ads_Mediation"; }

// The handlers below all end here. The analytics entry is written before the event is raised, so
// whatever a listener logs in answer comes after it.
void AdsBase::Report(const char* analyticsEvent, ADS_EVENT event, const AdsDataPtr& data) {
    LogAnalytics(analyticsEvent);
    HandleAds_Event(event, data);
}

void AdsBase::HandleAds_Event(ADS_EVENT event, const AdsDataPtr& data) {
    if (!OnAdsEvent.empty()) OnAdsEvent.Raise(event, data);
}

using EN = AnalyticHelper::EventName;

// These handlers ignore sender and args; the event kind and the record are what travels on. A
// handler fixes just the analytics name, while the caller supplies the ADS_EVENT, so the two have
// to be kept in step by hand.
void AdsBase::Interstitial_OnAdClosed(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::INTERSTITIAL_CLOSE, e, d);
}
void AdsBase::Interstitial_OnAdLoaded(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::INTERSTITIAL_LOAD_SUCCESS, e, d);
}
void AdsBase::Interstitial_OnAdFailedToLoad(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::INTERSTITIAL_LOAD_FAILED, e, d);
}
void AdsBase::Interstitial_OnAdOpening(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::INTERSTITIAL_OPEN, e, d);
}
void AdsBase::Interstitial_OnNotAvailable(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::INTERSTITIAL_NOT_AVAILABLE, e, d);
}
void AdsBase::Rewarded_OnAdLoaded(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::REWARDED_ADS_LOAD_SUCCESS, e, d);
}
void AdsBase::Rewarded_OnAdFailedToLoad(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::REWARDED_ADS_LOAD_FAILED, e, d);
}
void AdsBase::Rewarded_OnAdFailedToShow(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::REWARDED_ADS_SHOW_FAILED, e, d);
}
void AdsBase::Rewarded_OnUserEarnedReward(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::REWARDED_ADS_SHOW_SUCCESS, e, d);
}
// A close says nothing about a reward: it is reported apart from Rewarded_OnUserEarnedReward, so a
// listener must not grant on it.
void AdsBase::Rewarded_OnAdClosed(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::REWARDED_ADS_CLOSE, e, d);
}
void AdsBase::Rewarded_OnAdOpening(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::REWARDED_ADS_OPEN, e, d);
}
void AdsBase::Rewarded_OnNotAvailable(const void*, const void*, ADS_EVENT e, const AdsDataPtr& d) {
    Report(EN::REWARDED_ADS_NOT_AVAILABLE, e, d);
}

// ---------------------------------------------------------------- Ads_Mediation

vk::AdsMediationService& Ads_Mediation::Service() const {
    return service ? *service : vk::AdsMediationService::Default();
}

// The order matters: the service is started, old joins are dropped, the slots and new joins are
// made, and then the preload routine starts, which asks for isInited after its first wait.
void Ads_Mediation::Init() {
    if (!adsConfig) {
        // Returning here leaves isInited false and no callback joined.
        vk::Log::Error(NetworkName() + ": no adsConfig is set; this network stays off");
        return;
    }
    vk::AdsMediationService& ads = Service();
    ads.ValidateIntegration();
    ads.Init(adsConfig->appIDAndroid);

    // Must run while joined_ still points to the service of an earlier Init. Joins left in place
    // would make its callbacks arrive twice.
    LeaveService();
    joined_ = &ads;
    // A raw pointer can't tell whether the service still exists; this weak reference lets
    // LeaveService find out.
    joinedLife_ = ads.life();
    rewardedData = std::make_shared<AdsData>("", "");
    tokens_.push_back(ads.onRewardedVideoAdOpened.Join(this, &Ads_Mediation::OnRewardedVideoAdOpened));
    tokens_.push_back(ads.onRewardedVideoAdClosed.Join(this, &Ads_Mediation::OnRewardedVideoAdClosed));
    tokens_.push_back(
        ads.onRewardedVideoAvailabilityChanged.Join(this, &Ads_Mediation::OnRewardedVideoAvailabilityChanged));
    tokens_.push_back(ads.onRewardedVideoAdStarted.Join(this, &Ads_Mediation::OnRewardedVideoAdStarted));
    tokens_.push_back(ads.onRewardedVideoAdEnded.Join(this, &Ads_Mediation::OnRewardedVideoAdEnded));
    tokens_.push_back(ads.onRewardedVideoAdRewarded.Join(this, &Ads_Mediation::OnRewardedVideoAdRewarded));
    tokens_.push_back(ads.onRewardedVideoAdShowFailed.Join(this, &Ads_Mediation::OnRewardedVideoAdShowFailed));
    tokens_.push_back(ads.onRewardedVideoAdClicked.Join(this, &Ads_Mediation::OnRewardedVideoAdClicked));
    interstitialData = std::make_shared<AdsData>("", "");
    tokens_.push_back(ads.onInterstitialAdReady.Join(this, &Ads_Mediation::OnInterstitialAdReady));
    tokens_.push_back(ads.onInterstitialAdLoadFailed.Join(this, &Ads_Mediation::OnInterstitialAdLoadFailed));
    tokens_.push_back(ads.onInterstitialAdShowSucceeded.Join(this, &Ads_Mediation::OnInterstitialAdShowSucceeded));
    tokens_.push_back(ads.onInterstitialAdShowFailed.Join(this, &Ads_Mediation::OnInterstitialAdShowFailed));
    tokens_.push_back(ads.onInterstitialAdClicked.Join(this, &Ads_Mediation::OnInterstitialAdClicked));
    tokens_.push_back(ads.onInterstitialAdOpened.Join(this, &Ads_Mediation::OnInterstitialAdOpened));
    tokens_.push_back(ads.onInterstitialAdClosed.Join(this, &Ads_Mediation::OnInterstitialAdClosed));
    SetInited();
    StartCoroutine(GetAds());
}

// Takes this component off the service's events and forgets the service. With nothing joined it
// just clears its own state, so Init can call it the first time too.
void Ads_Mediation::LeaveService() {
    // Once the service's life has expired, joined_ must not be dereferenced, and its events are
    // gone with it.
    if (!joined_ || joinedLife_.expired()) {
        joined_ = nullptr;
        tokens_.clear();
        return;
    }
    // The tokens were handed out in the order joined in Init.
    vk::AdsMediationService& ads = *joined_;
    // i walks the tokens in step with the calls below: tokens_[0] belongs to
    // onRewardedVideoAdOpened, tokens_[8] to onInterstitialAdReady. An event added to Init needs
    // its leave at the same place here, or the later tokens go to the wrong events.
    std::size_t i = 0;
    auto leave = [&](auto& event) {
        if (i < tokens_.size()) event.Leave(tokens_[i++]);
    };
    leave(ads.onRewardedVideoAdOpened);
    leave(ads.onRewardedVideoAdClosed);
    leave(ads.onRewardedVideoAvailabilityChanged);
    leave(ads.onRewardedVideoAdStarted);
    leave(ads.onRewardedVideoAdEnded);
    leave(ads.onRewardedVideoAdRewarded);
    leave(ads.onRewardedVideoAdShowFailed);
    leave(ads.onRewardedVideoAdClicked);
    leave(ads.onInterstitialAdReady);
    leave(ads.onInterstitialAdLoadFailed);
    leave(ads.onInterstitialAdShowSucceeded);
    leave(ads.onInterstitialAdShowFailed);
    leave(ads.onInterstitialAdClicked);
    leave(ads.onInterstitialAdOpened);
    leave(ads.onInterstitialAdClosed);
    tokens_.clear();
    joined_ = nullptr;
}

// The joins hold this component's address, so they have to be gone before it is.
void Ads_Mediation::OnDestroy() { LeaveService(); }

// Starts a load unless one is running or an ad is ready, and returns the shared slot at once. The
// outcome arrives later through OnInterstitialAdReady or OnInterstitialAdLoadFailed; an ad that is
// already ready raises no event here.
AdsDataPtr Ads_Mediation::Interstitial_Request() {
    if (!interstitialData) interstitialData = std::make_shared<AdsData>("", "");
    if (interstitialData->isRequesting) return interstitialData;
    interstitialData->isLoaded = Service().IsInterstitialReady();
    if (interstitialData->isLoaded) return interstitialData;
    // Set before the load call, so that an answer given inside that call can clear it again. Set
    // afterwards, it would mark a finished load as running.
    interstitialData->isRequesting = true;
    interstitialData->isLoaded = false;
    Service().LoadInterstitial();
    vk::Log::Info("Interstitial_Request!");
    // A load the service never answers would keep the slot requesting for the rest of the run.
    int serial = ++loadSerial_;
    Invoke(
        kInterstitialLoadTimeout,
        [this, serial] {
            // The serial ties the timer to its own load. If load 1 is answered after 5 s and load
            // 2 starts at 10 s, the first timer fires at 30 s with serial 1 against 2 and leaves
            // the running load alone.
            if (serial != loadSerial_ || !interstitialData || !interstitialData->isRequesting) return;
            vk::Log::Warn(NetworkName() + ", Interstitial_Request: no answer in " +
                          std::to_string(static_cast<int>(kInterstitialLoadTimeout)) + " s");
            // Takes the same path as a failure reported by the service, so the slot is freed and
            // the event raised.
            OnInterstitialAdLoadFailed("time-out");
        },
        true);
    return interstitialData;
}

// Starts no load: readiness comes through OnRewardedVideoAvailabilityChanged. The slot is null
// until Init or Rewarded_Show makes it.
AdsDataPtr Ads_Mediation::Rewarded_Request() { return rewardedData; }

// True means the show was started, not that it succeeded; false lets AdsManager go on to the next
// network.
bool Ads_Mediation::Interstitial_Show(const AdsDataPtr& request) {
    if (!interstitialData) interstitialData = std::make_shared<AdsData>("", "");
    interstitialData->isLoaded = Service().IsInterstitialReady();
    if (!interstitialData->isLoaded) {
        // Passes the request, not the slot: the slot may still carry the id of the ad shown
        // before, and the refusal belongs to the new requester.
        Interstitial_OnNotAvailable(nullptr, nullptr, ADS_EVENT::INTERSTITIAL_NOT_AVAILABLE, request);
        vk::Log::Info(NetworkName() + ", Interstitial_Show Fail: IsLoaded() == false");
        return false;
    }
    // The slot takes over the request's identity before the show, because the callbacks hand out
    // the slot. With a null request the id stays empty and AdsManager does not relay the events.
    interstitialData->Reset();
    if (request) {
        interstitialData->id = request->id;
        interstitialData->placement = request->placement;
        interstitialData->data = request->data;
    }
    Service().ShowInterstitial("");
    vk::Log::Info(NetworkName() + ", Interstitial_Show: " + interstitialData->id);
    return true;
}

// Works like Interstitial_Show on the rewarded slot. Availability is asked of the service again,
// so the slot's flag need not be up to date.
bool Ads_Mediation::Rewarded_Show(const AdsDataPtr& request) {
    if (!rewardedData) rewardedData = std::make_shared<AdsData>("", "");
    rewardedData->isLoaded = Service().IsRewardedVideoAvailable();
    if (!rewardedData->isLoaded) {
        Rewarded_OnNotAvailable(nullptr, nullptr, ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE, request);
        vk::Log::Info(NetworkName() + ", Rewarded_Show Fail: isLoaded == false");
        return false;
    }
    rewardedData->Reset();
    if (request) {
        rewardedData->id = request->id;
        rewardedData->placement = request->placement;
        rewardedData->data = request->data;
    }
    Service().ShowRewardedVideo("");
    vk::Log::Info(NetworkName() + ", Rewarded_Show: " + rewardedData->id);
    return true;
}

void Ads_Mediation::OnApplicationPause(bool paused) { Service().OnApplicationPause(paused); }

// Preload loop that runs until adsConfig is gone or totalCache is 0 or less; either ends it for
// good, as nothing in the loop restarts it.
vk::Routine Ads_Mediation::GetAds() {
    float interval = 0;
    for (;;) {
        if (!adsConfig) co_return;
        co_await vk::WaitSeconds(adsConfig->delayRequest);
        // The settings may have been removed during the wait, and they are read again below.
        if (!adsConfig) co_return;
        if (HasInternet() && isInited) {
            if (adsConfig->totalCache <= 0) co_return;
            // One frame's time per wake-up, not the wait: with frames of 1/60 s a cycle
            // takes about 60 wake-ups.
            if (interval < 1) {
                // Wake-ups without internet add nothing. At 1/60 s a frame and a delayRequest of
                // 0.5 s, requests go out about every 30 s.
                interval += vk::Time::deltaTime();
            } else {
                interval = 0;
                Interstitial_Request();
                Rewarded_Request();
            }
        }
    }
}

void Ads_Mediation::OnRewardedVideoAdOpened() {
    Rewarded_OnAdOpening(nullptr, nullptr, ADS_EVENT::REWARDED_ADS_OPEN, rewardedData);
}

void Ads_Mediation::OnRewardedVideoAdClosed() {
    Rewarded_OnAdClosed(nullptr, nullptr, ADS_EVENT::REWARDED_ADS_CLOSE, rewardedData);
}

// Losing availability just updates the flag; an event goes out when a video becomes available.
void Ads_Mediation::OnRewardedVideoAvailabilityChanged(bool available) {
    if (!rewardedData) return;
    rewardedData->isLoaded = available;
    if (available) Rewarded_OnAdLoaded(nullptr, nullptr, ADS_EVENT::REWARDED_ADS_LOAD_SUCCESS, rewardedData);
}

void Ads_Mediation::OnRewardedVideoAdRewarded(const std::string&) {
    Rewarded_OnUserEarnedReward(nullptr, nullptr, ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS, rewardedData);
}

// Without this the requester (a continue offer waiting for its video) would wait forever.
void Ads_Mediation::OnRewardedVideoAdShowFailed(const std::string& error) {
    vk::Log::Info(NetworkName() + ", Rewarded show failed: " + error);
    Rewarded_OnAdFailedToShow(nullptr, nullptr, ADS_EVENT::REWARDED_ADS_SHOW_FAILED, rewardedData);
}

// The flags are settled before the event, so a listener sees the slot as it now is.
void Ads_Mediation::OnInterstitialAdReady() {
    if (!interstitialData) return;
    interstitialData->isRequesting = false;
    interstitialData->isLoaded = true;
    Interstitial_OnAdLoaded(nullptr, nullptr, ADS_EVENT::INTERSTITIAL_LOAD_SUCCESS, interstitialData);
}

// Also called by the time-out in Interstitial_Request. As isRequesting is cleared first, a
// listener that asks again from the event can start a new load.
void Ads_Mediation::OnInterstitialAdLoadFailed(const std::string&) {
    if (!interstitialData) return;
    interstitialData->isRequesting = false;
    interstitialData->isLoaded = false;
    Interstitial_OnAdFailedToLoad(nullptr, nullptr, ADS_EVENT::INTERSTITIAL_LOAD_FAILED, interstitialData);
}

void Ads_Mediation::OnInterstitialAdOpened() {
    Interstitial_OnAdOpening(nullptr, nullptr, ADS_EVENT::INTERSTITIAL_OPEN, interstitialData);
}

void Ads_Mediation::OnInterstitialAdClosed() {
    Interstitial_OnAdClosed(nullptr, nullptr, ADS_EVENT::INTERSTITIAL_CLOSE, interstitialData);
}

// ---------------------------------------------------------------- AdsManager

AdsManager::AdsManager() { OnAdsEvent.Join([](ADS_EVENT, const AdsDataPtr&) {}); }

// Joins the networks' events to OnItemAdsEvent; empty entries in the list are skipped.
void AdsManager::Awake() {
    if (!Claim()) return;
    for (auto& item : adsItems) {
        AdsBase* network = item.get();
        if (!network) continue;
        network->Init();
        // Leaving first keeps a network listed twice from being joined twice, which would relay
        // its events double.
        network->OnAdsEvent.Leave(this, &AdsManager::OnItemAdsEvent);
        network->OnAdsEvent.Join(this, &AdsManager::OnItemAdsEvent);
    }
}

// The first network that starts a show ends the search. With ads removed nothing is asked and no
// event is raised, so a caller must not wait for one.
void AdsManager::Interstitial_Show(const AdsDataPtr& request) {
    if (TestTool::IsRemoveAds()) return;
    for (auto& item : adsItems)
        if (AdsBase* network = item.get(); network && network->Interstitial_Show(request)) return;
}

// The click is logged once per call, before availability is known. Removed ads do not block this
// path, since the player asks for the reward.
void AdsManager::Rewarded_Show(const AdsDataPtr& request) {
    LogAnalytics(AnalyticHelper::EventName::REWARDED_ADS_CLICK, {"placement", request ? request->placement : ""});
    for (auto& item : adsItems)
        if (AdsBase* network = item.get(); network && network->Rewarded_Show(request)) return;
}

void AdsManager::OnItemAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
    if (event == ADS_EVENT::NONE) return;
    if (event == ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE) {
        if (PopupController* popups = PopupController::Instance.get())
            popups->Popup(PopupNames::CONFIRM,
                          ConfirmPopupData("NOTICE", Localization::Get("24", "Ads not available now!"), nullptr, false));
    }
    // Preloads made before any show have an empty id and stop here. The notice above comes before
    // this test, so it does not depend on an id.
    if (data && !data->id.empty()) OnAdsEvent.Raise(event, data);
}
