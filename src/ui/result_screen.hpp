#pragma once
// The "Result" screen after every play: the score counted up, the star or
// crown level, the diamonds won and a new-best mark. It moves the play's
// rewards into the profile (once per play), may show an interstitial, plays
// the song as menu music and, after a challenge play, posts the score.
#include <string>

#include "platform/screens/screen_stack.hpp"
#include "platform/tween/tween.hpp"
#include "services/ads_manager.hpp"

namespace vk {
class GameObject;
class Text;
}  // namespace vk
class StarCrownLayout;
namespace vs {
class VisualState;
}
struct SessionGameData;

class ResultScreen : public vk::ScreenController {
  public:
    static constexpr const char* rewardAdsId = "AdRewardDiamond";
    static constexpr const char* interstitialAdsId = "Interstitial_Show_ResultScreen";
    static constexpr int kMinAdReward = 5;

    vk::Ref<StarCrownLayout> starBar;
    vk::Ref<vk::Text> scoreUI;
    vk::Ref<vk::Text> songNameUI;
    vk::Ref<vk::Text> tileUI;  // the number beside the best label
    vk::Ref<vk::Text> diamondUI;
    vk::Ref<vs::VisualState> newBest;  // 1 new best, 0 otherwise
    vk::Ref<vk::GameObject> replay;
    vk::Ref<vk::Text> bestText;
    vk::Ref<vk::Text> doubleDiamondText;
    SessionGameData* session = nullptr;  // the hub's record, not owned

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void UpdateState();
    // Whether the interstitial rule asks for an ad now.
    static bool WantsInterstitial();

    // Buttons.
    void Replay();
    void GoHome();
    void AdRewardDiamond();
    void AdRewardLife() {}

    void HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data);
    void HandleRewardResult(ADS_EVENT event, const AdsDataPtr& data);

    // Seconds to two decimals, halves to the even neighbour.
    static double RoundPlayTime(float seconds);

  private:
    int AdAmount() const;
    void FitSongName();
    static constexpr int kMinNameFontSize = 34;
    int nameFontSize_ = 0;  // the scene's size, before any fitting
    vk::Tween countUp_;
    bool adAsked_ = false;  // a rewarded ad asked for here that has not paid out
};
