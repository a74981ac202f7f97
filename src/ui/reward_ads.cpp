#include "ui/reward_ads.hpp"

void ItemWatchAds::WatchAdsReward() {}
void WatchAdsPopup::OnWatchAds() {}
