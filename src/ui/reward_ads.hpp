#pragma once
// Buttons that grant a reward for a watched rewarded ad: the home list's
// watch-ads cell, a reward button for any screen, and the "WatchAds" popup.
// Only the component that asked for an ad is rewarded, and once: two
// buttons on one screen do not both pay out for a single ad.
#include <cstdint>
#include <memory>

#include "platform/gui/scroller.hpp"
#include "services/ads_manager.hpp"
#include "ui/popup_controller.hpp"

namespace vk {
class Text;
}  // namespace vk

class ItemWatchAds : public vk::CellView {
  public:
    static constexpr const char* kRequestId = "WatchAdsReward";
    static constexpr int kReward = 5;

    // Bound to the cell's button.
    void WatchAdsReward();
    void HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data);
    void HandleRewardResult(ADS_EVENT event);

    void OnEnable() override;
    void OnDisable() override;

  private:
    static inline vk::Ref<ItemWatchAds> requester_;
};

class RewardAdClick : public vk::Component {
  public:
    enum class AdRewardType : std::int32_t { Diamond = 0, Life = 1 };
    static constexpr const char* kRequestId = "AdRewardClick";
    static constexpr int kReward = 5;

    AdRewardType adRewardType = AdRewardType::Diamond;  // set on the object

    void AdRewardClick();
    void HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data);
    void HandleRewardResult(ADS_EVENT event);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    static inline vk::Ref<RewardAdClick> requester_;
};

class WatchAdsPopup : public Tiny::Controller {
  public:
    static constexpr const char* kRequestId = "WATCH_ADS_REWARD_POPUP";
    static constexpr int kReward = 5;

    vk::Ref<vk::Text> content;

    void OnActived(const vk::Data& data) override;
    void OnDeactived() override;
    // Bound to the popup's button.
    void OnWatchAds();
    void HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data);

  private:
    bool asked_ = false;  // an ad was asked for since this opening
};
