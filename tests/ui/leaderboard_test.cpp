// The ranking screens on the fake back end and social service: what each
// reply shows, in which order, the rows by record type, the failure notice
// with its retry, the per-song screen and the profile panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "menu_fixture.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/gui.hpp"
#include "platform/render/renderer.hpp"
#include "support/screenshot.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/texture.hpp"
#include "platform/services/cloud_functions_fake.hpp"
#include "platform/services/social_fake.hpp"
#include "scenes/leaderboard_scene.hpp"
#include "services/social_login_manager.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/leaderboard.hpp"
#include "ui/popup_names.hpp"
#include "ui/scroll_text.hpp"
#include "ui/view_manager.hpp"
#include "visualstate/visual_state.hpp"

namespace {
using namespace menutest;
using Json = nlohmann::ordered_json;

// Sets up both ranking screens with fakes held as members, so a test decides when and how each
// request is answered. A test opens a screen, gives a reply through Answer, then reads the
// controller's fields or the rows its scroller holds. Replies pass through the MainThread queue,
// so nothing shows until frames have run. The per-song fixture further down derives from this one
// and shares its helpers.
class LeaderboardTest : public MenuTest {
  protected:
    // The 540x960 window the pictures are taken in, magenta where nothing draws.
    static std::unique_ptr<vk::Renderer> Offscreen() {
        // The screen size is set before any canvas or GuiLayer exists, so tests that take pictures
        // call this ahead of OpenGlobal. The result may be null, which callers assert on.
        vk::Canvas::SetScreenSize({540, 960});
        auto renderer = vk::Renderer::CreateOffscreen(540, 960);
        if (renderer) renderer->clearColor = vk::Color::Hex(0xFF00FF);
        return renderer;
    }
    // GoogleTest runs this once for each suite, and LeaderboardEachSongTest inherits it. The
    // static flag therefore keeps the scenes from being registered a second time, while the base
    // set-up still runs for both suites.
    static void SetUpTestSuite() {
        MenuTest::SetUpTestSuite();
        static bool registered = false;
        if (registered) return;
        registered = true;
        scenes::RegisterLeaderboard();
    }
    // The fakes become the current services before SocialLoginManager is created, so the manager
    // can't meet an empty slot whenever it first looks for them.
    LeaderboardTest() {
        vk::CloudFunctions::SetCurrent(&cloud);
        vk::SocialService::SetCurrent(&social);
        social.initialized = true;
        vk::ActivationBatch batch;
        vk::CreateObject("SocialLoginManager")->AddComponent<SocialLoginManager>();
    }
    // This body runs before the members are destroyed. The services are unset first, then the
    // queue is drained while cloud and social still exist, because queued actions may refer to
    // them. The loop also takes actions queued by other actions.
    ~LeaderboardTest() override {
        vk::CloudFunctions::SetCurrent(nullptr);
        vk::SocialService::SetCurrent(nullptr);
        while (MainThread::Pending()) MainThread::Process();
    }
    void SetUp() override {
        // Song 1 lands in hub->songs[0] and song 2 in hub->songs[1], so the id a request must
        // carry is the index plus one.
        Ready({Song(1), Song(2)});
        user().profile.facebook_name = "Me";
    }
    // Five frames let the screen change finish and the screen send its own ranking request.
    // Returns null when the canvas wasn't created.
    LeaderboardController* OpenGlobal() {
        transition->ChangeScreen(SceneConstant::LEADERBOARD);
        Frames(5);
        auto* go = vk::GameObject::Find("LeaderboardCanvas");
        return go ? go->GetComponent<LeaderboardController>() : nullptr;
    }
    // Answers call i (nothing: it failed) and lets the main thread take it.
    void Answer(std::size_t i, std::optional<Json> reply) {
        // Requests are numbered from 0 in the order they were sent: after one Retry the first
        // request is 0 and the repeated one is 1. The two frames afterwards let the main thread
        // run what the reply queued.
        cloud.Complete(i, std::move(reply));
        Frames(2);
    }
    // Builds a ranking reply with its rows in the order given. Ids count up from 100 in that
    // order, so they tell where a row stood before the screen sorted it. Exp is a hundred times
    // the crowns: 9 crowns give 900.
    static Json Ranking(std::vector<std::pair<std::string, int>> rows, std::optional<int> indexMe = 12) {
        Json j = {{"result_code", 0}, {"extra", ""}, {"is_new", false}, {"server_time", 1}};
        // Passing nullopt leaves the key out altogether, which is a different case from sending a
        // place of zero.
        if (indexMe) j["index_me"] = *indexMe;
        Json data = Json::array();
        int id = 100;
        for (auto& [name, crowns] : rows)
            data.push_back({{"exp", crowns * 100}, {"total_ranking", 0}, {"total_crown", crowns}, {"total_star", 0},
                            {"facebook_id", std::to_string(id++)}, {"facebook_name", name}, {"country", "FR"},
                            {"isVip", 0}});
        j["data"] = data;
        return j;
    }
    // Collects the scroller's live cells of one row type. Cells of another type are skipped by the
    // cast, and the rest are sorted by m_index so that a test can rely on position whatever order
    // the scroller keeps them in. Only cells active at the moment are seen, not the whole data
    // set.
    template <class Row>
    static std::vector<Row*> Rows(vk::Scroller* s) {
        std::vector<Row*> rows;
        for (vk::CellView* v : s->activeCellViews())
            if (auto* r = dynamic_cast<Row*>(v)) rows.push_back(r);
        std::sort(rows.begin(), rows.end(), [](Row* a, Row* b) { return a->m_index < b->m_index; });
        return rows;
    }
    static std::vector<std::string> Names(const std::vector<ItemLeaderboard*>& rows) {
        std::vector<std::string> names;
        for (auto* r : rows) names.push_back(r->userName->text());
        return names;
    }
    vk::FakeCloudFunctions cloud;
    vk::FakeSocialService social{[](std::function<void()> a) { MainThread::Do(std::move(a)); }};
};

TEST_F(LeaderboardTest, TheGlobalRankingShowsByCrownsWithThePlayersPlace) {
    auto* screen = OpenGlobal();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->globalBtn->isOn());
    EXPECT_FALSE(screen->friendBtn->isOn());
    EXPECT_FALSE(screen->friendList->activeSelf());
    // Opening the screen is enough to send the request, and exactly one goes out.
    ASSERT_EQ(cloud.Count("GetGlobalRanking"), 1u);
    EXPECT_FALSE(screen->globalList->activeSelf());
    EXPECT_TRUE(screen->loading->activeSelf());
    // The rows are sent as 5, 9, 7 on purpose: an unsorted list would fail the check on names
    // below.
    Answer(0, Ranking({{"Five", 5}, {"Nine", 9}, {"Seven", 7}}));
    EXPECT_FALSE(screen->loading->activeSelf());
    EXPECT_TRUE(screen->globalList->activeSelf());
    EXPECT_EQ(screen->indexMeText->text, "12");
    EXPECT_EQ(screen->nameText->text, "Me");
    auto rows = Rows<ItemLeaderboard>(screen->scrollCtrl->scroller.get());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Nine", "Seven", "Five"}));
    EXPECT_EQ(rows[0]->score->text, "9");
    EXPECT_EQ(rows[2]->score->text, "5");
    // "Nine" was the second row of the reply, so its id is 101. Finding that id on the first row
    // shows that the picture moved with its record during the sort.
    EXPECT_EQ(rows[0]->avatarBox->currentUrl(), "http://127.0.0.1:9/graph/101/picture?type=small");
}

