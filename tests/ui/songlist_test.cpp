// The song-list screen: tabs, lists, rows, the top bar and the rating prompt.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/file_helper.hpp"
#include "menu_fixture.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/gui.hpp"
#include "platform/input/input.hpp"
#include "platform/render/renderer.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/scroll_rect.hpp"
#include "platform/gui/text.hpp"
#include "ui/item_song.hpp"
#include "ui/popup_names.hpp"
#include "ui/scroll_text.hpp"
#include "ui/song_lists.hpp"
#include "ui/star_crown_layout.hpp"
#include "ui/tab_controller.hpp"
#include "ui/top_bar.hpp"
#include "visualstate/visual_state.hpp"

namespace {
using namespace menutest;

// Opens the real song-list screen over a small made-up catalogue and checks what its tabs, lists,
// rows, counters and rating prompt show. A test sets configuration, calls Ready with its songs,
// adjusts the profile and then calls Open; the lookup helpers then fetch the live objects by name,
// song id or counter kind. Profile values edited while the screen is open are followed by
// hub->NotifyProfileChange before they are read back. Tests that walk a table of cases leave for
// the "Result" screen after each one, so the next Open builds the tabs and lists anew.
class SonglistTest : public MenuTest {
  protected:
    // A fatal assertion ends only this function, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE. The twenty frames let the screen change finish before the
    // top name is read.
    void Open() {
        transition->ChangeScreen(SceneConstant::SONGLIST);
        Frames(20);
        ASSERT_EQ(manager->topName(), SceneConstant::SONGLIST);
        ASSERT_NE(Tabs(), nullptr);
    }
    // Looks the tabs up anew on each call, so no pointer is kept from an earlier opening of the
    // screen. It gives null when the object is not found; Open checks for that, and the helpers
    // below rely on it and dereference the result directly.
    TabController* Tabs() {
        auto* go = vk::GameObject::Find("SonglistCanvas/Tabs");
        return go ? go->GetComponent<TabController>() : nullptr;
    }
    std::vector<std::string> TabNames() {
        std::vector<std::string> names;
        for (auto& t : Tabs()->tabElement) names.push_back(t->tab_name);
        return names;
    }
    // Gives null for a name that got no tab, so a test that dereferences the result must know the
    // tab exists.
    SonglistScrollView* List(const std::string& name) {
        for (auto& t : Tabs()->tabElement)
            if (t->tab_name == name) return t->panelTab.get();
        return nullptr;
    }
    TabElement* Tab(const std::string& name) {
        for (auto& t : Tabs()->tabElement)
            if (t->tab_name == name) return t.get();
        return nullptr;
    }
    // The rows in view, top first.
    static std::vector<ItemSongGUI*> Rows(vk::Scroller* scroller) {
        std::vector<ItemSongGUI*> rows;
        // The cells in view include the header, which is a different cell type; the cast drops it,
        // so rows[0] is the first song or offer row and not the header.
        for (vk::CellView* v : scroller->activeCellViews())
            if (auto* row = dynamic_cast<ItemSongGUI*>(v)) rows.push_back(row);
        return rows;
    }
    // Searches only the rows in view, so a song scrolled out of sight gives null just like an
    // unknown id. A row may have no song data yet, hence the check before reading the id.
    ItemSongGUI* RowOf(vk::Scroller* scroller, int songId) {
        for (ItemSongGUI* row : Rows(scroller))
            if (row->songData && row->songData->id == songId) return row;
        return nullptr;
    }
    template <class T>
    T* Find() {
        auto* go = vk::GameObject::Find("SonglistCanvas");
        return go ? go->GetComponentInChildren<T>(true) : nullptr;
    }
    // Returns the first counter whose kind matches. The canvas is not checked for null, so the
    // screen must have been opened before.
    TopBarElement* Counter(TopBarElement::ElementType type) {
        auto* go = vk::GameObject::Find("SonglistCanvas");
        for (auto* c : go->GetComponentsInChildren<TopBarElement>(true))
            if (c->eType == type) return c;
        return nullptr;
    }
};

// ---------------------------------------------------------------- tabs

TEST_F(SonglistTest, TabsFollowTheConfiguredNamesThatHaveSongs) {
    // Song 1 is in piano and hot, song 2 in mp3, song 3 in hot. In the second case vn has no songs
    // and is dropped, while mp3 has one but is not configured, leaving piano and hot. In the third
    // the names come in order of first appearance: piano and hot from song 1, then mp3 from song
    // 2.
    struct Case {
        const char* why;
        std::vector<std::string> activeTabs;
        std::vector<std::string> tabs;
        std::string active;
    } cases[] = {
        {"configured order", {"hot", "mp3", "piano"}, {"hot", "mp3", "piano"}, "hot"},
        {"a name without songs gets no tab", {"vn", "piano", "hot"}, {"piano", "hot"}, "piano"},
        {"empty list: the catalogue's own order", {}, {"piano", "hot", "mp3"}, "piano"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        config->remoteConfig.activeTabs = c.activeTabs;
        Ready({Song(1, "free", 0, "piano,hot"), Song(2, "free", 0, "mp3"), Song(3, "free", 0, "hot")});
        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_EQ(TabNames(), c.tabs);
        EXPECT_EQ(Tabs()->currTab, c.active);
        // Every list is active; only the current one shows, takes input and scrolls.
        for (auto& tab : Tabs()->tabElement) {
            bool active = tab->tab_name == c.active;
            SonglistScrollView* list = tab->panelTab.get();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->location, tab->tab_name);
            EXPECT_TRUE(list->gameObject()->activeInHierarchy());
            EXPECT_EQ(list->canvasGroup->alpha, active ? 1.f : 0.f);
            EXPECT_EQ(list->canvasGroup->blocksRaycasts, active);
            EXPECT_EQ(list->scrollRect->vertical, active);
            EXPECT_EQ(tab->highlight->activeSelf(), active);
            EXPECT_EQ(tab->tabNameTxt->text, tab->tab_name);
        }
        transition->ChangeScreen("Result");
        Frames(20);
    }
}

TEST_F(SonglistTest, AnEmptyNameListOrANoSongFirstTabStillLeavesAListVisible) {
    // With nothing configured and an empty catalogue there are no tabs and nothing breaks.
    config->remoteConfig.activeTabs = {};
    Ready({});
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(TabNames().empty());
    // Without tabs either outcome is accepted: no current name at all, or the default name left in
    // place.
    EXPECT_TRUE(Tabs()->currTab.empty() || Tabs()->currTab == Tabs()->defaultTab);
    transition->ChangeScreen("Result");
    Frames(20);

    // The first configured tab has no songs: the first that has them starts active.
    config->remoteConfig.activeTabs = {"vn", "mp3", "hot"};
    Ready({Song(1, "free", 0, "hot"), Song(2, "free", 0, "mp3")});
    ASSERT_NO_FATAL_FAILURE(Open());
    // The configured order decides here: vn is skipped and mp3 is next, although the catalogue's
    // first song belongs to hot.
    EXPECT_EQ(Tabs()->currTab, "mp3");
    EXPECT_EQ(List("mp3")->canvasGroup->alpha, 1.f);
    EXPECT_TRUE(log.Contains("tab vn has no songs"));
}

TEST_F(SonglistTest, PressingATabLogsItAndSwitchesWithTheOldName) {
    Ready({Song(1, "free", 0, "hot"), Song(2, "free", 0, "mp3")});
    std::vector<std::pair<std::string, SonglistScrollView*>> heard;
    // Joined before Open, because the first switch happens while the tabs are being created and
    // would otherwise be missed. The event belongs to the class and the handler refers to the
    // local vector, so the handler has to leave again before the test returns.
    auto token = TabController::OnChangeElement.Join(
        [&](const std::string& old, SonglistScrollView* list) { heard.emplace_back(old, list); });
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, "");  // the first switch, at creation
    EXPECT_EQ(heard[0].second, List("hot"));

