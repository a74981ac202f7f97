// The result screen on the manual clock: the play's rewards and how they
// reach the profile, the new-best mark, the interstitial rule, the rewarded
// double, replay and home, and a challenge play's score post.
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/remote_config.hpp"
#include "end_fixture.hpp"
#include "platform/gui/text.hpp"
#include "platform/net/http.hpp"
#include "platform/services/backend_host.hpp"
#include "scenes/result_scene.hpp"
#include "scenes/ui_kit.hpp"
#include "services/api_client.hpp"
#include "support/http_server.hpp"
#include "ui/result_screen.hpp"
#include "visualstate/visual_state.hpp"

namespace {
using endtest::EndTest;

// Adds to the end fixture an API client that posts to a local HTTP server, and ads that are ready
// to show. A test fills the session record with Finished, loads the scene with Show, then reads
// the screen, the profile and the recorded events. The rewards are given out while the scene comes
// up, so the record has to be complete before Show.
class ResultTest : public EndTest {
  protected:
    ResultTest() {
        scenes::RegisterResult();
        auto* apiGo = vk::CreateObject("APIClient", servicesRoot);
        api = apiGo->AddComponent<APIClient>();
        // Each connection serves one request and is then closed, so an idle kept-alive connection
        // does not hold on to a server thread.
        server.server.set_keep_alive_max_count(1);
        server.server.Post("/addme", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test reads posts on its own, so both
            // sides take the mutex.
            std::lock_guard lock(mutex);
            posts.push_back(req.get_param_value("data"));
            res.set_content(R"({"result":"ok"})", "application/json");
        });
        api->url = server.Url("/");
        fakeAds.interstitialReady = true;
        fakeAds.rewardedAvailable = true;
    }
    // Scene registration is static and outlives the fixture. Tests that run later in the process
    // load a bare scene under this name instead of the real result screen.
    ~ResultTest() override {
        vk::SceneManager::Register("Result", [](vk::Scene&) { vk::CreateObject("ResultStandIn"); });
    }

    // A finished play of the song, as the board and the HUD leave it.
    SessionGameData& Finished(int score, int taps, int bonus, GameMode mode = GameMode::Normal) {
        // The record is the hub's own and is reused, so it is cleared before being filled. The
        // reference lets a test adjust a field before Show, as in Finished(321, 10, 1).playTime =
        // 1.125f. The song's id is 7, which the best-score test uses to store an earlier result.
        SessionGameData& s = hub->sessionData;
        s.Clear();
        s.song = std::make_shared<SongDataModel>(7, "Minuet", "Bach", "free", 0, "hot", "", "");
        s.gameMode = mode;
        s.placement = "songlist";
        s.score = score;
        s.star = 2;
        s.sessionTapCount = taps;
        s.collectedDiamonds = bonus;
        s.playTime = 30;
        return s;
    }
    // Every call loads the scene afresh and replaces the screen pointer. A pointer kept from an
    // earlier Show belongs to a screen that is gone.
    ResultScreen* Show() {
        engine.scenes().LoadSceneNow("Result");
        Frame();
        screen = Find<ResultScreen>();
        return screen;
    }
    UserDataModel& user() { return *profile->user_data; }

    vktest::HttpServer server;
    std::mutex mutex;
    std::vector<std::string> posts;
    APIClient* api = nullptr;
    ResultScreen* screen = nullptr;
};

TEST_F(ResultTest, TileDiamondsAndExperienceJoinThePlayAndReachTheProfile) {
    struct Case {
        int taps, bonus;
        const char* diamondText;
        const char* doubleText;
        int diamondsWon;
    };
    // One diamond per full hundred tiles joins the collected ones: 250 taps and 3 collected give 2
    // + 3 = 5, 99 and 0 give 0, 1000 and 2 give 12. The double offers the amount won, and still +5
    // when nothing was won.
    for (Case c : {Case{250, 3, "+5", "+5", 5}, Case{99, 0, "+0", "+5", 0}, Case{1000, 2, "+12", "+12", 12}}) {
        SCOPED_TRACE(c.taps);
        recorder->events.clear();
        // Read anew for each row, because the profile keeps what the rows before have added.
        const int diamonds = user().diamond, tiles = user().total_tile;
        const long long exp = user().exp;
        Finished(400, c.taps, c.bonus);
        Show();
        EXPECT_EQ(screen->diamondUI->text, c.diamondText);
        EXPECT_EQ(screen->doubleDiamondText->text, c.doubleText);
        EXPECT_EQ(hub->sessionData.expGain, c.taps);
        // The event carries only the diamonds collected in play. In the first row it says 3 while
        // the screen says +5, so it must be built before the tile diamonds are added to the
        // record.
        EXPECT_EQ(Param(Last("song_end"), "diamond"), std::to_string(c.bonus));
        EXPECT_EQ(user().diamond, diamonds + c.diamondsWon);
        EXPECT_EQ(user().exp, exp + c.taps);
        EXPECT_EQ(user().total_tile, tiles + c.taps);
        EXPECT_EQ(screen->songNameUI->text, "Minuet");
    }
}

