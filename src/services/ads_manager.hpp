#pragma once
// The ads facade and its networks. A requester builds an AdsData with its own
// id and asks the facade; every outcome comes back on AdsManager::OnAdsEvent
// with the network slot's record, whose id, placement and data are the ones
// of the request last shown. Listeners act only on their own id:
//
//   AdsManager::Instance()->OnAdsEvent.Join(this, &MyButton::OnAdsEvent);   // OnEnable
//   AdsManager::Instance()->OnAdsEvent.Leave(this, &MyButton::OnAdsEvent);  // OnDisable
//   AdsManager::Instance()->Rewarded_Show(std::make_shared<AdsData>("WatchAdsReward", "free_diamond"));
//
//   void MyButton::OnAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
//       if (!data || data->id != "WatchAdsReward") return;
//       if (event == ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS) Grant();
//   }
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton_mono.hpp"
#include "platform/engine/any.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/routine.hpp"

namespace vk {
class AdsMediationService;
}

enum class ADS_EVENT : std::int32_t {
    NONE = 0,
    BANNER_REQUEST,
    BANNER_REQUEST_FAILED,
    BANNER_REQUEST_SUCCESS,
    BANNER_READY,
    BANNER_NOT_READY,
    BANNER_SHOW,
    BANNER_HIDE,
    BANNER_CLICK,
    INTERSTITIAL_REQUEST,
    INTERSTITIAL_LOAD_SUCCESS,  // 10
    INTERSTITIAL_LOAD_FAILED,
    INTERSTITIAL_SHOW_CALLED,
    INTERSTITIAL_OPEN,
    INTERSTITIAL_SHOW_SUCCESS,
    INTERSTITIAL_SHOW_FAILED,
    INTERSTITIAL_SHOW_EXPIRED,
    INTERSTITIAL_SCHEDULE_CHECK_EXPIRED,
    INTERSTITIAL_CLICK,
    INTERSTITIAL_CLOSE,
    INTERSTITIAL_REWARD_RECEIVED,  // 20
    INTERSTITIAL_SHOW_READY,
    INTERSTITIAL_SHOW_NOTREADY,
    INTERSTITIAL_NOT_AVAILABLE,
    REWARDED_ADS_REQUEST,
    REWARDED_ADS_LOAD_SUCCESS,
    REWARDED_ADS_LOAD_FAILED,
    REWARDED_ADS_SHOW_CALLED,
    REWARDED_ADS_OPEN,
    REWARDED_ADS_SHOW_SUCCESS,  // the reward is granted on this one
    REWARDED_ADS_SHOW_FAILED,   // 30
    REWARDED_ADS_VIDEO_START,
    REWARDED_ADS_VIDEO_END,
    REWARDED_ADS_CLICK,
    REWARDED_ADS_CLOSE,
    REWARDED_ADS_REWARD_RECEIVED,
    REWARDED_ADS_SHOW_READY,
    REWARDED_ADS_SHOW_NOTREADY,
    REWARDED_ADS_NOT_AVAILABLE,  // 38
};

// One ad request.
struct AdsData {
    std::string id;         // the requester's id; empty: its events are not relayed
    std::string placement;  // where the ad was asked for (analytics)
    vk::Data data;          // the requester's payload, handed back with the events
    int number = 0;
    vk::Data ads;
    bool isRequesting = false;  // a load is in progress (interstitial slot)
    bool isLoaded = false;      // an ad is ready

    AdsData() = default;
    AdsData(std::string _id, std::string _placement, vk::Data _data = {})
        : id(std::move(_id)), placement(std::move(_placement)), data(std::move(_data)) {}
    // Empties the request part only; the flags stay.
    void Reset() {
        id.clear();
        placement.clear();
        data.reset();
    }
};
using AdsDataPtr = std::shared_ptr<AdsData>;
using AdsEvent = vk::Event<ADS_EVENT, const AdsDataPtr&>;

// A network's settings, set on the scene object.
struct AdsConfig {
    std::string name;
    std::string appIDAndroid;  // the application key given to the mediation service
    std::string appIDiOS;
    std::string bannerID_Android;
    std::string interstitialID_Android;
    std::string rewardedID_Android;
    std::string bannerID_iOS;
    std::string interstitialID_iOS;
    std::string rewardedID_iOS;
    int totalCache = 0;       // 0 or less: preloading stops
    float delayRequest = 0;   // seconds between two wake-ups of the preload routine
};

class AdsBase : public vk::Component {
  public:
    std::optional<AdsConfig> adsConfig;  // missing: the network stays off
    bool isInited = false;
    AdsEvent OnAdsEvent;

    AdsBase();

