// The settings, rating and song-list popups, and the lists that are not a tab's.
#include <gtest/gtest.h>

#include "menu_fixture.hpp"
#include "platform/data/device.hpp"
#include "platform/data/files.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/text.hpp"
#include "play/bg_song_setting.hpp"
#include "play/sound_fx.hpp"
#include "ui/item_song.hpp"
#include "ui/menu_popups.hpp"
#include "ui/popup_names.hpp"
#include "ui/reward_ads.hpp"
#include "ui/scroll_text.hpp"
#include "ui/song_lists.hpp"

namespace {
using namespace menutest;

class MenuPopupsTest : public MenuTest {
  protected:
    // Runs enough frames for a popup to open, then looks it up in the controller's cache. It gives
    // null if the name is not cached or the popup is of another type. Closed popups stay cached,
    // so a result does not by itself prove that the popup is open.
    template <class T>
    T* Shown(const std::string& name) {
        Frames(30);
        auto it = popups->popupCache.find(name);
        return it == popups->popupCache.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }
    // Collects just the cells the scroller has active now, in its order, and skips cells of other
    // kinds. Rows scrolled out of view are not included.
    static std::vector<ItemSongGUI*> Rows(vk::Scroller* scroller) {
        std::vector<ItemSongGUI*> rows;
        for (vk::CellView* v : scroller->activeCellViews())
            if (auto* row = dynamic_cast<ItemSongGUI*>(v)) rows.push_back(row);
        return rows;
    }
    SoundFx* MakeSoundFx() {
        // Held until the function returns, so both audio sources are assigned before the component
        // becomes active.
        vk::ActivationBatch batch;
        auto* go = vk::CreateObject("SoundFx");
        auto* fx = go->AddComponent<SoundFx>();
        fx->sourceFx = vk::CreateObject("Fx", go)->AddComponent<vk::AudioSource>();
        fx->sourceBG = vk::CreateObject("BG", go)->AddComponent<vk::AudioSource>();
        return fx;
    }
};

// Checks both directions for each switch: the stored value decides what the popup shows on
// opening, and a change in the popup is stored at once.
TEST_F(MenuPopupsTest, SettingsShowTheVersionAndKeepTheSoundChoice) {
    Ready({Song(1)});
    MakeSoundFx();
    vk::Preferences::Instance().SetInt(SoundFx::kSoundSettingKey, 0);
    popups->Popup(PopupNames::SETTING);
    auto* popup = Shown<SettingPopup>(PopupNames::SETTING);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->versionText->text, "v" + vk::Device::VersionText());
    EXPECT_FALSE(popup->soundToggle->isOn());  // as stored
    popup->soundToggle->SetIsOn(true);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(vk::Preferences::Instance().GetInt(SoundFx::kSoundSettingKey, -1), 1);
    EXPECT_TRUE(SoundFx::isSoundEnabled);
    popup->soundToggle->SetIsOn(false);
    EXPECT_EQ(vk::Preferences::Instance().GetInt(SoundFx::kSoundSettingKey, -1), 0);
    popups->CloseAll();
    // Opened again: the stored choice.
    vk::Preferences::Instance().SetInt(SoundFx::kSoundSettingKey, 1);
    popups->Popup(PopupNames::SETTING);
    EXPECT_TRUE(Shown<SettingPopup>(PopupNames::SETTING)->soundToggle->isOn());

    // The menu-music switch stores its state and shows it when the popup opens again.
    auto* music = popup->gameObject()->GetComponentInChildren<BgSongSetting>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->img->sprite, music->on);
    // This key runs opposite to the sound key: 1 means the menu music is off, so the first press
    // stores 1 and shows the off sprite.
    music->GetComponent<vk::Button>()->onClick.Raise();
    EXPECT_EQ(vk::Preferences::Instance().GetInt(SoundFx::kBgSongKey, 0), 1);
    EXPECT_EQ(music->img->sprite, music->off);
    popups->CloseAll();
    Frames(30);
    popups->Popup(PopupNames::SETTING);
    // Called just for its frames. The popup is reused from the cache, so the earlier pointer to
    // the switch still refers to the one on display.
    Shown<SettingPopup>(PopupNames::SETTING);
    EXPECT_EQ(music->state, 1);
    EXPECT_EQ(music->img->sprite, music->off);
}

TEST_F(MenuPopupsTest, TheLinksAreWebPagesOfTheRightKind) {
    EXPECT_TRUE(vk::Device::IsOpenableUrl(GameConstant::STORE_LINK));
    // Pairing each link with its ending catches the two being swapped, which a check for a valid
    // address would let through.
    for (auto [link, end] : {std::pair{GameConstant::PRIVACY_LINK, "privacy-policy/"},
                             std::pair{GameConstant::TERMS_LINK, "terms-of-use/"}}) {
        std::string text = link;
        EXPECT_TRUE(vk::Device::IsOpenableUrl(text)) << text;
        EXPECT_TRUE(text.ends_with(end)) << text;
    }
}

