/*
 * Drives the game's central service through start-up, spending, rewards, purchases, install days
 * and the last played song. The fixture builds the objects the service works with and swaps the
 * analytics list for a recorder, so tests can count the events sent. Most state sits in the
 * profile, the preferences and the service's session data. Tests put a catalogue in the service
 * and then report it ready, which completes start-up; several first set the tutorial preference so
 * that this step doesn't start a song.
 */
#include "core/game_services.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "core/main_thread.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/device.hpp"
#include "platform/data/files.hpp"
#include "platform/data/preferences.hpp"
#include "platform/screens/screen_stack.hpp"
#include "services/analytic_helper.hpp"
#include "support/test_support.hpp"
#include "ui/popup_controller.hpp"

namespace {

// Records every event the fan-out delivers.
class RecordingAnalytic : public AnalyticBase {
public:
    struct Event {
        std::string name;
        AnalyticParams params;
    };
    std::vector<Event> events;
    std::string id() const override { return "Recording"; }
    void HandleLogEvent(const std::string& name, const AnalyticParams& p) override { events.push_back({name, p}); }
};

// Builds a catalogue entry whose title and address follow from the id: 7 gives "Song 7" and a path
// ending in 7.mid. By default it has price 0 and an empty type.
std::shared_ptr<SongDataModel> Song(int id, int price = 0, const std::string& type = "") {
    auto s = std::make_shared<SongDataModel>(id, "Song " + std::to_string(id), "Author", type, price, "hot",
                                             "http://x.invalid/" + std::to_string(id) + ".mid", "");
    return s;
}

class GameServicesTest : public vktest::EngineTest {
protected:
    static void SetUpTestSuite() {
        for (const char* n : {"GamePlay", "Songlist", "Result"})
            vk::SceneManager::Register(n, [](vk::Scene&) { vk::CreateObject("screen"); });
    }
    GameServicesTest() {
        vk::SetDataDir(dir.path());
        // A static flag, so the destructor has to set it back or later tests in the same process
        // would still see analytics as started.
        AnalyticBase::isInited = true;
        // Holds back activation until the constructor ends, so the components wake together, after
        // the recorder has been put in place.
        vk::ActivationBatch batch;
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        manager = vk::CreateObject("Screens")->AddComponent<vk::ScreenManager>();
        transition = vk::CreateObject("Transition")->AddComponent<ScreenTransition>();
        profile = vk::CreateObject("Profile")->AddComponent<UserDataHelper>();
        auto* analytics = vk::CreateObject("Analytics")->AddComponent<AnalyticHelper>();
        recorder = std::make_shared<RecordingAnalytic>();
        analytics->analytics = {recorder};
        hub = vk::CreateObject("Hub")->AddComponent<GameServices>();
    }
    ~GameServicesTest() override {
        AnalyticBase::isInited = false;
        // The clock override outlives the fixture unless it is removed, and a later test would
        // then run on a fixed date.
        vk::Device::SetNowOverride(std::nullopt);
    }
    // Dereferences the loaded profile, so call it only after Ready() or profile->Init().
    UserDataModel& user() { return *profile->user_data; }
    // Catalogue in place and the profile loaded, as after start-up.
    void Ready(std::vector<std::shared_ptr<SongDataModel>> list = {Song(1), Song(2)}) {
        // The catalogue must be in place before OnSongDataReady, which may start the first song
        // from it.
        hub->songs = std::move(list);
        hub->OnSongDataReady();
    }
    int Events(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for a matching name and 0 otherwise.
        for (auto& e : recorder->events) n += e.name == name;
        return n;
    }
    vktest::TempDir dir;
    vk::ScreenManager* manager;
    ScreenTransition* transition;
    UserDataHelper* profile;
    std::shared_ptr<RecordingAnalytic> recorder;
    GameServices* hub;
};

TEST_F(GameServicesTest, FreshInstallStartsTheTutorialOnceAndNotTheSongList) {
    Frame();
    Ready();
    EXPECT_TRUE(hub->isReady);
    EXPECT_EQ(hub->sessionData.placement, "tutorial");
    EXPECT_EQ(hub->sessionData.song->id, 1);
    EXPECT_EQ(hub->sessionData.gameMode, GameMode::Normal);
    // The mark that the tutorial has been started. Other tests set it to 1 beforehand to keep
    // Ready() from opening a song.
    EXPECT_EQ(vk::Preferences::Instance().GetInt("first_time_tutorial"), 1);
    ASSERT_EQ(Events("song_play"), 1);
    // Parameters are one flat list of names and values in turn, so index 8 holds the fifth name
    // and index 9 its value.
    auto& p = recorder->events.back().params;
    EXPECT_EQ(p[8].ToText(), "placement");
    EXPECT_EQ(p[9].ToText(), "tutorial");
    // Gives the screen change time to finish before the top screen is checked.
    Frames(60);
    EXPECT_EQ(manager->topName(), "GamePlay");
    EXPECT_FALSE(hub->PlayFirstSong());  // never twice
}

TEST_F(GameServicesTest, NoTutorialWhenAnythingSaysTheGameWasPlayed) {
    struct Case {
        const char* why;
        bool tutorialDone, playedSong, emptyCatalogue;
    } cases[] = {{"preference set", true, false, false},
                 {"profile has played songs", false, true, false},
                 {"empty catalogue", false, false, true}};
    // Each pass sets the preference, profile, catalogue and session anew, so a single condition
    // can explain the refusal.
    for (auto& c : cases) {
        vk::Preferences::Instance().SetInt("first_time_tutorial", c.tutorialDone ? 1 : 0);
        profile->Init();
        // Without this the song played in the second case could also account for the refusal in
        // the third.
        user().song_data = std::vector<UserDataSong>{};
        // Song 2 is not in this case's catalogue, which holds song 1 alone. Having played it still
        // rules out the tutorial.
        if (c.playedSong) user().UpdateSongPlayed(2, 10, 1, 5);
        hub->songs = c.emptyCatalogue ? SongList{} : SongList{Song(1)};
        hub->sessionData.Clear();
        EXPECT_FALSE(hub->PlayFirstSong()) << c.why;
        EXPECT_EQ(hub->sessionData.song, nullptr) << c.why;
    }
}

TEST_F(GameServicesTest, SpendingClampsAtZeroAndFreeRevivesNeedTwoStarts) {
    Ready();
    user().diamond = 3;
    // 3 - 4 would leave -1; the balance stops at 0. The free revives below behave the same way.
    hub->MinusDiamond(4);
    EXPECT_EQ(user().diamond, 0);
    user().total_free_revive = 0;
    hub->MinusFreeRevive(1);
    EXPECT_EQ(user().total_free_revive, 0);

    // Both limits are tested at their edge: 1 start with 5 revives is refused, 2 starts with no
    // revive is refused, and 2 starts with 1 revive is allowed.
    struct Case {
        int starts, revives;
        bool can;
    } cases[] = {{0, 5, false}, {1, 5, false}, {2, 0, false}, {2, 1, true}, {9, 3, true}};
    for (auto& c : cases) {
        vk::Preferences::Instance().SetInt("song_start_count", c.starts);
        user().total_free_revive = c.revives;
        EXPECT_EQ(hub->CanUseFreeRevive(), c.can) << c.starts << " starts, " << c.revives << " revives";
    }
}

TEST_F(GameServicesTest, GrantsRaiseTheProfileEventOnlyAfterStartUp) {
    int raised = 0;
    auto t = GameServices::OnGameProfileChange.Join([&] { ++raised; });
    profile->Init();
    hub->RewardAdDiamonds(5);  // before start-up: silent
    EXPECT_EQ(raised, 0);
    // The grant still counts although no event is raised: the new profile's 10 diamonds plus 5
    // make 15.
    EXPECT_EQ(user().diamond, 15);
    vk::Preferences::Instance().SetInt("first_time_tutorial", 1);
    Ready();
    EXPECT_EQ(raised, 1);  // the first event comes from start-up itself
    hub->RewardAdLife();
    hub->RewardAdFreeRevive(1);
    // One event from start-up and one from each of the two grants.
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(user().total_free_revive, 2);
    EXPECT_TRUE(log.Contains("Reward life"));
    // The event is static and the listener holds a reference to the local counter, so it must
    // leave before the test returns.
    GameServices::OnGameProfileChange.Leave(t);
}

TEST_F(GameServicesTest, SongBuyAtTheBalanceBuysAndOneAboveOpensWatchAds) {
    // Gives the popup a minimal template, so that opening WatchAds has something to create.
    vk::SceneManager::RegisterTemplate("Popups/WatchAds", [](vk::GameObject& root) { root.AddComponent<Tiny::Controller>(); });
    auto* popups = vk::CreateObject("Popups")->AddComponent<PopupController>();
    (void)popups;
    Ready();
    user().diamond = 20;
    // The price equals the balance, which is enough: 20 - 20 leaves 0. The next song costs 1 and
    // is refused.
    hub->SongBuy(Song(7, 20, "diamond"), "songlist");
    EXPECT_TRUE(user().isSongBought(7));
    EXPECT_EQ(user().diamond, 0);
    hub->SongBuy(Song(8, 1, "diamond"), "songlist");
    EXPECT_FALSE(user().isSongBought(8));
    EXPECT_EQ(user().diamond, 0);
    // The refused purchase is counted too, so this event records attempts, not sales.
    EXPECT_EQ(Events("song_buy"), 2);
    EXPECT_EQ(PopupController::Instance->Current(), "WatchAds");
}

TEST_F(GameServicesTest, RewardWhenGameFinishKeepsTheBestAndAddsTheFigures) {
    vk::Preferences::Instance().SetInt("first_time_tutorial", 1);
    Ready();
    user().diamond = 10;
    // Gives song 2 an earlier best of 500. The session below plays the same song, songs[1], for
    // 300, so the stored score must not drop.
    user().UpdateSongPlayed(2, 500, 2, 40);
    hub->sessionData.song = hub->songs[1];
    hub->sessionData.score = 300;
    hub->sessionData.star = 1;
    hub->sessionData.sessionTapCount = 30;
    hub->sessionData.collectedDiamonds = 4;
    hub->sessionData.expGain = 30;
    hub->RewardWhenGameFinish();
    EXPECT_EQ(user().GetSongPlayed(2)->score, 500);
    // Taps, diamonds and experience are added even though the score was no new best: 10 + 4
    // diamonds make 14. The 40 passed for the earlier play is not part of this total.
    EXPECT_EQ(user().total_tile, 30);
    EXPECT_EQ(user().diamond, 14);
    EXPECT_EQ(user().exp, 30);
    EXPECT_EQ(hub->lastSongPlayed->id, 2);
    EXPECT_EQ(hub->totalSongPlay, 1);
}

TEST_F(GameServicesTest, InstallDaysCountWholeDaysAndSurviveGarbageAndClocksSetBack) {
    using namespace std::chrono;
    auto start = sys_days{year{2026} / 12 / 1} + hours{10};
    vk::Device::SetNowOverride(start);
    hub->UpdateInstallDays();
    EXPECT_EQ(GameServices::TotalInstallDays(), 0);
    std::string stored = vk::Preferences::Instance().GetString("install_day");
    // 19 characters with a T at index 10 fit the shape 2026-12-01T10:00:00, with no fraction or
    // zone after the seconds.
    EXPECT_EQ(stored.size(), 19u);
    EXPECT_EQ(stored[10], 'T');
    EXPECT_TRUE(log.Contains("install_day: " + stored));

    // 3 days and 20 hours are 92 hours. Part days are cut off, not rounded, so the count is 3.
    vk::Device::SetNowOverride(start + hours{24 * 3 + 20});
    hub->UpdateInstallDays();
    EXPECT_EQ(GameServices::TotalInstallDays(), 3);
    EXPECT_TRUE(log.Contains("total_install_days: 3"));
    // One event for each of the two updates so far, including the one that counted 0 days.
    EXPECT_EQ(Events("retention"), 2);

    // The clock now stands before the stored day. The difference would be negative and is reported
    // as 0.
    vk::Device::SetNowOverride(start - hours{48});
    hub->UpdateInstallDays();
    EXPECT_EQ(GameServices::TotalInstallDays(), 0);

    // A text that does not read counts 0 days and stays as it was, start after start.
    const std::string unreadable = "12/01/2026 10:00:00 AM";
    vk::Preferences::Instance().SetString("install_day", unreadable);
    // Two different days are needed: had the first pass replaced the text with its own date, the
    // second would count 1 day instead of 0.
    for (int days : {5, 6}) {
        vk::Device::SetNowOverride(start + hours{24 * days});
        // Cleared in each pass, so the second can't succeed on messages the first one logged.
        log.Clear();
        hub->UpdateInstallDays();
        EXPECT_EQ(GameServices::TotalInstallDays(), 0);
        EXPECT_EQ(vk::Preferences::Instance().GetString("install_day"), unreadable);
        EXPECT_TRUE(log.Contains("WARN install_day does not read as a date: " + unreadable));
        EXPECT_TRUE(log.Contains("total_install_days: 0"));
    }
}

TEST_F(GameServicesTest, PauseAndResumeAnnounceOnlyAfterStartUpAndKeepTheLastSong) {
    int raised = 0;
    auto t = GameServices::OnGameProfileChange.Join([&] { ++raised; });
    engine.SetApplicationPaused(true);
    EXPECT_EQ(raised, 0);
    vk::Preferences::Instance().SetInt("first_time_tutorial", 1);
    Ready();
    // Start-up has raised the event itself, so the count restarts here to measure the pause and
    // the resume alone.
    raised = 0;
    hub->lastSongPlayed = hub->songs[1];
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    // One event for the pause and one for the resume.
    EXPECT_EQ(raised, 2);
    // The last song is stored as a whole JSON record, not as an id.
    auto saved = vk::ParseJson<SongDataModel>(vk::Preferences::Instance().GetString("LASTSONGPLAYED"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, 2);
    GameServices::OnGameProfileChange.Leave(t);
}

TEST_F(GameServicesTest, LastSongPlayedFallsBackToTheFirstEntryOrNothing) {
    hub->songs = {Song(1), Song(2)};
    EXPECT_EQ(hub->GetLastSongPlayed()->id, 1);
    // Set back to null before each step, so that the stored text and not a remembered song decides
    // the answer.
    hub->lastSongPlayed = nullptr;
    vk::Preferences::Instance().SetString("LASTSONGPLAYED", "{not json");
    EXPECT_EQ(hub->GetLastSongPlayed()->id, 1);
    hub->lastSongPlayed = nullptr;
    // Song 9 is not in the catalogue, so the result must come from the stored record itself and
    // not from a lookup by id.
    vk::Preferences::Instance().SetString("LASTSONGPLAYED", vk::WriteJson(*Song(9)));
    EXPECT_EQ(hub->GetLastSongPlayed()->id, 9);
    hub->lastSongPlayed = nullptr;
    hub->songs.clear();
    // With no stored record and an empty catalogue there is nothing to fall back on, so callers
    // must expect null.
    vk::Preferences::Instance().DeleteKey("LASTSONGPLAYED");
    EXPECT_EQ(hub->GetLastSongPlayed(), nullptr);
    hub->PlayChallengeMode(5);  // nothing to play: said, not crashed
    EXPECT_TRUE(log.Contains("PlayChallengeMode: the catalogue holds no song"));
}

TEST_F(GameServicesTest, ChallengeModePlaysTheSongOrTheFirstEntry) {
    vk::Preferences::Instance().SetInt("first_time_tutorial", 1);
    Ready();
    hub->PlayChallengeMode(2);
    EXPECT_EQ(hub->sessionData.song->id, 2);
    EXPECT_EQ(hub->sessionData.gameMode, GameMode::Challenge);
    EXPECT_EQ(hub->sessionData.placement, "challenge");
    // No entry has id 404, so the first one is played instead of the call being refused.
    hub->PlayChallengeMode(404);
    EXPECT_EQ(hub->sessionData.song->id, 1);
}

TEST_F(GameServicesTest, EmbedDataIsFoundByExactNameAndMissesAreNotCached) {
    hub->embedData.push_back({"9Twinkle.mid", "embedded.txt", std::nullopt});
    EXPECT_EQ(hub->TryGetEmbedData("nope.mid"), nullptr);
    // Asked twice, because a miss kept by the first call could change the second answer. The cache
    // must still be empty afterwards.
    EXPECT_EQ(hub->TryGetEmbedData("nope.mid"), nullptr);
    EXPECT_TRUE(hub->embedCache.empty());
    const vk::Bytes* data = hub->TryGetEmbedData("9Twinkle.mid");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->empty());
    // The same address, so the second call hands out the bytes already held instead of loading
    // another copy.
    EXPECT_EQ(hub->TryGetEmbedData("9Twinkle.mid"), data);
}

TEST_F(GameServicesTest, EmbedCacheSurvivesTheListBeingReplacedOrGrown) {
    hub->embedData.push_back({"9Twinkle.mid", "embedded.txt", std::nullopt});
    ASSERT_NE(hub->TryGetEmbedData("9Twinkle.mid"), nullptr);
    // Growing moves the entries; replacing drops the cached one.
    for (int i = 0; i < 40; ++i) hub->embedData.push_back({"other" + std::to_string(i), "none", std::nullopt});
    const vk::Bytes* data = hub->TryGetEmbedData("9Twinkle.mid");
    ASSERT_NE(data, nullptr);
    // The result must point into the entry where it lies now. Growing the vector can move its
    // elements, so a pointer from an earlier call must not be kept across a change of embedData.
    EXPECT_EQ(data, &*hub->embedData.front().data);
    // The new entry has the same name but no bytes yet, so they have to be loaded again into this
    // entry.
    hub->embedData = {EmbedInfo{"9Twinkle.mid", "embedded.txt", std::nullopt}};
    data = hub->TryGetEmbedData("9Twinkle.mid");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, &*hub->embedData.front().data);
    // With the entry gone the name must miss, even though it was found a moment ago.
    hub->embedData.clear();
    EXPECT_EQ(hub->TryGetEmbedData("9Twinkle.mid"), nullptr);
}

// The mode outlives Clear, so code that starts a normal song after a challenge has to set the mode
// itself.
TEST(SessionGameDataTest, ClearKeepsOnlyTheMode) {
    SessionGameData d;
    d.song = Song(3);
    d.score = 5;
    d.placement = "x";
    d.playTime = 2;
    d.gameMode = GameMode::Challenge;
    d.Clear();
    EXPECT_EQ(d.song, nullptr);
    EXPECT_EQ(d.score, 0);
    EXPECT_EQ(d.placement, "");
    EXPECT_EQ(d.playTime, 0);
    EXPECT_EQ(d.gameMode, GameMode::Challenge);
}

}  // namespace
