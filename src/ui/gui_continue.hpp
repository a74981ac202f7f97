#pragma once
// The continue offer after a miss: a panel with a countdown ring where the
// player pays diamonds or watches a rewarded ad to play on, or declines
// (skip, or background taps that run the countdown out) and the play ends.
// While the offer is open the board takes no taps.
#include <string>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"
#include "services/ads_manager.hpp"

namespace vk {
class Image;
class Text;
}  // namespace vk

class GUIContinue : public vk::Component {
  public:
    static constexpr const char* SHOW_AD_FOR_CONTINUE = "ShowAdForContinue";

    vk::Ref<vk::GameObject> canvasContinue;  // the panel
    vk::Ref<vk::Image> imageFill;            // the countdown ring
    vk::Ref<vk::GameObject> diamondGroup;    // pay with diamonds, and its price
    vk::Ref<vk::GameObject> skipBtn;
    vk::Ref<vk::Text> textDiamond;    // "-" and the cost
    vk::Ref<vk::Text> textCountdown;  // whole seconds left
    float timeToFill = 5;
    int maxContinueCount = 5;  // -1: no limit
    int continueCount = 0;     // offers made in this play
    bool isCounting = false;
    float timeLeft = 0;
    bool isFinishing = false;
    bool fromFreeRevive = false;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Panel buttons.
    void ContinueWithDiamond();
    void ShowAdForContinue();
    void SkipBtnClicked();
    void OnBackgroundClick();
    void FinishGameWithDelay();

    void HandleMissTile();
    void HandleFreeReviveCancelled();
    void ShowContinuePanel();
    void HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data);
    void HandleContinueAdResult(ADS_EVENT event);
    void FinishGame();
    void LogContinue(const std::string& type);

    bool panelShown() const;
    // "{0:0.##}": at most two decimals, no trailing zeros.
    static std::string FormatTime(float seconds);

  private:
    vk::Routine delayFinish();
    void LogEvent(const char* event, const char* type);
    // The board waits, untouchable, until the offer is decided.
    static void BlockBoard(bool blocked);

    bool adAsked_ = false;  // this offer asked for an ad that has not paid out yet
    vk::DelayHandle showPanel_;
};