TEST_F(LeaderboardTest, AReplyWithoutThePlayersPlaceShowsMinusOne) {
    user().profile.facebook_name = "";
    auto* screen = OpenGlobal();
    EXPECT_TRUE(screen->friendsEmpty->activeSelf());  // no friends list yet
    Answer(0, Ranking({{"A", 1}}, std::nullopt));
    // A reply that lacks the place gives "-1", while a screen that has had no reply at all shows
    // "-".
    EXPECT_EQ(screen->indexMeText->text, "-1");
    EXPECT_EQ(screen->nameText->text, "Guest");  // no name yet
    EXPECT_FALSE(screen->globalEmpty->activeSelf());
}

TEST_F(LeaderboardTest, AnEmptyRankingSaysSo) {
    auto* screen = OpenGlobal();
    Answer(0, Ranking({}));
    // An empty list still counts as a successful answer: the list panel opens and carries the
    // empty message, and the failure notice stays hidden.
    EXPECT_TRUE(screen->globalList->activeSelf());
    EXPECT_TRUE(screen->globalEmpty->activeSelf());
    Answer(0, std::nullopt);  // answered already: nothing changes
    EXPECT_FALSE(screen->errorView->activeSelf());
}

TEST_F(LeaderboardTest, RowsShowTheirRankLookAndLevel) {
    auto* screen = OpenGlobal();
    // All five have one crown, so the sort has nothing to separate them by. The checks below pair
    // exps[k] with rows[k] and so also need ties to keep the reply's order.
    Json reply = Ranking({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}});
    // These sit on the edges of the level steps. 419 is one short of level 3 and must show 2, so
    // the label rounds down. -70 has no real level and must show "Lv.0".
    const long long exps[] = {0, 419, 420, 840, -70};
    for (int k = 0; k < 5; ++k) reply["data"][k]["exp"] = exps[k];
    Answer(0, reply);
    auto rows = Rows<ItemLeaderboard>(screen->scrollCtrl->scroller.get());
    ASSERT_EQ(rows.size(), 5u);
    struct Expect {
        const char* index;
        // The look follows the position alone: states 1, 2 and 3 for the first three rows, 0 for
        // the others.
        int state;
        const char* level;
    } expect[] = {{"1", 1, "Lv.1"}, {"2", 2, "Lv.2"}, {"3", 3, "Lv.3"}, {"4", 0, "Lv.4"}, {"5", 0, "Lv.0"}};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rows[k]->index->text, expect[k].index);
        EXPECT_EQ(rows[k]->visualState->state(), expect[k].state);
        EXPECT_EQ(rows[k]->level->text, expect[k].level);
    }
    // The medal shows for the first three only.
    EXPECT_TRUE(rows[2]->gameObject()->FindChild("Card/Medal")->activeSelf());
    EXPECT_FALSE(rows[3]->gameObject()->FindChild("Card/Medal")->activeSelf());
}

