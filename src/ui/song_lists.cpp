/*
 * Feeds song rows to recycling scrollers and decides when the song screen asks for a rating. Each
 * list view is its scroller's delegate: Start sets it and loads the cells, after which the
 * scroller asks for count, size and view by data index. Rows are refilled whenever they are handed
 * out, and a profile change refreshes those on show. The tab and home lists read the hub's own
 * songs, while SongScrollView holds a list given to it through Init.
 */
#include "ui/song_lists.hpp"

#include <algorithm>

#include "core/game_services.hpp"
#include "core/remote_config.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/preferences.hpp"
#include "platform/engine/log.hpp"
#include "services/analytic_helper.hpp"
#include "ui/item_song.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"
#include "ui/reward_ads.hpp"

namespace {
const UserDataModel* Profile() {
    auto* helper = UserDataHelper::instance.get();
    return helper ? helper->user_data.get() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- screen

void SonglistScreen::OnEnable() {
    vk::ScreenController::OnEnable();
    if (auto* t = ScreenTransition::Instance.get()) t->ShowMenu();
    CheckRatePrompt();
}

void SonglistScreen::CheckRatePrompt() {
    const UserDataModel* p = Profile();
    GameServices* hub = GameServices::instance.get();
    if (!p || !hub || isShowRate) return;
    // Both counters must reach 2: a profile with 50 songs played still waits while the hub's own
    // count is 1.
    if (p->GetTotalSongPlayed() < 2 || hub->totalSongPlay < 2) return;
    // Set before the stored value is read, so the question is settled once per run even if no
    // popup opens. A missing KeyRate reads as -1 and prompts; a stored 0 or more does not.
    isShowRate = true;
    if (vk::Preferences::Instance().GetInt(KeyRate, -1) < 0)
        if (auto* popups = PopupController::Instance.get()) popups->Popup(PopupNames::RATING);
}

// ---------------------------------------------------------------- per-tab list

int SonglistScrollView::GetNumberOfCells(vk::Scroller&) {
    // One more for the header, so 5 songs make 6 cells; without a list there is not even a header.
    return songs ? static_cast<int>(songs->size()) + 1 : 0;
}

float SonglistScrollView::GetCellViewSize(vk::Scroller&, int dataIndex) {
    return dataIndex == 0 ? kHeaderSize : kRowSize;
}

vk::CellView* SonglistScrollView::GetCellView(vk::Scroller& s, int dataIndex, int) {
    if (dataIndex == 0) {
        auto* header = static_cast<CellView2*>(s.GetCellView(cellViewPrefab2.get()));
        if (header && songs && !songs->empty()) header->UpdateView();
        return header;
    }
    auto* row = static_cast<ItemSongGUI*>(s.GetCellView(cellViewPrefab.get()));
    // Cell 0 is the header, so cell 1 shows song 0.
    int k = std::max(0, dataIndex - 1);
    if (row && songs && k < static_cast<int>(songs->size())) row->ItemSongUpdate((*songs)[k], k);
    return row;
}

void SonglistScrollView::OnValueChanged(vk::Vec2 position) {
    if (!OnScrollValueChanged.empty()) OnScrollValueChanged.Raise(scrollRect.get(), position);
}

void SonglistScrollView::OnProfileChanged() {
    // OnEnable also calls this, possibly before Start has given the scroller its delegate; started
    // holds the refresh back until then.
    if (started && scroller) scroller->RefreshActiveCellViews();
}

bool SonglistScrollView::IsFreeReviveItemOfLocation(const FreeReviveItem& item) const {
    return item.location == location;
}

void SonglistScrollView::AddItemFreeRevive() {
    if (freeReviveAdded) return;
    auto* config = RemoteConfigService::Instance.get();
    if (!config || !songs) return;
    const auto& items = config->remoteConfig.freeReviveItemConfig.listFreeReviveItem;
    // Only the first configured item for this location is used.
    auto it = std::find_if(items.begin(), items.end(),
                           [this](const FreeReviveItem& item) { return IsFreeReviveItemOfLocation(item); });
    if (it == items.end()) return;
    // The row lives in the hub's list for the run: a list made again for the
    // same tab finds it there and must not add a second one.
    bool present = std::any_of(songs->begin(), songs->end(),
                               [](const auto& song) { return song && song->typeData == "free_revive"; });
    // Set only once the configuration, the list and a matching item are all there; the earlier
    // returns leave it unset, so the next enable tries again.
    freeReviveAdded = true;
    if (present) return;
    int size = static_cast<int>(songs->size());
    int index = it->index;
    if (index < 0 || index > size) {
        vk::Log::Warn("Free revive row of " + location + " at " + std::to_string(index) + " is outside the list of " +
                      std::to_string(size) + " songs; placed at " + std::to_string(std::clamp(index, 0, size)));
        // Keeps the insert position within the list: for 10 songs, index 12 becomes 10 and the row
        // goes last, while -1 becomes 0 and it goes first.
        index = std::clamp(index, 0, size);
    }
    auto row = std::make_shared<SongDataModel>();
    // This mark is what the search above looks for, so the two strings must stay the same.
    row->typeData = "free_revive";
    songs->insert(songs->begin() + index, std::move(row));
}

void SonglistScrollView::OnEnable() {
    if (!songs)
        if (GameServices* hub = GameServices::instance.get()) songs = hub->GetSongDataWithLocation(location);
    // Needs songs, so it comes after the list is fetched. The row goes into the hub's list itself
    // and shows up for whoever else reads it.
    AddItemFreeRevive();
    GameServices::OnGameProfileChange.Leave(this, &SonglistScrollView::OnProfileChanged);
    GameServices::OnGameProfileChange.Join(this, &SonglistScrollView::OnProfileChanged);
    // A zero token means not joined; OnDisable sets it back to zero so that the next enable joins
    // again.
    if (scrollRect && !valueToken_)
        valueToken_ = scrollRect->onValueChanged.Join(this, &SonglistScrollView::OnValueChanged);
    OnProfileChanged();
}

void SonglistScrollView::OnDisable() {
    GameServices::OnGameProfileChange.Leave(this, &SonglistScrollView::OnProfileChanged);
    if (scrollRect) scrollRect->onValueChanged.Leave(valueToken_);
    valueToken_ = 0;
}

void SonglistScrollView::Start() {
    if (!scroller) return;
    scroller->SetDelegate(this);
    scroller->ReloadData(0);
    started = true;
}

// ---------------------------------------------------------------- home list

int HomeScrollView::GetNumberOfCells(vk::Scroller&) {
    GameServices* hub = GameServices::instance.get();
    // The disk and the watch-ads cell come first and are there even without a hub: 10 songs make
    // 12 cells, and cell 2 shows song 0.
    return (hub ? static_cast<int>(hub->songs.size()) : 0) + 2;
}

float HomeScrollView::GetCellViewSize(vk::Scroller&, int dataIndex) {
    // The watch-ads cell has the same height as a song row.
    return dataIndex == 0 ? kDiskSize : kRowSize;
}

vk::CellView* HomeScrollView::GetCellView(vk::Scroller& s, int dataIndex, int) {
    if (dataIndex == 0) return s.GetCellView(cellDiskPrefab.get());
    if (dataIndex == 1) return s.GetCellView(cellAdsPrefab.get());
    auto* row = static_cast<ItemSongGUI*>(s.GetCellView(cellSongPrefab.get()));
    GameServices* hub = GameServices::instance.get();
    int k = dataIndex - 2;
    if (row && hub && k < static_cast<int>(hub->songs.size())) row->ItemSongUpdate(hub->songs[k], k);
    return row;
}

void HomeScrollView::OnProfileChanged() {
    if (started && scroller) scroller->RefreshActiveCellViews();
}

void HomeScrollView::OnEnable() {
    GameServices::OnGameProfileChange.Leave(this, &HomeScrollView::OnProfileChanged);
    GameServices::OnGameProfileChange.Join(this, &HomeScrollView::OnProfileChanged);
    OnProfileChanged();
}

void HomeScrollView::OnDisable() { GameServices::OnGameProfileChange.Leave(this, &HomeScrollView::OnProfileChanged); }

void HomeScrollView::Start() {
    if (!scroller) return;
    scroller->SetDelegate(this);
    scroller->ReloadData(0);
    started = true;
}

// ---------------------------------------------------------------- given songs

void SongScrollView::Init(SongList list) {
    // The view owns this list, so later changes to the caller's list don't reach it. A new Init
    // replaces the whole list and reloads from the top.
    songs = std::make_shared<SongList>(std::move(list));
    if (scroller) scroller->ReloadData(0);
}

void SongScrollView::OnItemPlayGame(ItemSongGUI* row) {
    if (!OnPlayGame.empty()) OnPlayGame.Raise(row);
}

int SongScrollView::GetNumberOfCells(vk::Scroller&) { return songs ? static_cast<int>(songs->size()) : 0; }

float SongScrollView::GetCellViewSize(vk::Scroller&, int) { return kRowSize; }

vk::CellView* SongScrollView::GetCellView(vk::Scroller& s, int dataIndex, int) {
    auto* row = static_cast<ItemSongGUI*>(s.GetCellView(cellViewPrefab.get()));
    if (row && songs && dataIndex < static_cast<int>(songs->size())) {
        row->ItemSongUpdate((*songs)[dataIndex], dataIndex);
        // A recycled row may already carry this listener from an earlier filling; without the
        // Leave one tap could raise OnPlayGame several times.
        row->OnPlayGame.Leave(this, &SongScrollView::OnItemPlayGame);
        row->OnPlayGame.Join(this, &SongScrollView::OnItemPlayGame);
    }
    return row;
}

void SongScrollView::OnProfileChanged() {
    if (started && scroller) scroller->RefreshActiveCellViews();
}

void SongScrollView::OnEnable() {
    GameServices::OnGameProfileChange.Leave(this, &SongScrollView::OnProfileChanged);
    GameServices::OnGameProfileChange.Join(this, &SongScrollView::OnProfileChanged);
}

void SongScrollView::OnDisable() { GameServices::OnGameProfileChange.Leave(this, &SongScrollView::OnProfileChanged); }

void SongScrollView::Start() {
    if (!scroller) return;
    scroller->SetDelegate(this);
    scroller->ReloadData(0);
    started = true;
}

// ---------------------------------------------------------------- unplayed songs

void NotPlayedSongButton::Start() {
    GameServices* hub = GameServices::instance.get();
    // Checked once at Start: the button doesn't hide itself later when the last unplayed song has
    // been played.
    if (!hub || hub->GetNotPlayedSongs().empty()) gameObject()->SetActive(false);
}

void NotPlayedSongButton::OpenNotPlayedSonglist() {
    GameServices* hub = GameServices::instance.get();
    if (!hub) return;
    // The songs are asked for again at each click, so the popup gets the current set and not the
    // one seen at Start.
    if (auto* popups = PopupController::Instance.get()) popups->Popup(PopupNames::SONG_LIST, hub->GetNotPlayedSongs());
    if (auto* a = AnalyticHelper::Instance()) a->Log("new_song_btn_click", {});
}
