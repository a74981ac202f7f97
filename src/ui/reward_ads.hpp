#pragma once
// Buttons that grant a reward for a watched rewarded ad: the home list's
// watch-ads cell, a reward button for any screen, and the "WatchAds" popup.
#include <cstdint>

#include "platform/gui/scroller.hpp"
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
};

class RewardAdClick : public vk::Component {
  public:
    enum class AdRewardType : std::int32_t { Diamond = 0, Life = 1 };
    static constexpr const char* kRequestId = "AdRewardClick";
    static constexpr int kReward = 5;

    AdRewardType adRewardType = AdRewardType::Diamond;
};

class WatchAdsPopup : public Tiny::Controller {
  public:
    static constexpr const char* kRequestId = "WATCH_ADS_REWARD_POPUP";
    static constexpr int kReward = 5;

    vk::Ref<vk::Text> content;

    // Bound to the popup's button.
    void OnWatchAds();
};