TEST_F(LeaderboardTest, TheLevelFormulaOfBothRows) {
    struct Case {
        long long exp;
        float level;
    } cases[] = {{0, 1}, {420, 3}, {840, 4}, {70, 1.6180340f}};
    // The expected values satisfy exp = 70 * L * (L - 1): 420 is 70 * 3 * 2 and 840 is 70 * 4 * 3.
    // For 70 the product L * (L - 1) is 1, which gives the golden ratio, 1.618. Both row classes
    // have their own function, so each is checked against the same table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exp);
        EXPECT_NEAR(ItemLeaderboard::TranslateEXPToLevel(c.exp), c.level, 1e-5);
        EXPECT_NEAR(ItemLeaderboardEachSong::TranslateEXPToLevel(c.exp), c.level, 1e-5);
    }
    // The unrounded level must stay below 3 here, or the rounded-down label would step up one
    // point of exp too early.
    EXPECT_LT(ItemLeaderboard::TranslateEXPToLevel(419), 3.f);
}

TEST_F(LeaderboardTest, FriendsArrivingFirstEndTheWaitInTheirOwnOrder) {
    // The key has to match the graph query letter for letter, limit included, for the fake to find
    // this answer. It is set before the screen opens, because the friends are asked for on
    // opening.
    social.graph["me/friends?fields=id,name&limit=5000"] =
        R"({"data":[{"id":"7","name":"Zoe"},{"id":"3","name":"Abe"}]})";
    auto* screen = OpenGlobal();
    Frames(2);
    // The global request is still unanswered here. The friends' reply alone ends the loading
    // state, and the global panel opens with no rows in it.
    EXPECT_FALSE(screen->loading->activeSelf());
    EXPECT_TRUE(screen->globalList->activeSelf());
    EXPECT_EQ(Rows<ItemLeaderboard>(screen->scrollCtrl->scroller.get()).size(), 0u);  // whatever it held
    // The two tabs share a toggle group, so switching Friends on switches Global off, and the
    // panels follow.
    screen->friendBtn->SetIsOn(true);
    EXPECT_TRUE(screen->friendList->activeSelf());
    EXPECT_FALSE(screen->globalList->activeSelf());
    // The friends' rows are read only after the panel has been shown and a few frames have passed.
    Frames(2);
    auto rows = Rows<ItemLeaderboard>(screen->friendsScrollList->scroller.get());
    ASSERT_EQ(rows.size(), 2u);
    // Zoe stays ahead of Abe: friends are sorted neither by name nor by id.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Zoe", "Abe"}));
    // A friend's record has no crowns or exp, so the row falls back to score 0 and "Lv.0". A
    // ranked player with 0 exp would show "Lv.1".
    EXPECT_EQ(rows[0]->score->text, "0");
    EXPECT_EQ(rows[0]->level->text, "Lv.0");
    EXPECT_EQ(rows[1]->avatarBox->currentUrl(), "http://127.0.0.1:9/graph/3/picture?type=small");
}

