#pragma once
// The ads mediation service: one rewarded-video and one interstitial line,
// readiness checks, and result callbacks that always arrive on the main
// thread, in a frame after the call that caused them.
//
//   auto& ads = vk::AdsMediationService::Default();
//   ads.ValidateIntegration();
//   ads.Init(appKey);
//   ads.onRewardedVideoAdRewarded.Join(this, &Network::OnRewarded);
//   if (ads.IsRewardedVideoAvailable()) ads.ShowRewardedVideo();
//
// The desktop back end shows in-house ads (see ads_inhouse.hpp); tests use
// FakeAdsMediation (ads_fake.hpp).
#include <memory>
#include <string>

#include "platform/engine/event.hpp"

namespace vk {

class AdsMediationService {
  public:
    virtual ~AdsMediationService() = default;

    // Checks the set-up and logs what it finds.
    virtual void ValidateIntegration() = 0;
    // Starts the service; nothing loads before it. An empty key leaves it off.
    virtual void Init(const std::string& appKey) = 0;

    virtual bool IsInterstitialReady() = 0;
    // Answers later with onInterstitialAdReady or onInterstitialAdLoadFailed.
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial(const std::string& placement = "") = 0;

    // Rewarded videos load by themselves once the service runs.
    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo(const std::string& placement = "") = 0;

    // The application went to the background (true) or came back.
    virtual void OnApplicationPause(bool paused) = 0;

    // Rewarded video.
    Event<> onRewardedVideoAdOpened;
    Event<> onRewardedVideoAdClosed;
    Event<bool> onRewardedVideoAvailabilityChanged;
    Event<> onRewardedVideoAdStarted;
    Event<> onRewardedVideoAdEnded;
    Event<const std::string&> onRewardedVideoAdRewarded;    // placement
    Event<const std::string&> onRewardedVideoAdShowFailed;  // error
    Event<const std::string&> onRewardedVideoAdClicked;     // placement
    // Interstitial.
    Event<> onInterstitialAdReady;
    Event<const std::string&> onInterstitialAdLoadFailed;  // error
    Event<> onInterstitialAdShowSucceeded;
    Event<const std::string&> onInterstitialAdShowFailed;  // error
    Event<> onInterstitialAdClicked;
    Event<> onInterstitialAdOpened;
    Event<> onInterstitialAdClosed;

    // Expires with the service, so a client that outlives it leaves nothing behind.
    std::weak_ptr<const void> life() const { return life_; }

    // The process's service (the in-house desktop one unless a test replaced it).
    static AdsMediationService& Default();
    // Null puts a fresh in-house service back.
    static void SetDefault(std::unique_ptr<AdsMediationService> service);

  private:
    std::shared_ptr<const void> life_ = std::make_shared<int>(0);
};

}  // namespace vk
