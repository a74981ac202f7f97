// Rewarded ads asked for by song rows, the watch-ads cell, reward buttons and
// the "WatchAds" popup: each acts only on its own request, once.
#include <gtest/gtest.h>

#include "core/file_helper.hpp"
#include "menu_fixture.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/text.hpp"
#include "services/test_tool.hpp"
#include "ui/item_song.hpp"
#include "ui/popup_names.hpp"
#include "ui/reward_ads.hpp"
#include "ui/song_lists.hpp"
#include "ui/tab_controller.hpp"

namespace {
using namespace menutest;
constexpr ADS_EVENT kSuccess = ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS;

// The tests share one pattern: press something that asks for an ad, feed made-up ad outcomes
// through AdOutcome, then check the balance and the recorded events. The constructor joins a
// counter to the profile-change event and the destructor leaves it with the same token, since the
// callback captures this and must not outlive the fixture.
class RewardAdsTest : public MenuTest {
  protected:
    RewardAdsTest() {
        // The flag is static and so outlives a test; it is cleared here and again in the
        // destructor, so that developer mode cannot leak from one test into the next.
        TestTool::opened = false;
        profileChanges = GameServices::OnGameProfileChange.Join([this] { ++changes; });
    }
    ~RewardAdsTest() override {
        GameServices::OnGameProfileChange.Leave(profileChanges);
        TestTool::opened = false;
    }
    // The screen change needs frames to run, hence the 20 before the top screen is checked. A
    // failed ASSERT here returns from Open alone; the calling test carries on.
    void Open() {
        transition->ChangeScreen(SceneConstant::SONGLIST);
        Frames(20);
        ASSERT_EQ(manager->topName(), SceneConstant::SONGLIST);
    }
    // Every row in view, in every tab's list.
    std::vector<ItemSongGUI*> AllRows() {
        // A song listed under two tabs gives two entries here. Rows with no song data are skipped,
        // which lets the filters below read songData without a null check.
        std::vector<ItemSongGUI*> rows;
        auto* go = vk::GameObject::Find("SonglistCanvas");
        for (auto* row : go->GetComponentsInChildren<ItemSongGUI>())
            if (row->songData) rows.push_back(row);
        return rows;
    }
    // An id match is not enough: free-revive rows carry song data too, so they are left out here
    // and collected by Offers.
    std::vector<ItemSongGUI*> RowsOf(int songId) {
        std::vector<ItemSongGUI*> out;
        for (auto* r : AllRows())
            if (r->songData->id == songId && r->songData->typeData != "free_revive") out.push_back(r);
        return out;
    }
    std::vector<ItemSongGUI*> Offers() {
        std::vector<ItemSongGUI*> out;
        for (auto* r : AllRows())
            if (r->songData->typeData == "free_revive") out.push_back(r);
        return out;
    }
    // Searches from the newest event back and gives its second parameter as text. The two empty
    // cases differ: "" means the event has fewer than two parameters, "?" that it was never
    // recorded.
    std::string LastPlacement(const std::string& event) {
        for (auto it = recorder->events.rbegin(); it != recorder->events.rend(); ++it)
            if (it->name == event) return it->params.size() > 1 ? it->params[1].ToText() : "";
        return "?";
    }
    // Reuses the existing tool or makes one. The line after reads Instance straight away, so
    // adding the component has to set it at once.
    void DevMode(bool on) {
        if (!TestTool::Instance) vk::CreateObject("TestTool")->AddComponent<TestTool>();
        TestTool::Instance->devMode = on;
        TestTool::opened = on;
    }
    // Counts profile notifications since the test last zeroed it; tests reset it just before the
    // outcome they measure, as earlier steps may have notified too.
    int changes = 0;
    vk::ListenerToken profileChanges = 0;
};

TEST_F(RewardAdsTest, AnAdSongUnlocksAndStartsOnlyFromTheRowThatAsked) {
    // The same song in two tabs: two rows listen to the same facade.
    Ready({Song(1, "free", 0, "hot"), Song(7, "ads", 0, "hot,piano")});
    Open();
    auto rows = RowsOf(7);
    ASSERT_EQ(rows.size(), 2u);
    int plays = 0;
    // Both rows add to the same counter, so a final 1 shows that the second row stayed quiet, even
    // though it shows the same song.
    for (auto* r : rows) r->OnPlayGame.Join([&](ItemSongGUI*) { ++plays; });
    rows[0]->PlayBtnClick();
    EXPECT_EQ(LastPlacement("rewarded_ads_click"), "song_item");

    // Failures, other ids, and other songs change nothing.
    AdOutcome(ADS_EVENT::REWARDED_ADS_SHOW_FAILED, ItemSongGUI::songAdsId, hub->songs[1]);
    AdOutcome(ADS_EVENT::REWARDED_ADS_CLOSE, ItemSongGUI::songAdsId, hub->songs[1]);
    AdOutcome(kSuccess, "WatchAdsReward", hub->songs[1]);
    AdOutcome(kSuccess, ItemSongGUI::songAdsId, hub->songs[0]);
    EXPECT_FALSE(user().isSongBought(7));
    EXPECT_EQ(plays, 0);

    AdOutcome(kSuccess, ItemSongGUI::songAdsId, hub->songs[1]);
    AdOutcome(kSuccess, ItemSongGUI::songAdsId, hub->songs[1]);  // reported twice
    EXPECT_TRUE(user().isSongBought(7));
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(hub->sessionData.song->id, 7);
    // Read back from storage rather than from memory, so the unlock must have been saved as well
    // as applied.
    auto stored = FileHelper::LoadObjectFromLocal<UserDataModel>(UserDataHelper::PROFILE_KEY);
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->isSongBought(7));
    Frames(40);
    EXPECT_EQ(manager->topName(), SceneConstant::GAMEPLAY);
}