TEST_F(LeaderboardTest, TheFriendsTabLooksFinished) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    auto renderer = Offscreen();
    ASSERT_NE(renderer, nullptr);
    // The layer draws through the renderer and is declared after it, so it is destroyed first.
    vk::GuiLayer gui(*renderer);
    social.graph["me/friends?fields=id,name&limit=5000"] =
        R"({"data":[{"id":"7","name":"Zoe Marchetti-Villanueva"},{"id":"3","name":"Abe"}]})";
    auto* screen = OpenGlobal();
    Answer(0, Ranking({{"A", 3}}));
    screen->friendBtn->SetIsOn(true);
    Frames(3);
    renderer->RenderFrame();
    vktest::Shot shot(*renderer, "leaderboard_friends.png");
    ASSERT_TRUE(shot.ok());
    // The clear colour must not be left anywhere, which shows that the screen covers the whole
    // window.
    EXPECT_EQ(shot.Count(0, 0, 540, 960, 0xFF00FF, 4), 0);
    // The numbers are a box (left, top, right, bottom), a colour and a tolerance. This box holds
    // 236 * 46 = 10856 pixels, so the limit asks for a little under half and leaves room for the
    // label and the rounded corners.
    EXPECT_GT(shot.Count(280, 226, 516, 272, 0x3F8BF4, 12), 5000);  // "Friends" on
    EXPECT_LT(shot.Count(24, 226, 260, 272, 0x3F8BF4, 12), 500);    // "Global" off
    EXPECT_GT(shot.Count(24, 296, 516, 380, 0xFFFDF8, 4), 20000);   // two friend cards
    EXPECT_GT(shot.Count(24, 396, 516, 480, 0xFFFDF8, 4), 20000);
    EXPECT_GT(shot.Count(30, 310, 70, 360, 0xF5B83D, 20), 400);     // the first one's medal
    EXPECT_GT(shot.Count(160, 300, 380, 340, 0x25282E, 40), 150);   // a name, clipped to its box
    // This strip lies just right of the name's box. A single pixel of ink here would mean that the
    // long name ran over its edge.
    EXPECT_EQ(shot.Count(398, 300, 430, 340, 0x25282E, 40), 0);
    EXPECT_FALSE(screen->friendsEmpty->activeSelf());
}

TEST_F(LeaderboardTest, BothTogglesOnShowBothPanels) {
    auto* screen = OpenGlobal();
    // Without its group the Friends toggle no longer switches Global off, which is the only way
    // here to have both on.
    screen->friendBtn->SetGroup(nullptr);
    screen->friendBtn->SetIsOn(true);
    // Set without a notice, so the panels change through the direct OnToggleClick call below.
    screen->globalBtn->SetIsOnWithoutNotify(true);
    screen->OnToggleClick();
    EXPECT_TRUE(screen->friendList->activeSelf());
    EXPECT_TRUE(screen->globalList->activeSelf());
}