TEST_F(ResultTest, SongEndCarriesThePlayInOrderWithPlayTimeHalvesToEven) {
    Finished(321, 10, 1).playTime = 1.125f;
    Show();
    const EventData* e = Last("song_end");
    ASSERT_NE(e, nullptr);
    std::vector<std::string> keys;
    // Parameters are a flat list of key, value, key, value, so the keys sit at the even places.
    // play_time is the fifth key, at 8, and its value is at 9.
    for (std::size_t i = 0; i < e->parameters.size(); i += 2) keys.push_back(e->parameters[i].ToText());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "type", "song_type", "play_time", "star", "score",
                                              "continue_count", "diamond", "placement"}));
    EXPECT_EQ(e->parameters[9], vk::AnalyticsValue(1.12));
    // These times are exact in binary, so they are true halves at the third decimal: 112.5
    // hundredths go down to 112, 137.5 up to 138 and 62.5 down to 62.
    const std::pair<float, double> cases[] = {{1.125f, 1.12}, {1.375f, 1.38}, {0.625f, 0.62}, {2.5f, 2.5}, {0, 0}};
    for (auto [t, want] : cases) EXPECT_DOUBLE_EQ(ResultScreen::RoundPlayTime(t), want) << t;
}

TEST_F(ResultTest, NewBestOnlyWhenTheStoredBestIsBeaten) {
    struct Case {
        int stored;  // -1: never played
        int score;
        int state;
        const char* label;
        const char* number;
    };
    // Only a strictly higher score counts as new: 101 against 100 does, a tie does not. Below the
    // stored best the screen shows the stored number, 150. A first play has nothing to beat, so it
    // is plain BEST with its own 80.
    for (Case c : {Case{100, 101, 1, "NEW BEST", "101"}, Case{100, 100, 0, "BEST", "100"},
                   Case{150, 100, 0, "BEST", "150"}, Case{-1, 80, 0, "BEST", "80"}}) {
        SCOPED_TRACE(c.score);
        // Without this, a best left by an earlier row would decide the result of this one.
        user().song_data->clear();
        if (c.stored >= 0) user().UpdateSongPlayed(7, c.stored, 1, 10);
        Finished(c.score, 10, 0);
        Show();
        EXPECT_EQ(screen->newBest->state(), c.state);
        EXPECT_EQ(screen->bestText->text, c.label);
        EXPECT_EQ(screen->tileUI->text, c.number);
    }
}

TEST_F(ResultTest, ALongSongNameStepsDownInsteadOfLosingWords) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    Finished(10, 1, 0).song->songName = "Variations on a Theme by Somebody Rather Famous, Second Movement";
    Show();
    vk::Text* name = screen->songNameUI.get();
    const float height = name->rectTransform()->rect().height;
    EXPECT_LT(name->fontSize, scenes::kit::kHeading);
    EXPECT_LE(name->preferredHeight(), height);  // every line of it shows
    // The next name that fits is shown at the full size again.
    hub->sessionData.song->songName = "Minuet";
    // Called on the same screen without a reload, so the label still has its reduced size and the
    // update has to start again from the full one.
    screen->UpdateState();
    EXPECT_EQ(name->fontSize, scenes::kit::kHeading);
    EXPECT_LE(name->preferredHeight(), height);
}