TEST_F(RewardAdsTest, OneFreeReviveAdGrantsOneReviveHoweverManyOffersListen) {
    // One entry for each of the two tags gives the two offer rows asserted below.
    config->remoteConfig.freeReviveItemConfig.listFreeReviveItem = {{"hot", 0}, {"piano", 1}};
    Ready({Song(1, "free", 0, "hot,piano"), Song(2, "free", 0, "piano")});
    Open();
    auto offers = Offers();
    ASSERT_EQ(offers.size(), 2u);
    offers[1]->GetComponentInChildren<vk::Button>();
    offers[1]->SongPlay();
    EXPECT_EQ(LastPlacement("rewarded_ads_click"), "get_free_revive");
    int before = user().total_free_revive;
    // The id and the song data are right but the event is not a success, so the count must stay
    // put.
    AdOutcome(ADS_EVENT::REWARDED_ADS_OPEN, ItemSongGUI::freeReviveAdsId, offers[1]->songData);
    EXPECT_EQ(user().total_free_revive, before);
    changes = 0;
    AdOutcome(kSuccess, ItemSongGUI::freeReviveAdsId, offers[1]->songData);
    AdOutcome(kSuccess, ItemSongGUI::freeReviveAdsId, offers[1]->songData);
    // Two offers listen and success is reported twice, yet the total rises by one, not by two or
    // four.
    EXPECT_EQ(user().total_free_revive, before + 1);
    EXPECT_GE(changes, 1);
    // A song row's button on an offer does nothing else.
    EXPECT_EQ(manager->topName(), SceneConstant::SONGLIST);
}

TEST_F(RewardAdsTest, DeveloperModeStartsLockedSongsAtOnce) {
    Ready({Song(1, "free"), Song(2, "diamond", 500), Song(3, "ads")});
    // Switched on before the list opens, so the rows are built with the mode already set.
    DevMode(true);
    Open();
    for (int id : {2, 3}) {
        SCOPED_TRACE(id);
        auto rows = RowsOf(id);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0]->groupLock->activeSelf());  // still shown locked
        int plays = 0;
        rows[0]->OnPlayGame.Join([&](ItemSongGUI*) { ++plays; });
        rows[0]->PlayBtnClick();
        EXPECT_EQ(plays, 1);
        EXPECT_EQ(hub->sessionData.song->id, id);
        EXPECT_FALSE(user().isSongBought(id));
    }
    // The second song costs 500 and the balance stays at 10: the song starts without being paid
    // for, and the checks below show that neither an ad nor a purchase was recorded.
    EXPECT_EQ(user().diamond, 10);
    EXPECT_EQ(Events("rewarded_ads_click"), 0);
    EXPECT_EQ(Events("song_buy"), 0);
}