TEST_F(LeaderboardTest, AFailedRankingShowsTheNoticeAndRetryAsksAgain) {
    auto* screen = OpenGlobal();
    Answer(0, std::nullopt);
    EXPECT_FALSE(screen->loading->activeSelf());
    ASSERT_TRUE(screen->errorView->activeSelf());
    EXPECT_EQ(screen->errorText->text, "Could not load the rankings.\nCheck your connection.");
    // Raising the button's own event also tests that the button is wired to the retry, which a
    // direct call to Retry would not.
    screen->errorView->FindChild("RetryButton")->GetComponent<vk::Button>()->onClick.Raise();
    EXPECT_FALSE(screen->errorView->activeSelf());
    EXPECT_TRUE(screen->loading->activeSelf());
    ASSERT_EQ(cloud.Count("GetGlobalRanking"), 2u);
    // The retry is a new request with its own number; request 0 has already been answered.
    Answer(1, Ranking({{"A", 3}}));
    EXPECT_FALSE(screen->errorView->activeSelf());
    EXPECT_FALSE(screen->loading->activeSelf());
    EXPECT_EQ(Rows<ItemLeaderboard>(screen->scrollCtrl->scroller.get()).size(), 1u);
}

TEST_F(LeaderboardTest, ARankingThatNeverAnswersEndsTheWaitAfterItsTimeOut) {
    auto* screen = OpenGlobal();
    // With game time stopped, the time-out can only pass if it counts unscaled time.
    vk::Time::SetTimeScale(0);  // real seconds count
    // At 60 frames a second this stops 10 frames short of the time-out. The 5 frames spent opening
    // the screen narrow that to about 5, and the 20 frames below then carry the wait past it.
    Frames(static_cast<int>(RankingFailure::kTimeout * 60) - 10);
    EXPECT_FALSE(screen->errorView->activeSelf());
    Frames(20);
    EXPECT_TRUE(screen->errorView->activeSelf());
    // The time scale is global, so it is put back before the test goes on.
    vk::Time::SetTimeScale(1);
    // The reply, late, still shows.
    Answer(0, Ranking({{"Late", 2}}));
    EXPECT_FALSE(screen->errorView->activeSelf());
    EXPECT_EQ(Names(Rows<ItemLeaderboard>(screen->scrollCtrl->scroller.get())), std::vector<std::string>{"Late"});
}

TEST_F(LeaderboardTest, AnOlderRequestsReplyIsDropped) {
    auto* screen = OpenGlobal();
    // Retry is called while request 0 is still open, so two requests wait at once and only the
    // newer one may fill the screen. A late reply is accepted after a time-out because no newer
    // request has replaced it.
    screen->Retry();
    ASSERT_EQ(cloud.Count("GetGlobalRanking"), 2u);
    Answer(1, Ranking({{"New", 2}}));
    // The old reply comes last and has more crowns, so it would show whether it replaced the list
    // or was merged into it.
    Answer(0, Ranking({{"Old", 9}}));
    EXPECT_EQ(Names(Rows<ItemLeaderboard>(screen->scrollCtrl->scroller.get())), std::vector<std::string>{"New"});
}

