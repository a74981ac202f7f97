#pragma once
// A song row of the lists: number, name, author, price, best result and
// lock; it starts, buys or unlocks its song. A row can also stand for the
// free-revive offer. The last-played cell heads the home list.
#include <memory>
#include <string>

#include "core/song_data_model.hpp"
#include "platform/engine/event.hpp"
#include "platform/gui/scroller.hpp"
#include "services/ads_manager.hpp"

namespace vk {
class Text;
}  // namespace vk
class ScrollText;
class StarCrownLayout;
namespace vs {
class VisualState;
}  // namespace vs

class ItemSongGUI : public vk::CellView {
  public:
    static constexpr const char* songAdsId = "SongPlayWithAd";
    static constexpr const char* freeReviveAdsId = "GetFreeRevive";

    vk::Event<ItemSongGUI*> OnPlayGame;
    vk::Ref<ScrollText> songName;
    vk::Ref<ScrollText> author;
    vk::Ref<vk::Text> index;
    vk::Ref<vk::Text> priceT;
    vk::Ref<vk::GameObject> groupLock;
    vk::Ref<vk::GameObject> groupUnlock;
    vk::Ref<vk::GameObject> groupGetFreeRevive;
    vk::Ref<StarCrownLayout> starLayout;
    vk::Ref<vs::VisualState> lockVS;  // states named after the price kinds: "diamond", "ads"
    vk::Ref<vs::VisualState> infoVS;  // 0 plain, 1 piano song, 2 guitar song
    std::shared_ptr<SongDataModel> songData;
    int itemIndex = 0;

    void ItemSongUpdate(const std::shared_ptr<SongDataModel>& song, int index);
    void RefreshCellView() override { ItemSongUpdate(songData, itemIndex); }

    void PlayBtnClick();
    void SongBuy();
    void SongPlayWithAd();
    void PlayGame();
    void SongPlay();
    void GetFreeRevive();
    void LogSongClick(const std::string& from);
    void LeaderBoardBtnClick();
    void OpenSongLeaderboard();

    void HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data);
    void OnSongAdWatched(ADS_EVENT event, const AdsDataPtr& data);
    void OnFreeReviveAdWatched(ADS_EVENT event, const AdsDataPtr& data);

    bool IsLocked() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    void ShowFreeReviveItem();
    // The row whose ad is under way: only it acts on the outcome, once.
    static inline vk::Ref<ItemSongGUI> adRequester_;
};

class ItemSongInDisk : public vk::CellView {
  public:
    std::shared_ptr<SongDataModel> song;
    vk::Ref<ScrollText> songName;

    void OnEnable() override;
    // Bound to the cell's play button.
    void PlaySong();
};