TEST_F(ResultTest, TheScoreCountsUpOverASecond) {
    Finished(1000, 10, 0);
    Show();
    Wait(0.5f);
    int half = std::stoi(screen->scoreUI->text);
    EXPECT_GT(half, 0);
    EXPECT_LT(half, 1000);
    Wait(0.6f);
    EXPECT_EQ(screen->scoreUI->text, "1000");
    // A screen that goes mid-count takes its count with it.
    Finished(1000, 10, 0);
    Show();
    // The count is cut off at 0.3 s and the wait below runs past the time at which it would have
    // ended. Nothing is compared: a count that went on would be writing to a label that no longer
    // exists.
    Wait(0.3f);
    engine.scenes().LoadSceneNow("GamePlay");
    Wait(1.0f);
}

// S song starts, N songs played, A and T from the configuration, P the play's time.
TEST_F(ResultTest, InterstitialRule) {
    struct Case {
        int started, played;
        float playTime;
        bool ad;
    };
    auto* config = vk::CreateObject("Config", servicesRoot)->AddComponent<RemoteConfigService>();
    Frame();
    config->remoteConfig.showFullAdsAtSongStart = 2;
    config->remoteConfig.showFullAdsFirstPlayTime = 15;
    // With A = 2 and T = 15, an ad shows when S reaches A, N reaches A, or P reaches T, and each
    // limit is inclusive: 15.0 shows one, 14.9 does not. The last row shows that S and N are not
    // added together, and that this play's own song is not yet counted in N, as either would make
    // 2.
    for (Case c : {Case{0, 0, 14.9f, false}, Case{0, 0, 15.0f, true}, Case{2, 0, 1, true}, Case{0, 2, 1, true},
                   Case{1, 1, 14, false}}) {
        SCOPED_TRACE(testing::Message() << c.started << " " << c.played << " " << c.playTime);
        vk::Preferences::Instance().SetInt(GameConstant::SONG_START_COUNT, c.started);
        user().song_data->clear();
        // Each k is a different song id, 100 and 101, because N counts songs and not plays.
        for (int k = 0; k < c.played; ++k) user().UpdateSongPlayed(100 + k, 1, 1, 1);
        Finished(10, 1, 0).playTime = c.playTime;
        fakeAds.interstitialShows.clear();
        Show();
        EXPECT_EQ(fakeAds.interstitialShows.size(), c.ad ? 1u : 0u);
    }
}

TEST_F(ResultTest, EachWatchedAdGrantsTheAmountOnceToThisScreen) {
    Finished(10, 1000, 2);  // 12 diamonds won
    Show();
    // Taken after Show, so the play's own 10 + 2 diamonds are already in it and only ad rewards
    // move the balance from here.
    const int base = user().diamond;
    // Not asked for here: nothing.
    ads->OnAdsEvent.Raise(ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS,
                          std::make_shared<AdsData>(ResultScreen::rewardAdsId, "", vk::Data(12)));
    EXPECT_EQ(user().diamond, base);
    screen->AdRewardDiamond();
    EXPECT_EQ(Param(Last("free_diamond_click"), "diamond"), "12");
    // A failed ad pays nothing, and the next request works as usual.
    fakeAds.onRewardedVideoAdShowFailed.Raise("no fill");
    EXPECT_EQ(user().diamond, base);
    screen->AdRewardDiamond();
    fakeAds.PlayRewardedToTheEnd();
    EXPECT_EQ(user().diamond, base + 12);
    // The same success a second time, with the same id and amount. The request was used up by the
    // first one, so the balance stays at base + 12 until the player asks again.
    ads->OnAdsEvent.Raise(ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS,
                          std::make_shared<AdsData>(ResultScreen::rewardAdsId, "", vk::Data(12)));
    EXPECT_EQ(user().diamond, base + 12);
    screen->AdRewardDiamond();
    fakeAds.PlayRewardedToTheEnd();
    EXPECT_EQ(user().diamond, base + 24);
}

TEST_F(ResultTest, ReplayStartsTheSongAgainAndHomeGoesToTheList) {
    Finished(10, 250, 1);
    Show();
    EXPECT_TRUE(screen->replay->activeSelf());
    screen->Replay();
    // 250 taps and 1 collected make 2 + 1 = 3, so this event, unlike song_end, reports the total
    // with the tile diamonds.
    EXPECT_EQ(Param(Last("replay_click"), "diamond"), "3");
    // The new play is attributed to the result screen, not to the "songlist" that the finished
    // record carried.
    EXPECT_EQ(Param(Last("song_play"), "placement"), "result");
    EXPECT_EQ(hub->sessionData.gameMode, GameMode::Normal);
    EXPECT_EQ(transition->changingTo(), "GamePlay");
}