TEST_F(LeaderboardTest, TheFailureNoticeLooksFinished) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    auto renderer = Offscreen();
    ASSERT_NE(renderer, nullptr);
    vk::GuiLayer gui(*renderer);
    auto* screen = OpenGlobal();
    Answer(0, std::nullopt);
    Frames(3);
    renderer->RenderFrame();
    vktest::Shot shot(*renderer, "leaderboard_error.png");
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE(screen->errorView->activeSelf());
    EXPECT_EQ(shot.Count(0, 0, 540, 960, 0xFF00FF, 4), 0);
    // The notice's card below the tabs: two lines of ink and the accent retry pill.
    EXPECT_GT(shot.Count(50, 322, 490, 528, 0xFFFDF8, 4), 50000);
    // The two message lines are measured in separate bands, 28 pixels high each, so a message
    // squeezed onto one line would fail.
    EXPECT_GT(shot.Count(100, 352, 440, 380, 0x25282E, 40), 300);
    EXPECT_GT(shot.Count(100, 380, 440, 408, 0x25282E, 40), 300);
    EXPECT_GT(shot.Count(182, 444, 358, 500, 0x3F8BF4, 12), 6000);
    EXPECT_TRUE(screen->indexMeText->text == "-");  // no place known yet
    EXPECT_FALSE(screen->loading->activeSelf());
}

// ---------------------------------------------------------------- rows by record type

TEST_F(LeaderboardTest, EachRowReadsItsOwnRankingRecordAndFriends) {
    // The rows are made straight from their templates, with no screen or scroller, so ItemUpdate
    // can be given any kind of record.
    auto* gRow = vk::Instantiate(scenes::kLeaderboardRowTemplate)->GetComponent<ItemLeaderboard>();
    auto* sRow = vk::Instantiate(scenes::kLeaderboardSongRowTemplate)->GetComponent<ItemLeaderboardEachSong>();
    GlobalPlayerModel global;
    global.facebook_name = "Glo";
    global.total_crown = 8;
    global.exp = 420;
    global.facebook_id = "5";
    EachSongPlayerModel song;
    song.facebook_name = "Son";
    song.score = 345;
    song.exp = 0;
    song.facebook_id = "6";
    SocialProfile pal;
    pal.name = "Pal";
    pal.id = "9";
    struct Case {
        LeaderboardRow* row;
        const IProfileModel* record;
        const char *name, *score, *level, *url;
    } cases[] = {
        {gRow, &global, "Glo", "8", "Lv.3", "/5/"},  {sRow, &song, "Son", "345", "Lv.1", "/6/"},
        {gRow, &pal, "Pal", "0", "Lv.0", "/9/"},     {sRow, &pal, "Pal", "0", "Lv.0", "/9/"},
        // A ranking record of the other list: rank and look change, the texts stay.
        {gRow, &song, "Pal", "0", "Lv.0", "/9/"},    {sRow, &global, "Pal", "0", "Lv.0", "/9/"},
    };
    int position = 0;
    // The cases share two rows and must run in this order. The last two expect "Pal" only because
    // the two before them wrote it: a record of the wrong type leaves the earlier texts standing.
    for (const Case& c : cases) {
        SCOPED_TRACE(position);
        // Positions count from 0 and the rank shown from 1, so position 0 reads "1".
        c.row->ItemUpdate(c.record, position);
        EXPECT_EQ(c.row->index->text, std::to_string(position + 1));
        EXPECT_EQ(c.row->userName->text(), c.name);
        EXPECT_EQ(c.row->score->text, c.score);
        EXPECT_EQ(c.row->level->text, c.level);
        EXPECT_NE(c.row->avatarBox->currentUrl().find(c.url), std::string::npos);
        ++position;
    }
    // A null record is allowed. Position 7 gives rank "8" and the plain look, and the name from
    // the last friend record stays.
    gRow->ItemUpdate(nullptr, 7);  // no record: the rank only
    EXPECT_EQ(gRow->index->text, "8");
    EXPECT_EQ(gRow->visualState->state(), 0);
    EXPECT_EQ(gRow->userName->text(), "Pal");
}