    // Raises the button's own click, so the link from button to tab is tested as well. Listeners
    // get the name being left together with the list being entered: "hot" and the mp3 list.
    Tab("mp3")->GetComponent<vk::Button>()->onClick.Raise();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, "hot");
    EXPECT_EQ(heard[1].second, List("mp3"));
    EXPECT_EQ(Tabs()->currTab, "mp3");
    EXPECT_EQ(List("hot")->canvasGroup->alpha, 0.f);
    EXPECT_EQ(List("mp3")->canvasGroup->alpha, 1.f);
    // A fatal check, because the next line reads the last recorded event and needs one to exist.
    ASSERT_EQ(Events("tab_click"), 1);
    EXPECT_EQ(recorder->events.back().params[1].ToText(), "mp3");

    // The active tab again: logged, nothing else.
    Tab("mp3")->TabChange();
    EXPECT_EQ(Events("tab_click"), 2);
    EXPECT_EQ(heard.size(), 2u);
    TabController::OnChangeElement.Leave(token);
}

// ---------------------------------------------------------------- lists

TEST_F(SonglistTest, ATabListHasAHeaderThenOneNumberedRowPerSong) {
    Ready({Song(1), Song(2), Song(3)});
    ASSERT_NO_FATAL_FAILURE(Open());
    vk::Scroller* scroller = List("hot")->scroller.get();
    // Three songs make four cells: cell 0 is the header, so song k sits in cell k + 1 when counted
    // from zero.
    ASSERT_EQ(scroller->NumberOfCells(), 4);
    EXPECT_EQ(scroller->CellSize(0), 570);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(scroller->CellSize(i), 240);
    EXPECT_NE(dynamic_cast<CellView2*>(scroller->activeCellViews()[0]), nullptr);
    auto rows = Rows(scroller);
    // Guards the indexing below and shows that the header and all three rows, 570 + 3 * 240 = 1290
    // units high, have live cells without scrolling.
    ASSERT_EQ(rows.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rows[k]->songData->id, k + 1);
        EXPECT_EQ(rows[k]->index->text, std::to_string(k + 1));
        EXPECT_EQ(rows[k]->songName->text(), "Song " + std::to_string(k + 1));
        EXPECT_EQ(rows[k]->author->text(), "Author " + std::to_string(k + 1));
    }
}

