/*
 * Fills a song row from its model and carries taps on it to a purchase, a rewarded ad or the start
 * of play. A locked diamond song goes to the game hub and a locked ad song to the ads manager,
 * whose outcome returns through the event joined in OnEnable. Enabled rows share that event, so
 * the static adRequester_ and the song carried in the ad data decide which row acts on it. The
 * last-played cell instead takes its song from the hub when enabled and starts it without a lock
 * check.
 */
#include "ui/item_song.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/game_services.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "platform/engine/log.hpp"
#include "platform/gui/text.hpp"
#include "play/sound_fx.hpp"
#include "services/analytic_helper.hpp"
#include "services/test_tool.hpp"
#include "ui/popup_controller.hpp"
#include "ui/scroll_text.hpp"
#include "ui/star_crown_layout.hpp"
#include "visualstate/visual_state.hpp"

namespace {
const UserDataModel* Profile() {
    auto* helper = UserDataHelper::instance.get();
    return helper ? helper->user_data.get() : nullptr;
}
bool IsFreeRevive(const SongDataModel* song) { return song && song->typeData == "free_revive"; }
bool HasLocation(const SongDataModel& song, const char* name) {
    return std::find(song.location.begin(), song.location.end(), name) != song.location.end();
}
}  // namespace

void ItemSongGUI::ShowFreeReviveItem() {
    if (groupLock) groupLock->SetActive(false);
    if (groupUnlock) groupUnlock->SetActive(false);
    if (infoVS) infoVS->gameObject()->SetActive(false);
    if (groupGetFreeRevive) groupGetFreeRevive->SetActive(true);
}

// Only the two paid kinds can be locked. Without a loaded profile no purchase can be confirmed, so
// a paid song then counts as locked.
bool ItemSongGUI::IsLocked() const {
    if (!songData) return false;
    if (songData->typeData != "diamond" && songData->typeData != "ads") return false;
    const UserDataModel* p = Profile();
    return !(p && p->isSongBought(songData->id));
}

void ItemSongGUI::ItemSongUpdate(const std::shared_ptr<SongDataModel>& song, int idx) {
    songData = song;
    if (!song) return;
    if (IsFreeRevive(song.get())) {
        ShowFreeReviveItem();
        return;
    }
    // Undoes ShowFreeReviveItem for a row that showed the offer before; the lock groups it hid are
    // set again below.
    if (groupGetFreeRevive) groupGetFreeRevive->SetActive(false);
    if (infoVS) infoVS->gameObject()->SetActive(true);
    itemIndex = idx;
    if (songName) songName->SetText(song->songName);
    if (author) author->SetText(song->author);
    // The index counts from 0 while the label counts from 1: row 0 reads "1".
    if (index) index->text = std::to_string(idx + 1);
    if (priceT) {
        std::string price = "x";
        price += std::to_string(song->typeValue);
        priceT->text = std::move(price);
    }
    bool locked = IsLocked();
    // The visual state is named by the kind itself, so a kind without a lock state is not passed
    // on.
    if (lockVS && (song->typeData == "diamond" || song->typeData == "ads")) lockVS->SetState(song->typeData);
    if (groupLock) groupLock->SetActive(locked);
    if (groupUnlock) groupUnlock->SetActive(!locked);
    if (StarCrownLayout* stars = starLayout.get()) {
        auto* helper = UserDataHelper::instance.get();
        const UserDataSong* played = helper && helper->user_data ? helper->user_data->GetSongPlayed(song->id) : nullptr;
        if (played)
            stars->ShowStar(played->star);
        else
            stars->HideStarBar();
    }
    // Guitar is tested first and wins when a song has both: {"piano", "guitar"} gives state 2.
    if (infoVS) infoVS->SetState(HasLocation(*song, "guitar") ? 2 : HasLocation(*song, "piano") ? 1 : 0);
}

void ItemSongGUI::PlayBtnClick() {
    if (!songData) return;
    // Dev mode passes over the lock; so does a song already bought, since IsLocked asks the
    // profile.
    if (!TestTool::IsDevMode() && IsLocked()) {
        if (songData->typeData == "diamond") {
            SongBuy();
            return;
        }
        if (songData->typeData == "ads") {
            SongPlayWithAd();
            return;
        }
    }
    PlayGame();
}

void ItemSongGUI::SongBuy() {
    if (TestTool::IsDevMode()) {
        PlayGame();
        return;
    }
    if (GameServices* hub = GameServices::instance.get()) hub->SongBuy(songData, "songlist");
}

void ItemSongGUI::SongPlayWithAd() {
    if (TestTool::IsDevMode()) {
        PlayGame();
        return;
    }
    // Set before the ad is shown, because a success is dropped unless this row is the requester. A
    // request from another row takes the place over.
    adRequester_ = this;
    if (AdsManager* ads = AdsManager::Instance())
        ads->Rewarded_Show(std::make_shared<AdsData>(songAdsId, "song_item", songData));
}