TEST_F(LeaderboardTest, ARecycledRowShowsTheDefaultPictureAtOnce) {
    auto* row = vk::Instantiate(scenes::kLeaderboardRowTemplate)->GetComponent<ItemLeaderboard>();
    GlobalPlayerModel a, b;
    a.facebook_id = "1";
    b.facebook_id = "2";
    row->ItemUpdate(&a, 0);
    std::uint8_t px[4] = {1, 2, 3, 255};
    // A texture put in by hand takes the place of a finished download, so the test needs no
    // network and can tell it from the default.
    row->avatar->texture = vk::Texture::FromRGBA(1, 1, px);  // a's picture arrived
    row->ItemUpdate(&a, 0);
    EXPECT_NE(row->avatar->texture, row->defaultAvatar);  // same player: kept
    row->ItemUpdate(&b, 1);
    // The reset has to happen inside ItemUpdate. Otherwise a reused row would show the former
    // player's face beside the new name until the new picture arrived.
    EXPECT_EQ(row->avatar->texture, row->defaultAvatar);
    EXPECT_EQ(row->avatarBox->currentUrl(), "http://127.0.0.1:9/graph/2/picture?type=small");
}

TEST_F(LeaderboardTest, PictureIdsAreEncodedBeforeTheyReachAnAddress) {
    // Dots and slashes are encoded too, so "../me" stays one path segment and can't climb to
    // another address. Letters and digits pass unchanged, and an empty id leaves an empty segment.
    struct Case {
        const char *id, *path;
    } cases[] = {{"123abc", "/123abc/"}, {"../me", "/%2E%2E%2Fme/"}, {"a b?c#d", "/a%20b%3Fc%23d/"}, {"", "//"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SocialLoginManager::AvatarUrlFor(c.id),
                  std::string("http://127.0.0.1:9/graph") + c.path + "picture?type=small");
    }
}

// ---------------------------------------------------------------- one song

class LeaderboardEachSongTest : public LeaderboardTest {
  protected:
    // The data handed to ChangeScreen is how the screen learns which song to show. It may hold any
    // type, which one test below uses.
    LeaderboardEachSongController* Open(vk::Data data) {
        transition->ChangeScreen(SceneConstant::LEADERBOARD_EACH_SONG, false, {}, std::move(data));
        Frames(5);
        auto* go = vk::GameObject::Find("LeaderboardEachSongCanvas");
        return go ? go->GetComponent<LeaderboardEachSongController>() : nullptr;
    }
};

TEST_F(LeaderboardEachSongTest, ASongsRankingKeepsTheReplysOrder) {
    auto song = hub->songs[1];
    // The second song is used so that the id sent, 2, differs from the song's index, 1.
    auto* screen = Open(song);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->songNameTxt->text, "Song 2");
    ASSERT_EQ(cloud.Count("GetEachSongRanking"), 1u);
    EXPECT_EQ(cloud.calls[0].parameters["song_id"], 2);
    EXPECT_FALSE(screen->scrollCtrl->gameObject()->activeSelf());
    Json reply = {{"result_code", 0}, {"data", Json::array()}};
    // The scores 10, 50, 30 are in neither rising nor falling order, so any sorting on the client
    // would show. All three rows have the same id, and none may be merged or dropped for it.
    for (auto [name, score] : {std::pair{"Low", 10}, {"High", 50}, {"Mid", 30}})
        reply["data"].push_back({{"exp", 0}, {"facebook_id", "1"}, {"facebook_name", name}, {"score", score}, {"isVip", 0}});
    Answer(0, reply);
    EXPECT_FALSE(screen->loading->activeSelf());
    auto rows = Rows<ItemLeaderboardEachSong>(screen->scrollCtrl->scroller.get());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->userName->text(), "Low");
    EXPECT_EQ(rows[1]->score->text, "50");
    EXPECT_EQ(rows[2]->score->text, "30");
}