    virtual void Init() {}
    virtual AdsDataPtr Interstitial_Request() = 0;
    virtual bool Interstitial_Show(const AdsDataPtr& request) = 0;
    virtual void Interstitial_OnAdClosed(const void* sender, const void* args, ADS_EVENT event,
                                         const AdsDataPtr& data);
    virtual void Interstitial_OnAdLoaded(const void* sender, const void* args, ADS_EVENT event,
                                         const AdsDataPtr& data);
    virtual void Interstitial_OnAdFailedToLoad(const void* sender, const void* args, ADS_EVENT event,
                                               const AdsDataPtr& data);
    virtual void Interstitial_OnAdOpening(const void* sender, const void* args, ADS_EVENT event,
                                          const AdsDataPtr& data);
    virtual void Interstitial_OnNotAvailable(const void* sender, const void* args, ADS_EVENT event,
                                             const AdsDataPtr& data);
    virtual AdsDataPtr Rewarded_Request() = 0;
    virtual bool Rewarded_Show(const AdsDataPtr& request) = 0;
    virtual void Rewarded_OnAdLoaded(const void* sender, const void* args, ADS_EVENT event, const AdsDataPtr& data);
    virtual void Rewarded_OnAdFailedToLoad(const void* sender, const void* args, ADS_EVENT event,
                                           const AdsDataPtr& data);
    virtual void Rewarded_OnAdFailedToShow(const void* sender, const void* args, ADS_EVENT event,
                                           const AdsDataPtr& data);
    virtual void Rewarded_OnUserEarnedReward(const void* sender, const void* args, ADS_EVENT event,
                                             const AdsDataPtr& data);
    virtual void Rewarded_OnAdClosed(const void* sender, const void* args, ADS_EVENT event, const AdsDataPtr& data);
    virtual void Rewarded_OnAdOpening(const void* sender, const void* args, ADS_EVENT event,
                                      const AdsDataPtr& data);
    virtual void Rewarded_OnNotAvailable(const void* sender, const void* args, ADS_EVENT event,
                                         const AdsDataPtr& data);
    virtual void SetInited() { isInited = true; }
    virtual void HandleAds_Event(ADS_EVENT event, const AdsDataPtr& data);

    static bool HasInternet();
    // adsConfig's name, or the component's type name without one.
    std::string NetworkName() const;

  protected:
    void Report(const char* analyticsEvent, ADS_EVENT event, const AdsDataPtr& data);
};

// The network over the platform's ads mediation service.
class Ads_Mediation : public AdsBase {
  public:
    // A load the service never answers is given up after this long.
    static constexpr float kInterstitialLoadTimeout = 30;

    AdsDataPtr interstitialData;
    AdsDataPtr rewardedData;
    // Null: the process's service.
    vk::AdsMediationService* service = nullptr;

    void Init() override;
    AdsDataPtr Interstitial_Request() override;
    bool Interstitial_Show(const AdsDataPtr& request) override;
    AdsDataPtr Rewarded_Request() override;
    bool Rewarded_Show(const AdsDataPtr& request) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    vk::Routine GetAds();

    // The service's callbacks.
    void OnRewardedVideoAdOpened();
    void OnRewardedVideoAdClosed();
    void OnRewardedVideoAvailabilityChanged(bool available);
    void OnRewardedVideoAdStarted() {}
    void OnRewardedVideoAdEnded() {}
    void OnRewardedVideoAdRewarded(const std::string& placement);
    void OnRewardedVideoAdShowFailed(const std::string& error);
    void OnRewardedVideoAdClicked(const std::string&) {}
    void OnInterstitialAdReady();
    void OnInterstitialAdLoadFailed(const std::string& error);
    void OnInterstitialAdShowSucceeded() {}
    void OnInterstitialAdShowFailed(const std::string&) {}
    void OnInterstitialAdClicked() {}
    void OnInterstitialAdOpened();
    void OnInterstitialAdClosed();

  private:
    vk::AdsMediationService& Service() const;
    void LeaveService();
    vk::AdsMediationService* joined_ = nullptr;
    std::weak_ptr<const void> joinedLife_;
    std::vector<std::uint64_t> tokens_;
    int loadSerial_ = 0;
};

class AdsManager : public SingletonMono<AdsManager> {
  public:
    // The networks in the order of preference, set on the scene object.
    std::vector<vk::Ref<AdsBase>> adsItems;
    AdsEvent OnAdsEvent;

    AdsManager();
    void Awake() override;

    void Interstitial_Show(const AdsDataPtr& request);
    void Rewarded_Show(const AdsDataPtr& request);
    void OnItemAdsEvent(ADS_EVENT event, const AdsDataPtr& data);
};