TEST_F(MenuPopupsTest, RatingStoresItsKeyOnlyWhenThePlayerGoesToRate) {
    Ready({Song(1)});
    // The Unix command "true" succeeds without doing anything, so rating opens no browser during
    // the test. The opener is shared by the whole process and is set back to xdg-open at the end.
    vk::Device::SetUrlOpener({"true"});
    popups->Popup(PopupNames::RATING);
    auto* popup = Shown<RatePopUp>(PopupNames::RATING);
    ASSERT_NE(popup, nullptr);
    popup->LateTap();
    Frames(30);
    EXPECT_TRUE(popups->popupStack.empty());
    // Looks for the key itself and not a value, since postponing must leave no trace that could
    // pass for a rating.
    EXPECT_FALSE(vk::Preferences::Instance().HasKey(SonglistScreen::KeyRate));

    popups->Popup(PopupNames::RATING);
    Shown<RatePopUp>(PopupNames::RATING)->RateTap();
    Frames(30);
    EXPECT_TRUE(popups->popupStack.empty());
    EXPECT_EQ(vk::Preferences::Instance().GetInt(SonglistScreen::KeyRate, -1), 1);
    // Saved at once: the file has it.
    std::string error;
    // Reading the file bypasses the values held in memory, so this fails if the key was set but
    // not written out.
    auto stored = vk::ReadFileText(vk::Preferences::Instance().file(), &error);
    ASSERT_TRUE(stored.has_value()) << error;
    EXPECT_NE(stored->find("\"KeyRate\""), std::string::npos);
    vk::Device::SetUrlOpener({"xdg-open"});
}

TEST_F(MenuPopupsTest, TheSongListPopupShowsItsSongsAndClosesWhenOneStarts) {
    Ready({Song(1), Song(2), Song(3)});
    popups->Popup(PopupNames::SONG_LIST, SongList{});
    auto* popup = Shown<SongListPopup>(PopupNames::SONG_LIST);
    ASSERT_NE(popup, nullptr);
    vk::Scroller* scroller = popup->songScrollView->scroller.get();
    // An empty list is valid data: the popup opens with no rows.
    EXPECT_EQ(scroller->NumberOfCells(), 0);
    popups->CloseAll();
    Frames(30);

    // Other data leaves it as it was; each opening shows the list from the top.
    for (int k = 0; k < 2; ++k) {
        popups->Popup(PopupNames::SONG_LIST, SongList{hub->songs[2], hub->songs[0]});
        popups->Popup(PopupNames::SONG_LIST, std::string("not songs"));
        Shown<SongListPopup>(PopupNames::SONG_LIST);
        ASSERT_EQ(scroller->NumberOfCells(), 2);
        EXPECT_EQ(scroller->CellSize(0), 240);
        auto rows = Rows(scroller);
        ASSERT_EQ(rows.size(), 2u);
        // Rows follow the order of the list passed in, so song 3 comes first. The label counts
        // positions: the second row reads "2" although it holds song 1.
        EXPECT_EQ(rows[0]->songData->id, 3);
        EXPECT_EQ(rows[1]->index->text, "2");
        // Still one listener on the second opening, so closing removes what opening adds.
        // Otherwise one press would be handled twice.
        EXPECT_EQ(popup->songScrollView->OnPlayGame.Count(), 1u);
        popups->CloseAll();
        Frames(30);
    }

    popups->Popup(PopupNames::SONG_LIST, SongList{hub->songs[1]});
    Shown<SongListPopup>(PopupNames::SONG_LIST);
    // The chosen song is in the session as soon as the press returns, while the popup needs frames
    // to close.
    Rows(scroller)[0]->PlayBtnClick();
    EXPECT_EQ(hub->sessionData.song->id, 2);
    Frames(30);
    EXPECT_TRUE(popups->popupStack.empty());
    EXPECT_FALSE(popup->gameObject()->activeSelf());
}

// A song priced in diamonds starts locked, which gives the row a visible sign of whether it
// reacted to a profile change.
TEST_F(MenuPopupsTest, TheSongListPopupFollowsTheProfileOnlyWhileOpen) {
    Ready({Song(1, "diamond", 5)});
    popups->Popup(PopupNames::SONG_LIST, SongList{hub->songs[0]});
    auto* popup = Shown<SongListPopup>(PopupNames::SONG_LIST);
    ItemSongGUI* row = Rows(popup->songScrollView->scroller.get())[0];
    EXPECT_TRUE(row->groupLock->activeSelf());
    user().BuySong(1);
    hub->NotifyProfileChange();
    EXPECT_FALSE(row->groupLock->activeSelf());
    popups->CloseAll();
    Frames(30);
    // Taking the purchase back would lock the row again if it were still listening, so an unlocked
    // row proves that the closed popup ignored the notification.
    user().song_buy = std::vector<int>{};
    hub->NotifyProfileChange();
    EXPECT_FALSE(row->groupLock->activeSelf());  // closed: left alone
}