TEST_F(ResultTest, AChallengePlayPostsItsScoreAndHasNoReplay) {
    api->SetClientData("Anonymous", "Let's play...");
    Finished(777, 10, 0, GameMode::Challenge);
    Show();
    EXPECT_FALSE(screen->replay->activeSelf());
    // The post is asynchronous and needs frames to move on. The loop is bounded, so a post that
    // does not arrive fails the size check below instead of hanging. The lock is held only for the
    // look at posts, which leaves the handler free to take it during the wait.
    for (int i = 0; i < 2000; ++i) {
        {
            std::lock_guard lock(mutex);
            if (!posts.empty()) break;
        }
        vk::HttpRequest::WaitForActivity(5);
        Frame();
    }
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(nlohmann::json::parse(posts[0])["score"], 777);
    }
    screen->GoHome();
    EXPECT_EQ(Param(Last("menu_click"), "tab"), "challenge");
    EXPECT_EQ(transition->changingTo(), "Songlist");
}

// The same post to velkari-server's own code, which the game runs when no
// score server is set: the entry is on the day's list that the server gives out.
TEST_F(ResultTest, AChallengeScoreReachesTheDaysListOfTheScoreServer) {
    // Both sources of an address are removed, the environment variable and the fixture's own
    // server. That leaves the embedded backend, and the check after Show confirms that the client
    // took its address.
    unsetenv("VELKARI_SCORE_SERVER_URL");
    api->url.clear();
    api->SetClientData("Anonymous", "Let's play...");
    Finished(777, 10, 0, GameMode::Challenge);
    Show();
    ASSERT_TRUE(vk::BackendHost::EmbeddedRunning());
    EXPECT_EQ(api->url, vk::BackendHost::Addresses().scoreServerUrl);
    for (int i = 0; i < 2000 && !log.Contains("APIClient POST"); ++i) {
        vk::HttpRequest::WaitForActivity(5);
        Frame();
    }
    ASSERT_TRUE(log.Contains("APIClient POST"));

    // Kept apart from list, because a failed request calls back without text. The wait then still
    // ends, and the empty list fails its own check.
    bool called = false;
    std::optional<ChallengeData> list;
    api->Get("challengelist", [&](std::optional<std::string> text) {
        called = true;
        if (text) list = ChallengeData::FromJson(*text);
    });
    for (int i = 0; i < 2000 && !called; ++i) {
        vk::HttpRequest::WaitForActivity(5);
        Frame();
    }
    // Stopped before the ASSERTs below, since a failing one returns from the test at once.
    vk::BackendHost::Stop();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->data.size(), 1u);
    EXPECT_EQ(list->data[0].id, APIClient::GetID());
    EXPECT_EQ(list->data[0].name, "Anonymous");
    EXPECT_EQ(list->data[0].sub, "Let's play...");
    EXPECT_EQ(list->data[0].score, 777);
}

TEST_F(ResultTest, APlayIsRewardedOnceHoweverOftenTheScreenShowsIt) {
    Finished(10, 300, 1);
    Show();
    const int diamonds = user().diamond;
    const long long exp = user().exp;
    screen->gameObject()->SetActive(false);
    // Switching the object off and on runs the screen's enabling code again on a record that has
    // already been paid out.
    screen->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(user().diamond, diamonds);
    EXPECT_EQ(user().exp, exp);
    // 300 taps and 1 collected make 3 + 1 = 4, and the sum is written back into the record. Adding
    // the tile diamonds a second time would give 7.
    EXPECT_EQ(hub->sessionData.collectedDiamonds, 4);
    EXPECT_EQ(screen->diamondUI->text, "+4");
    EXPECT_EQ(Events("song_end"), 1);
}

TEST_F(ResultTest, ARecordWithoutASongStillLetsThePlayerGoHome) {
    // A cleared record has no song. The screen must still come up, but it sends no song_end and
    // pays nothing, and Replay, with nothing to start, requests no scene change.
    hub->sessionData.Clear();
    hub->sessionData.score = 5;
    const int diamonds = user().diamond;
    Show();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Events("song_end"), 0);
    EXPECT_EQ(user().diamond, diamonds);
    screen->Replay();
    EXPECT_EQ(transition->changingTo(), "");
    screen->GoHome();
    EXPECT_EQ(transition->changingTo(), "Songlist");
}

}  // namespace