TEST_F(LeaderboardEachSongTest, AnythingButASongAsksForNothing) {
    // Data of the wrong type must leave the title blank and send no request, since there is no
    // song id to ask with.
    auto* screen = Open(std::string("not a song"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->songNameTxt->text, "");
    EXPECT_EQ(cloud.calls.size(), 0u);
}

TEST_F(LeaderboardEachSongTest, AFailureShowsTheNoticeAndTheBackKeyGoesToTheSongList) {
    auto* screen = Open(hub->songs[0]);
    Answer(0, std::nullopt);
    EXPECT_TRUE(screen->errorView->activeSelf());
    screen->Retry();
    EXPECT_EQ(cloud.Count("GetEachSongRanking"), 2u);
    // The retry has to remember the song: the second request carries the same id as the first.
    EXPECT_EQ(cloud.calls[1].parameters["song_id"], 1);
    manager->HandleBackKey();
    // Checked before any frame runs, while the change is still under way. The alpha of 0 shows
    // that no fade has begun, and a missing transition group counts as 0 too.
    EXPECT_EQ(transition->changingTo(), SceneConstant::SONGLIST);
    EXPECT_FLOAT_EQ(transition->transitionGroup ? transition->transitionGroup->alpha : 0.f, 0.f);  // no fade
    Frames(5);
    EXPECT_EQ(manager->topName(), SceneConstant::SONGLIST);
}

// ---------------------------------------------------------------- profile panel

TEST_F(LeaderboardTest, AFailedLoginShowsTheNoticeAndLeavesThePanel) {
    auto* screen = OpenGlobal();
    auto* panel = screen->gameObject()->GetComponentInChildren<ViewProfile>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->loginButton->activeSelf());
    EXPECT_FALSE(panel->logoutButton->activeSelf());
    // Set before the click, because the fake reads it when the login is tried.
    social.loginSucceeds = false;
    panel->loginButton->GetComponent<vk::Button>()->onClick.Raise();
    Frames(5);
    EXPECT_TRUE(log.Contains("ERROR False"));
    ASSERT_EQ(TopPopup(), PopupNames::CONFIRM);
    // The cast is unchecked and relies on the assertion just above, which has shown that the
    // confirm popup is the one on top.
    auto* box = static_cast<ConfirmPopup*>(popups->popupCache[PopupNames::CONFIRM].get());
    EXPECT_EQ(box->title->text, "NOTICE");
    EXPECT_EQ(box->message->text, "Login failed. Please check your connection and try again.");
    EXPECT_FALSE(box->cancelBtn->gameObject()->activeSelf());  // a notice: Ok only
    EXPECT_TRUE(panel->loginButton->activeSelf());
}

TEST_F(LeaderboardTest, ALoginShowsThePlayerAndALogoutTakesItBack) {
    // The login reads the player from this graph answer. Its id, 42, must turn up in the panel's
    // picture address and its name in the panel's text.
    social.graph["me?fields=id,name,email"] = R"({"id":"42","name":"Ann","email":"a@b.c"})";
    cloud.responder = [](const vk::FakeCloudFunctions::Call& c) -> std::optional<Json> {
        // Only the Login call gets a reply from the responder, and the login can't finish without
        // it.
        if (c.name == "Login") return Json{{"result_code", 0}, {"is_new", true}};
        return std::nullopt;
    };
    auto* screen = OpenGlobal();
    auto* panel = screen->gameObject()->GetComponentInChildren<ViewProfile>();
    panel->BtnLoginSocial_Click();
    Frames(6);
    EXPECT_TRUE(log.Contains("ERROR True"));
    EXPECT_EQ(panel->nameTxt->text, "Ann");
    EXPECT_EQ(panel->avatarBox->currentUrl(), "http://127.0.0.1:9/graph/42/picture?type=small");
    EXPECT_TRUE(panel->logoutButton->activeSelf());
    // The count is taken after the first login, so the second click is measured on its own.
    const int logins = social.logins;
    panel->BtnLoginSocial_Click();  // logged in already: nothing
    EXPECT_EQ(social.logins, logins);
    // The manager's link notice refreshes the panel.
    user().profile.facebook_name = "Ann B";
    // Called directly, in place of a real link. The stored name was changed just before, and the
    // panel has to read it again without a new login.
    SocialLoginManager::Instance()->OnProfileLinked(true);
    EXPECT_EQ(panel->nameTxt->text, "Ann B");
    panel->BtnLogoutSocial_Click();
    // Logging out ends the session in the social service as well as swapping the two buttons back.
    EXPECT_FALSE(social.session);
    EXPECT_TRUE(panel->loginButton->activeSelf());
    EXPECT_FALSE(panel->logoutButton->activeSelf());
}

}  // namespace