TEST_F(MenuPopupsTest, TheNotPlayedButtonOpensTheUnplayedSongsAndHidesWhenThereAreNone) {
    for (bool allPlayed : {false, true}) {
        SCOPED_TRACE(allPlayed);
        Ready({Song(1), Song(2), Song(3)});
        // Both rounds share one profile, so the plays recorded in the first have to be wiped. Song
        // 2 is then marked as played, which leaves songs 1 and 3.
        user().song_data = std::vector<UserDataSong>{};
        user().UpdateSongPlayed(2, 1, 1, 1);
        if (allPlayed) {
            user().UpdateSongPlayed(1, 1, 1, 1);
            user().UpdateSongPlayed(3, 1, 1, 1);
        }
        // Created after the play records are set, because the button's visibility is checked
        // without any later profile notification.
        auto* header = vk::Instantiate(scenes::kBannerTemplate);
        Frames(2);
        // The argument includes inactive objects; without it the hidden button of the second round
        // would not be found.
        auto* button = header->GetComponentInChildren<NotPlayedSongButton>(true);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->gameObject()->activeSelf(), !allPlayed);
        if (!allPlayed) {
            button->GetComponent<vk::Button>()->onClick.Raise();
            EXPECT_EQ(Events("new_song_btn_click"), 1);
            auto* popup = Shown<SongListPopup>(PopupNames::SONG_LIST);
            ASSERT_NE(popup, nullptr);
            auto& songs = *popup->songScrollView->songs;
            ASSERT_EQ(songs.size(), 2u);
            EXPECT_EQ(songs[0]->id, 1);
            EXPECT_EQ(songs[1]->id, 3);
            popups->CloseAll();
        }
        // Removed before the next round, so that each header is judged against its own profile
        // state.
        vk::Destroy(header);
        Frames(2);
    }
}

TEST_F(MenuPopupsTest, TheHomeListHasTheLastSongTheWatchCellThenTheCatalogue) {
    SongList list;
    for (int k = 1; k <= 100; ++k) list.push_back(Song(k));
    // Ids start at 1, so index 4 is song 5. The catalogue shares the same object, so the change
    // carries over into the hub.
    list[4]->urlSongFile = "http://x.invalid/5.mp3";
    Ready(std::move(list));
    // Set before the list is created, since the list's first cell is built from it.
    hub->lastSongPlayed = hub->songs[4];
    auto* fx = MakeSoundFx();
    SoundFx::isSoundEnabled = true;
    auto* home = vk::Instantiate(scenes::kHomeListTemplate);
    // The first three cells take 975.4 + 240 + 240 = 1455.4 units, so a height of 1920 has them
    // all active at once.
    vk::RectTransform::Of(home)->SetSizeDelta({1080, 1920});
    Frames(3);
    auto* view = home->GetComponent<HomeScrollView>();
    vk::Scroller* scroller = view->scroller.get();
    // Two leading cells and 100 songs make 102. Song n therefore sits at cell n + 1, which puts
    // song 100 at cell 101.
    ASSERT_EQ(scroller->NumberOfCells(), 102);
    EXPECT_FLOAT_EQ(scroller->CellSize(0), 975.4f);
    EXPECT_EQ(scroller->CellSize(1), 240);
    EXPECT_EQ(scroller->CellSize(101), 240);
    auto& cells = scroller->activeCellViews();
    ASSERT_GE(cells.size(), 3u);
    auto* disk = dynamic_cast<ItemSongInDisk*>(cells[0]);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->songName->text(), "<b>Song 5</b> - <i>Author 5</i>");
    EXPECT_EQ(fx->currentBgSongId, 5);  // its preview asked for as menu music
    EXPECT_NE(dynamic_cast<ItemWatchAds*>(cells[1]), nullptr);
    auto* first = dynamic_cast<ItemSongGUI*>(cells[2]);
    ASSERT_NE(first, nullptr);
    // Labels count catalogue songs and leave out the two leading cells, so cell 2 reads "1".
    EXPECT_EQ(first->index->text, "1");
    // Scrolling to the end replaces the active cells, so the list of them is fetched again for the
    // last row.
    scroller->SetScrollPosition(scroller->ScrollSize());
    Frames(2);
    auto* last = dynamic_cast<ItemSongGUI*>(scroller->activeCellViews().back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->index->text, "100");
    EXPECT_EQ(last->songData->id, 100);

    disk->PlaySong();
    // Playing from the disk cell records its own placement along with the song, which tells this
    // start from one made in a catalogue row.
    EXPECT_EQ(hub->sessionData.placement, "recent_item");
    EXPECT_EQ(hub->sessionData.song->id, 5);
}

}  // namespace