TEST_F(RewardAdsTest, TheWatchAdsCellGivesFiveDiamondsOnceForItsOwnAd) {
    Ready({Song(1)});
    auto* home = vk::Instantiate(scenes::kHomeListTemplate);
    vk::RectTransform::Of(home)->SetSizeDelta({1080, 1920});
    Frames(3);
    auto* cell = home->GetComponentInChildren<ItemWatchAds>();
    ASSERT_NE(cell, nullptr);
    cell->WatchAdsReward();
    EXPECT_EQ(LastPlacement("rewarded_ads_click"), "free_diamond");
    for (ADS_EVENT e : {ADS_EVENT::REWARDED_ADS_OPEN, ADS_EVENT::REWARDED_ADS_CLOSE,
                        ADS_EVENT::REWARDED_ADS_NOT_AVAILABLE})
        AdOutcome(e, ItemWatchAds::kRequestId);
    // A success under the reward button's id; the cell has a request of its own waiting and must
    // still ignore it.
    AdOutcome(kSuccess, RewardAdClick::kRequestId);
    EXPECT_EQ(user().diamond, 10);
    changes = 0;
    AdOutcome(kSuccess, ItemWatchAds::kRequestId);
    AdOutcome(kSuccess, ItemWatchAds::kRequestId);
    // 10 + 5 = 15; paying for the repeated report as well would give 20.
    EXPECT_EQ(user().diamond, 15);
    EXPECT_EQ(changes, 1);
}

TEST_F(RewardAdsTest, RewardButtonsGrantTheirKindAndOnlyThePressedOnePays) {
    Ready({Song(1)});
    // The batch lives until the lambda returns, so the reward type is set before the batch ends.
    auto make = [&](RewardAdClick::AdRewardType type) {
        vk::ActivationBatch batch;
        auto* go = vk::CreateObject("RewardButton");
        auto* button = go->AddComponent<vk::Button>();
        auto* reward = go->AddComponent<RewardAdClick>();
        reward->adRewardType = type;
        return std::make_pair(button, reward);
    };
    // All three buttons use the same request id, so the id cannot tell them apart; each has to
    // remember whether it was the one pressed.
    auto [lifeButton, life] = make(RewardAdClick::AdRewardType::Life);
    auto [diamondButton, diamond] = make(RewardAdClick::AdRewardType::Diamond);
    auto [otherButton, other] = make(RewardAdClick::AdRewardType::Diamond);

    lifeButton->onClick.Raise();
    EXPECT_EQ(Events("free_diamond_click"), 0);
    EXPECT_EQ(LastPlacement("rewarded_ads_click"), "free_diamond");
    changes = 0;
    AdOutcome(kSuccess, RewardAdClick::kRequestId);
    // The life reward shows up as a profile change while the diamonds stay at 10.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(user().diamond, 10);

    diamondButton->onClick.Raise();
    EXPECT_EQ(Events("free_diamond_click"), 1);
    // Reads the amount from the event just before the newest, so it relies on the press recording
    // the diamond click first and the ad click after it.
    EXPECT_EQ(recorder->events[recorder->events.size() - 2].params[1].ToText(), "5");
    AdOutcome(ADS_EVENT::REWARDED_ADS_REWARD_RECEIVED, RewardAdClick::kRequestId);
    EXPECT_EQ(user().diamond, 10);
    AdOutcome(kSuccess, RewardAdClick::kRequestId);
    AdOutcome(kSuccess, RewardAdClick::kRequestId);
    EXPECT_EQ(user().diamond, 15);  // not 25 for the two diamond buttons, nor twice
    (void)other;
    (void)otherButton;
}

TEST_F(RewardAdsTest, TheWatchAdsPopupListensOnceAndClosesAfterItsReward) {
    Ready({Song(1)});
    popups->Popup(PopupNames::WATCH_ADS);
    popups->Popup(PopupNames::WATCH_ADS);  // shown twice, not hidden between
    Frames(30);
    auto* popup = static_cast<WatchAdsPopup*>(popups->popupCache[PopupNames::WATCH_ADS].get());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->content->text, "Let's watch a short video\nto earn 5 diamonds for free!");
    // Taken while the popup is open, so its own listener is included. After closing, the count
    // must be exactly one lower, which shows that two openings joined one listener.
    std::size_t listeners = ads->OnAdsEvent.Count();

    // Not asked for from here: nothing.
    AdOutcome(kSuccess, WatchAdsPopup::kRequestId);
    EXPECT_EQ(user().diamond, 10);

    popup->OnWatchAds();
    EXPECT_EQ(LastPlacement("rewarded_ads_click"), "free_diamond_popup");
    // Closing the ad pays nothing but keeps the request alive, so the success that follows still
    // pays 5.
    AdOutcome(ADS_EVENT::REWARDED_ADS_CLOSE, WatchAdsPopup::kRequestId);
    EXPECT_EQ(user().diamond, 10);
    AdOutcome(kSuccess, WatchAdsPopup::kRequestId);
    EXPECT_EQ(user().diamond, 15);
    EXPECT_EQ(popups->popupStack.size(), 1u);  // one of its two openings closed
    popups->CloseAll();
    Frames(30);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(ads->OnAdsEvent.Count(), listeners - 1);
}

}  // namespace