TEST_F(SonglistTest, TheFreeReviveRowTakesItsConfiguredPlaceOnce) {
    // The index is a place in the song list, where the header does not count. With three songs, 9
    // is brought down to 3, the place after the last song, and -2 is raised to 0; both corrections
    // are logged. An offer for piano leaves hot with its three songs.
    struct Case {
        const char* why;
        std::string location;
        int index;
        int expectAt;  // -1: no row
        bool warned;
    } cases[] = {
        {"index 1", "hot", 1, 1, false},
        {"another location", "piano", 1, -1, false},
        {"beyond the end is put last", "hot", 9, 3, true},
        {"negative is put first", "hot", -2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Without this a warning from an earlier case would still be found when the log is
        // searched below.
        log.Clear();
        config->remoteConfig.freeReviveItemConfig.listFreeReviveItem = {{c.location, c.index}};
        Ready({Song(1), Song(2), Song(3)});
        ASSERT_NO_FATAL_FAILURE(Open());
        SonglistScrollView* list = List("hot");
        SongList& songs = *list->songs;
        // The same object, not an equal copy: the offer goes into the list that the hub keeps. It
        // therefore outlives the screen, which is why opening again could add a second one and is
        // tested below.
        EXPECT_EQ(&songs, hub->GetSongDataWithLocation("hot"));  // the hub's own list
        int at = -1;
        for (int k = 0; k < static_cast<int>(songs.size()); ++k)
            if (songs[k]->typeData == "free_revive") at = k;
        EXPECT_EQ(at, c.expectAt);
        EXPECT_EQ(songs.size(), c.expectAt < 0 ? 3u : 4u);
        EXPECT_EQ(log.Contains("Free revive row of hot"), c.warned);

        // The screen again: the list is made anew over the same hub list.
        transition->ChangeScreen("Result");
        Frames(20);
        ASSERT_NO_FATAL_FAILURE(Open());
        // Counts the offers instead of looking for one, so that a duplicate from the second
        // opening is noticed.
        int offers = 0;
        for (auto& s : *List("hot")->songs) offers += s->typeData == "free_revive";
        EXPECT_EQ(offers, c.expectAt < 0 ? 0 : 1);
        transition->ChangeScreen("Result");
        Frames(20);
    }
}

TEST_F(SonglistTest, RowsAfterTheOfferCountItInTheirNumbers) {
    config->remoteConfig.freeReviveItemConfig.listFreeReviveItem = {{"hot", 1}};
    Ready({Song(1), Song(2), Song(3)});
    ASSERT_NO_FATAL_FAILURE(Open());
    auto rows = Rows(List("hot")->scroller.get());
    // The offer at index 1 gives the order song 1, offer, song 2, song 3. Song 2 is thus the third
    // row and shows "3", one more than its place among the songs alone.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->index->text, "1");
    EXPECT_TRUE(rows[1]->groupGetFreeRevive->activeSelf());
    EXPECT_FALSE(rows[1]->groupLock->activeSelf());
    EXPECT_FALSE(rows[1]->groupUnlock->activeSelf());
    EXPECT_FALSE(rows[1]->infoVS->gameObject()->activeSelf());
    EXPECT_EQ(rows[2]->songData->id, 2);
    EXPECT_EQ(rows[2]->index->text, "3");
    // A refresh keeps the offer as it is.
    hub->NotifyProfileChange();
    EXPECT_TRUE(rows[1]->groupGetFreeRevive->activeSelf());
    EXPECT_FALSE(rows[1]->infoVS->gameObject()->activeSelf());
}

TEST_F(SonglistTest, RowsFollowTheProfileAndThePriceKind) {
    // The category names decide the info state expected below: guitar gives 2, even next to piano
    // as in song 1; piano without guitar gives 1 as in song 3; songs 2 and 5, with the default
    // categories, give 0.
    Ready({Song(1, "free", 0, "hot,piano,guitar"), Song(2, "diamond", 30), Song(3, "ads", 0, "hot,piano"),
           Song(4, "diamond", 20, "guitar,hot"), Song(5, "ads")});
    // Songs 4 and 5 are bought, so they are unlocked yet still carry the price text and lock look
    // of their kind. Song 1 needs no purchase because it is free.
    user().BuySong(4);
    user().BuySong(5);
    user().UpdateSongPlayed(4, 100, 5, 30);
    ASSERT_NO_FATAL_FAILURE(Open());
    vk::Scroller* scroller = List("hot")->scroller.get();
    struct Case {
        int id;
        bool locked;
        const char* price;
        const char* lookOfLock;  // "": left as it was
        int info;
    } cases[] = {{1, false, "x0", "", 2},
                 {2, true, "x30", "diamond", 0},
                 {3, true, "x0", "ads", 1},
                 {4, false, "x20", "diamond", 2},
                 {5, false, "x0", "ads", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ItemSongGUI* row = RowOf(scroller, c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->groupLock->activeSelf(), c.locked);
        EXPECT_EQ(row->groupUnlock->activeSelf(), !c.locked);
        EXPECT_FALSE(row->groupGetFreeRevive->activeSelf());
        EXPECT_TRUE(row->infoVS->gameObject()->activeSelf());
        EXPECT_EQ(row->priceT->text, c.price);
        if (*c.lookOfLock) {
            EXPECT_EQ(row->lockVS->stateName(), c.lookOfLock);
        }
        EXPECT_EQ(row->infoVS->state(), c.info);
        // Only the played song shows its best.
        EXPECT_EQ(row->starLayout->gameObject()->activeSelf(), c.id == 4);
        if (c.id == 4) {  // level 5: two crowns
            EXPECT_TRUE(row->starLayout->crownBar->gameObject()->activeSelf());
            EXPECT_FALSE(row->starLayout->starBar->gameObject()->activeSelf());
            // Two crowns light icons 0 and 1, so icon 1 is the last active one and icon 2 the
            // first inactive one; checking this pair pins the count.
            auto& icons = row->starLayout->crownBar->rdr;
            EXPECT_EQ(icons[1]->sprite, row->starLayout->crownBar->sActive);
            EXPECT_EQ(icons[2]->sprite, row->starLayout->crownBar->sInactive);
        }
        // The lock's look: the price for diamonds, the video mark for an ad.
        bool ad = std::string(c.lookOfLock) == "ads";
        if (*c.lookOfLock) {
            EXPECT_EQ(row->priceT->gameObject()->activeSelf(), !ad);
        }
    }
    // Bought elsewhere: the rows in view show it at the profile change.
    user().BuySong(2);
    hub->NotifyProfileChange();
    EXPECT_FALSE(RowOf(scroller, 2)->groupLock->activeSelf());
}

TEST_F(SonglistTest, BuyingNeedsTheWholePriceAndIsSavedAtOnce) {
    // The price is 30. A balance of 20 is refused, stays 20 and brings up the watch-ads popup;
    // exactly 30 is enough and leaves 0; 45 leaves 15.
    struct Case {
        int balance;
        bool bought;
    } cases[] = {{20, false}, {30, true}, {45, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        Ready({Song(1, "free"), Song(2, "diamond", 30)});
        // Clears the purchases so that song 2 starts locked in each case, whatever the case before
        // bought.
        user().song_buy = std::vector<int>{};
        user().diamond = c.balance;
        ASSERT_NO_FATAL_FAILURE(Open());
        // Removes anything that opening the screen may have popped up, so the top popup checked
        // below can only come from the press.
        popups->CloseAll();
        ItemSongGUI* row = RowOf(List("hot")->scroller.get(), 2);
        // Events add up over the cases, so the count is compared with the one just before the
        // press. The press is logged as song_buy even when the balance is too small.
        int buys = Events("song_buy");
        row->PlayBtnClick();
        EXPECT_EQ(Events("song_buy"), buys + 1);
        EXPECT_EQ(user().isSongBought(2), c.bought);
        EXPECT_EQ(user().diamond, c.bought ? c.balance - 30 : c.balance);
        EXPECT_EQ(row->groupLock->activeSelf(), !c.bought);
        EXPECT_EQ(TopPopup(), c.bought ? "" : PopupNames::WATCH_ADS);
        // The test sends no profile notification here: the purchase itself has to bring the
        // counter up to date.
        EXPECT_EQ(Counter(TopBarElement::ElementType::Diamond)->typeValueText->text,
                  std::to_string(user().diamond));
        // Not started by the purchase.
        Frames(20);
        EXPECT_EQ(manager->topName(), SceneConstant::SONGLIST);
        // On disk already, without waiting for the periodic save.
        if (c.bought) {
            // Reads the profile back from storage into a separate object, so a change made only in
            // memory would not pass.
            auto stored = FileHelper::LoadObjectFromLocal<UserDataModel>(UserDataHelper::PROFILE_KEY);
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(stored->diamond, c.balance - 30);
            EXPECT_TRUE(stored->isSongBought(2));
        }
        popups->CloseAll();
        transition->ChangeScreen("Result");
        Frames(20);
    }
}

TEST_F(SonglistTest, PlayingAFreeSongStartsThePlayWithIt) {
    Ready({Song(1, "free"), Song(2, "free")});
    ASSERT_NO_FATAL_FAILURE(Open());
    ItemSongGUI* row = RowOf(List("hot")->scroller.get(), 2);
    int started = 0;
    // Adds one only when the event hands over this very row, so a call with another row would
    // leave the count at 0.
    row->OnPlayGame.Join([&](ItemSongGUI* r) { started += r == row; });
    row->PlayBtnClick();
    EXPECT_EQ(started, 1);
    // Read before any further frame runs: the song and its placement must be in the session data
    // as soon as the press returns, ahead of the change to the gameplay screen.
    EXPECT_EQ(hub->sessionData.song->id, 2);
    EXPECT_EQ(hub->sessionData.placement, "songlist");
    Frames(40);
    EXPECT_EQ(manager->topName(), SceneConstant::GAMEPLAY);
}

TEST_F(SonglistTest, ClickLogsNameTheirPlacementAndTheOffer) {
    config->remoteConfig.freeReviveItemConfig.listFreeReviveItem = {{"hot", 0}};
    Ready({Song(1)});
    ASSERT_NO_FATAL_FAILURE(Open());
    // Index 0 puts the offer before the song, so rows[0] is the offer and rows[1] is song 1.
    auto rows = Rows(List("hot")->scroller.get());
    ASSERT_EQ(rows.size(), 2u);
    rows[1]->LogSongClick("song_list");
    EXPECT_EQ(Events("song_click"), 1);
    EXPECT_EQ(Events("free_revive_click"), 0);
    // A click on the offer counts twice, once as an ordinary song click and once under its own
    // event; the song row above raised only the first.
    rows[0]->LogSongClick("song_list");
    EXPECT_EQ(Events("song_click"), 2);
    EXPECT_EQ(Events("free_revive_click"), 1);
    EXPECT_EQ(recorder->events.back().params[1].ToText(), "song_list");
}

TEST_F(SonglistTest, TheLeaderboardButtonClosesThePopupFirstThenAsksForTheSongScreen) {
    Ready({Song(1), Song(2)});
    ASSERT_NO_FATAL_FAILURE(Open());
    // hub->songs[1] is the second song, id 2, so the popup's list holds just that one.
    popups->Popup(PopupNames::SONG_LIST, SongList{hub->songs[1]});
    Frames(30);
    // The popup is taken from the cache by name and is still used after it has closed: closing
    // makes its object inactive and leaves it in place.
    auto* popup = static_cast<Controller*>(popups->popupCache[PopupNames::SONG_LIST].get());
    auto* scroller = popup->gameObject()->GetComponentInChildren<SongScrollView>()->scroller.get();
    ItemSongGUI* row = RowOf(scroller, 2);
    ASSERT_NE(row, nullptr);
    row->LeaderBoardBtnClick();
    // The press only starts the closing. The event must not appear until the popup is gone, thirty
    // frames later.
    EXPECT_EQ(Events("leaderboard_each_song"), 0);  // still closing
    Frames(30);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_EQ(Events("leaderboard_each_song"), 1);
    // The screen is asked for: shown where this run registered it, else reported missing.
    EXPECT_TRUE(log.Contains("Screen not found: LeaderboardEachSong") ||
                manager->topName() == SceneConstant::LEADERBOARD_EACH_SONG);
}

TEST_F(SonglistTest, OnlyTheVisibleListScrollsByDragAndWheel) {
    vk::Input::Install(engine);
    // The window is 540 by 960 pixels, so x = 270 is its middle, and one pixel is worth two canvas
    // units.
    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    vk::GuiLayer gui(*renderer);
    SongList songs;
    // All twelve songs are in both lists, which makes each 570 + 12 * 240 = 3450 units high. Piano
    // could therefore scroll too, and its staying at 0 means that it ignored the input.
    for (int k = 1; k <= 12; ++k) songs.push_back(Song(k, "free", 0, "hot,piano"));
    Ready(songs);
    ASSERT_NO_FATAL_FAILURE(Open());
    vk::Scroller* hot = List("hot")->scroller.get();
    vk::Scroller* piano = List("piano")->scroller.get();
    // A drag up the middle of the screen, in window pixels.
    vk::Input::InjectDown({270, 800});
    Frame();
    // Twenty moves of 20 pixels with a frame after each, so the list sees a continuous drag from
    // 800 to 400 rather than one jump.
    for (int y = 780; y >= 400; y -= 20) {
        vk::Input::InjectMove({270, static_cast<float>(y)});
        Frame();
    }
    vk::Input::InjectUp({270, 400});
    Frames(30);
    EXPECT_GT(hot->ScrollPosition(), 500);  // 400 pixels are 800 canvas units, less the spring at rest
    EXPECT_EQ(piano->ScrollPosition(), 0);
    // The wheel, through the device's own queue: three notches towards the top.
    bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(video);
    // Throws away what starting video has queued, so that the wheel event is the only device input
    // the list gets.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Frames(300);  // the fling has come to rest
    // Measured only now, since a list still gliding would blur the effect of the wheel.
    float dragged = hot->ScrollPosition();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // A positive amount turns the wheel away from the user, which moves the list towards its top
    // and makes the scroll position smaller. The precise amount is filled in as well, as SDL does
    // for real wheel events.
    wheel.wheel.y = 3;
    wheel.wheel.preciseY = 3;
    wheel.wheel.mouseX = 270;
    wheel.wheel.mouseY = 600;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // SDL returns 1 only when the event was really queued; 0 means that a filter dropped it and a
    // negative value is an error.
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    Frames(30);
    EXPECT_LT(hot->ScrollPosition(), dragged - 100);
    EXPECT_EQ(piano->ScrollPosition(), 0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Rows that came into view are filled and numbered in order.
    auto rows = Rows(hot);
    // With no rows the loop below would pass without checking anything.
    ASSERT_FALSE(rows.empty());
    for (std::size_t k = 1; k < rows.size(); ++k)
        EXPECT_EQ(std::stoi(rows[k]->index->text), std::stoi(rows[k - 1]->index->text) + 1);
}

// ---------------------------------------------------------------- top bar

TEST_F(SonglistTest, TopBarCountersShowTheProfile) {
    // Level 2 begins at 140 with an empty bar. Half of that, 70, fills the bar to 0.618 and not
    // 0.5, so the fill does not grow in a straight line with experience.
    struct Case {
        std::int64_t exp;
        const char* level;
        float fill;
    } cases[] = {{0, "LV. 1", 0}, {70, "LV. 1", 0.618f}, {140, "LV. 2", 0}};
    Ready({Song(1)});
    ASSERT_NO_FATAL_FAILURE(Open());
    using T = TopBarElement::ElementType;
    // A new profile.
    EXPECT_EQ(Counter(T::Diamond)->typeValueText->text, "10");
    EXPECT_EQ(Counter(T::Tile)->typeValueText->text, "0");
    EXPECT_EQ(Counter(T::FreeRevive)->typeValueText->text, "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exp);
        user().exp = c.exp;
        // Gives 7, 77 and 147 over the three cases, so a counter still showing the previous case's
        // number is noticed.
        user().diamond = 7 + static_cast<int>(c.exp);
        user().total_tile = 3;
        user().total_free_revive = 2;
        hub->NotifyProfileChange();
        // The cast is valid only because the level counter is the derived type that also owns the
        // fill image.
        auto* level = static_cast<TopBarLevel*>(Counter(T::Level));
        EXPECT_EQ(level->typeValueText->text, c.level);
        EXPECT_NEAR(level->fillImg->fillAmount(), c.fill, 1e-3);
        EXPECT_EQ(Counter(T::Diamond)->typeValueText->text, std::to_string(user().diamond));
        EXPECT_EQ(Counter(T::Tile)->typeValueText->text, "3");
        EXPECT_EQ(Counter(T::FreeRevive)->typeValueText->text, "2");
    }
    // A life counter shows nothing, also after a change.
    auto* life = Counter(T::Diamond)->gameObject()->AddComponent<TopBarElement>();
    auto* lifeText = Counter(T::Diamond)->gameObject()->GetComponentInChildren<vk::Text>();
    life->eType = T::Life;
    life->typeValueText = lifeText;
    life->UpdateCounter();
    EXPECT_EQ(lifeText->text, "");
}

// ---------------------------------------------------------------- rating prompt

TEST_F(SonglistTest, TheRatingPromptComesOncePerRunAfterTwoFinishedSongs) {
    // The prompt needs at least two songs in the profile and two plays in this run, and a stored
    // key other than 1. Five songs with one play fail the second condition, one song with three
    // plays the first. A declined prompt, stored as -1, may come again in a later run.
    struct Case {
        const char* why;
        int songsInProfile;
        int playsThisRun;
        int storedKey;  // -2: absent
        bool shown;
    } cases[] = {
        {"two songs, two plays", 2, 2, -2, true},
        {"five songs, one play", 5, 1, -2, false},
        {"one song, three plays", 1, 3, -2, false},
        {"rated before", 2, 2, 1, false},
        {"declined before", 2, 2, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The flag belongs to the class and survives closing the screen; resetting it makes each
        // case count as a new run.
        SonglistScreen::isShowRate = false;
        auto& prefs = vk::Preferences::Instance();
        // The stored answer outlasts a case, so it is set or removed each time. The value -2 is
        // only this table's mark for "no key" and is not written.
        if (c.storedKey == -2)
            prefs.DeleteKey(SonglistScreen::KeyRate);
        else
            prefs.SetInt(SonglistScreen::KeyRate, c.storedKey);
        Ready({Song(1)});
        user().song_data = std::vector<UserDataSong>{};
        // Different ids, from 100 up, make each call add a song of its own instead of updating the
        // same one.
        for (int k = 0; k < c.songsInProfile; ++k) user().UpdateSongPlayed(100 + k, 1, 1, 1);
        hub->totalSongPlay = c.playsThisRun;
        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_EQ(TopPopup(), c.shown ? PopupNames::RATING : "");
        // The flag records that both counts were reached, not that the popup came up: in the
        // "rated before" case it is true although nothing was shown.
        EXPECT_EQ(SonglistScreen::isShowRate, c.songsInProfile >= 2 && c.playsThisRun >= 2);
        popups->CloseAll();
        if (SonglistScreen::isShowRate) {
            // Never again in this run, whatever follows.
            transition->ChangeScreen("Result");
            Frames(20);
            // More plays keep both counts satisfied, so only the flag can hold the prompt back at
            // the second opening.
            hub->totalSongPlay += 3;
            ASSERT_NO_FATAL_FAILURE(Open());
            EXPECT_EQ(TopPopup(), "");
        }
        popups->CloseAll();
        transition->ChangeScreen("Result");
        Frames(20);
    }
}

}  // namespace
