#pragma once
// A scriptable ads service for tests: readiness is set by hand, calls are
// counted, and every callback fires when the test says so.
#include <string>
#include <vector>

#include "platform/services/ads.hpp"

namespace vk {

class FakeAdsMediation final : public AdsMediationService {
  public:
    bool interstitialReady = false;
    bool rewardedAvailable = false;

    int validations = 0;
    std::vector<std::string> initKeys;
    int interstitialLoads = 0;
    std::vector<std::string> interstitialShows;  // placements
    std::vector<std::string> rewardedShows;
    std::vector<bool> pauses;

    void ValidateIntegration() override { ++validations; }
    void Init(const std::string& appKey) override { initKeys.push_back(appKey); }
    bool IsInterstitialReady() override { return interstitialReady; }
    void LoadInterstitial() override { ++interstitialLoads; }
    void ShowInterstitial(const std::string& placement) override { interstitialShows.push_back(placement); }
    bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
    void ShowRewardedVideo(const std::string& placement) override { rewardedShows.push_back(placement); }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }

    // The service's own order for a video watched to the end.
    void PlayRewardedToTheEnd() {
        onRewardedVideoAdOpened.Raise();
        onRewardedVideoAdStarted.Raise();
        onRewardedVideoAdEnded.Raise();
        onRewardedVideoAdRewarded.Raise("DefaultRewardedVideo");
        onRewardedVideoAdClosed.Raise();
    }
};

}  // namespace vk
