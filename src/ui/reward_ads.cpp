/*
 * Asks the ads manager for a rewarded ad and pays out when the success event comes back. The
 * components join OnAdsEvent while enabled or open, and a request carries its class's own
 * kRequestId, by which the handler picks out its outcome. The two button classes remember the
 * asking instance in a static requester_, while the popup keeps a flag of its own. That mark is
 * set before the ad is requested and cleared before the reward is granted.
 */
#include "ui/reward_ads.hpp"

#include <string>

#include "core/game_services.hpp"
#include "core/localization.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/text.hpp"
#include "services/analytic_helper.hpp"

namespace {
void ShowRewarded(const char* id, const char* placement) {
    if (AdsManager* ads = AdsManager::Instance()) ads->Rewarded_Show(std::make_shared<AdsData>(id, placement));
}
bool IsSuccess(ADS_EVENT event) { return event == ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS; }
}  // namespace

// ---------------------------------------------------------------- ItemWatchAds

void ItemWatchAds::OnEnable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Join(this, &ItemWatchAds::HandleAdsEvent);
}

void ItemWatchAds::OnDisable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Leave(this, &ItemWatchAds::HandleAdsEvent);
}

void ItemWatchAds::WatchAdsReward() {
    // Set before the request, so an outcome reported during the call already finds its requester.
    requester_ = this;
    ShowRewarded(kRequestId, "free_diamond");
}

void ItemWatchAds::HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
    // Outcomes of ads asked for under another id stop here; data is tested first because it may be
    // null.
    if (data && data->id == kRequestId) HandleRewardResult(event);
}

void ItemWatchAds::HandleRewardResult(ADS_EVENT event) {
    // requester_ is shared by all cells of this class: with A and B both listening and A having
    // asked, B returns here and A alone pays the 5 diamonds.
    if (!IsSuccess(event) || requester_.get() != this) return;
    requester_ = nullptr;
    if (GameServices* hub = GameServices::instance.get()) hub->RewardAdDiamonds(kReward);
}

// ---------------------------------------------------------------- RewardAdClick

void RewardAdClick::Awake() {
    if (auto* button = GetComponent<vk::Button>()) button->onClick.Join(this, &RewardAdClick::AdRewardClick);
}

void RewardAdClick::OnEnable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Join(this, &RewardAdClick::HandleAdsEvent);
}

void RewardAdClick::OnDisable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Leave(this, &RewardAdClick::HandleAdsEvent);
}

void RewardAdClick::AdRewardClick() {
    if (adRewardType == AdRewardType::Diamond)
        if (auto* a = AnalyticHelper::Instance()) a->Log("free_diamond_click", {"diamond", kReward});
    requester_ = this;
    ShowRewarded(kRequestId, "free_diamond");
}

void RewardAdClick::HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
    if (data && data->id == kRequestId) HandleRewardResult(event);
}

void RewardAdClick::HandleRewardResult(ADS_EVENT event) {
    if (!IsSuccess(event) || requester_.get() != this) return;
    // Used up even when the hub is missing, so a repeated success pays nothing.
    requester_ = nullptr;
    GameServices* hub = GameServices::instance.get();
    if (!hub) return;
    // kReward applies to diamonds only; RewardAdLife takes no amount.
    if (adRewardType == AdRewardType::Life)
        hub->RewardAdLife();
    else
        hub->RewardAdDiamonds(kReward);
}

// ---------------------------------------------------------------- WatchAdsPopup

void WatchAdsPopup::OnActived(const vk::Data&) {
    if (content)
        content->text = FormatText(
            Localization::Get("26", "Let's watch a short video\nto earn {0} diamonds for free!"),
            {std::to_string(kReward)});
    asked_ = false;
    if (AdsManager* ads = AdsManager::Instance()) {
        // Leaving first keeps a single subscription if the popup is activated again without a
        // deactivation in between.
        ads->OnAdsEvent.Leave(this, &WatchAdsPopup::HandleAdsEvent);
        ads->OnAdsEvent.Join(this, &WatchAdsPopup::HandleAdsEvent);
    }
}

void WatchAdsPopup::OnDeactived() {
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Leave(this, &WatchAdsPopup::HandleAdsEvent);
}

void WatchAdsPopup::OnWatchAds() {
    asked_ = true;
    ShowRewarded(kRequestId, "free_diamond_popup");
}

void WatchAdsPopup::HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
    if (!IsSuccess(event) || !data || data->id != kRequestId || !asked_) return;
    asked_ = false;  // one ad, one reward, also if the outcome is reported twice
    if (GameServices* hub = GameServices::instance.get()) hub->RewardAdDiamonds(kReward);
    OnClose();
}