void ItemSongGUI::PlayGame() {
    if (GameServices* hub = GameServices::instance.get()) hub->PlayGame(songData, GameMode::Normal, "songlist");
    if (!OnPlayGame.empty()) OnPlayGame.Raise(this);
}

void ItemSongGUI::SongPlay() {
    if (IsFreeRevive(songData.get())) GetFreeRevive();
}

void ItemSongGUI::GetFreeRevive() {
    adRequester_ = this;
    if (AdsManager* ads = AdsManager::Instance())
        ads->Rewarded_Show(std::make_shared<AdsData>(freeReviveAdsId, "get_free_revive", songData));
}

// Must stay paired with OnDisable, which leaves the event with the same object and method.
void ItemSongGUI::OnEnable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Join(this, &ItemSongGUI::HandleAdsEvent);
}

void ItemSongGUI::OnDisable() {
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Leave(this, &ItemSongGUI::HandleAdsEvent);
}

// Both kinds of ad arrive through one event; the id given when the ad was requested tells them
// apart.
void ItemSongGUI::HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
    if (!data) return;
    if (data->id == songAdsId)
        OnSongAdWatched(event, data);
    else if (data->id == freeReviveAdsId)
        OnFreeReviveAdWatched(event, data);
}

namespace {
const std::shared_ptr<SongDataModel>* SongOf(const AdsDataPtr& data) {
    return data ? vk::DataAs<std::shared_ptr<SongDataModel>>(data->data) : nullptr;
}
}  // namespace

// Unlocks the song and starts it. The row can be given another song while the ad runs, so the ids
// must agree: an ad watched for song 7 does not unlock song 12.
void ItemSongGUI::OnSongAdWatched(ADS_EVENT event, const AdsDataPtr& data) {
    if (event != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS || adRequester_.get() != this) return;
    const auto* song = SongOf(data);
    if (!song || !*song || !songData || (*song)->id != songData->id) return;
    // Cleared before the reward is given, so a repeated success event finds no requester and
    // changes nothing.
    adRequester_ = nullptr;
    if (auto* helper = UserDataHelper::instance.get()) {
        if (helper->user_data) helper->user_data->BuySong(songData->id);
        helper->SaveLocal();  // an unlock is a purchase: kept at once
    }
    PlayGame();
}

void ItemSongGUI::OnFreeReviveAdWatched(ADS_EVENT event, const AdsDataPtr& data) {
    if (event != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS || adRequester_.get() != this) return;
    const auto* song = SongOf(data);
    // The offer is matched by its kind rather than by a song id; a row that now shows an ordinary
    // song grants nothing.
    if (!song || !*song || !songData || (*song)->typeData != songData->typeData) return;
    adRequester_ = nullptr;
    if (GameServices* hub = GameServices::instance.get()) hub->RewardAdFreeRevive(1);
}

void ItemSongGUI::LogSongClick(const std::string& from) {
    auto* a = AnalyticHelper::Instance();
    if (!a) return;
    a->Log("song_click", {"placement", from});
    if (IsFreeRevive(songData.get())) a->Log("free_revive_click", {"placement", from});
}

void ItemSongGUI::LeaderBoardBtnClick() {
    // The callback runs when the popup controller calls it, by which time the row may be gone, so
    // it tests the reference first.
    vk::Ref<ItemSongGUI> self = this;
    if (auto* popups = PopupController::Instance.get()) {
        popups->Close(true, [self] {
            if (self) self->OpenSongLeaderboard();
        });
        return;
    }
    OpenSongLeaderboard();
}

void ItemSongGUI::OpenSongLeaderboard() {
    if (!songData) return;
    if (auto* a = AnalyticHelper::Instance()) a->Log("leaderboard_each_song", {"id", songData->id});
    // The song travels as a shared pointer, one of the two forms
    // LeaderboardEachSongController::OnHandOver accepts.
    if (auto* t = ScreenTransition::Instance.get())
        t->ChangeScreen(SceneConstant::LEADERBOARD_EACH_SONG, false, {}, songData);
}

// ---------------------------------------------------------------- last-played cell

void ItemSongInDisk::OnEnable() {
    GameServices* hub = GameServices::instance.get();
    // Asked for again at each enable, so the cell follows the latest song played. With none, the
    // title is left as it is and PlaySong does nothing.
    song = hub ? hub->GetLastSongPlayed() : nullptr;
    if (!song) return;
    if (songName) {
        std::string text = "<b>";
        text += song->songName;
        text += "</b> - <i>";
        text += song->author;
        text += "</i>";
        songName->SetText(text);
    }
    if (SoundFx* fx = SoundFx::instance.get()) fx->PlayBGSong(*song);
}

void ItemSongInDisk::PlaySong() {
    if (!song) return;
    if (GameServices* hub = GameServices::instance.get()) hub->PlayGame(song, GameMode::Normal, "recent_item");
}
