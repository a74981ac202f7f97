// The daily challenge screens in the whole game on the manual clock: the
// list and the player's own entry from the score server's reply, the
// error with a retry instead of an endless wait, the popup's defaults, and
// two players against a real velkari-server process on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/game_services.hpp"
#include "core/localization.hpp"
#include "core/screen_transition.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/data/device.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/options.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/text.hpp"
#include "platform/input/input.hpp"
#include "platform/net/http.hpp"
#include "platform/render/renderer.hpp"
#include "platform/services/backend_host.hpp"
#include "platform/screens/screen_stack.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_kit.hpp"
#include "services/api_client.hpp"
#include "game_fixture.hpp"
#include "support/http_server.hpp"
#include "support/screenshot.hpp"
#include "support/server_process.hpp"
#include "support/test_support.hpp"
#include "ui/challenge_screen.hpp"

namespace {
namespace kit = scenes::kit;

// The whole game, with the way to the challenge screen and its rows.
struct Game : gametest::Game {
    using gametest::Game::Game;
    // Start-up done, then the challenge screen (serverUrl empty: the embedded server).
    ChallengeScreen* OpenChallenge(const std::string& serverUrl) {
        Started();
        // The address has to be in place before the screen changes, because the screen asks for
        // its list as it opens.
        if (!serverUrl.empty()) APIClient::Instance->url = serverUrl;
        ScreenTransition::Instance->ChangeScreen(SceneConstant::CHALLENGE);
        // A screen that never comes up gives null, as does a missing canvas or component, so
        // callers check the result before using it.
        if (!WaitFor(SceneConstant::CHALLENGE)) return nullptr;
        auto* canvas = vk::GameObject::Find("ChallengeCanvas");
        return canvas ? canvas->GetComponent<ChallengeScreen>() : nullptr;
    }
    // Collects the rows afresh on each call, so a result held across a reload may be out of date.
    // Inactive rows are left out, and the rest are sorted by m_index because the order of the
    // children need not be the order of the list.
    std::vector<ItemChallenge*> Rows() {
        std::vector<ItemChallenge*> rows;
        if (auto* canvas = vk::GameObject::Find("ChallengeCanvas"))
            for (auto* r : canvas->GetComponentsInChildren<ItemChallenge>())
                if (r->gameObject()->activeInHierarchy()) rows.push_back(r);
        std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->m_index < b->m_index; });
        return rows;
    }
};

// False for an empty reference too, and for an object that is itself active under an inactive
// parent.
bool Shown(const vk::Ref<vk::GameObject>& go) { return go && go->activeInHierarchy(); }

// Runs the game against a local HTTP server whose answer to /challengelist is set with Reply().
// The handler runs on a server thread while the test runs on its own, so status, body and the
// request count are shared under the mutex.
class ChallengeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { scenes::RegisterAll(); }
    void SetUp() override {
        // The screens are built from text, so without fonts the test is skipped before its body
        // runs. TearDown() still runs after a skip.
        if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
        vk::AudioSystem::Stop();
        vk::AudioSystem::StartNull(true);
        // The options are global to the process, so TearDown() switches this off again for the
        // tests that follow.
        vk::AppOptions::Get().offline = true;
        // One request per connection: the server closes it after the reply, so an idle kept-open
        // connection does not occupy a worker thread.
        srv.server.set_keep_alive_max_count(1);
        srv.server.Get("/challengelist", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++gets;
            res.status = status;
            res.set_content(body, "application/json");
        });
    }
    void TearDown() override {
        // Ends the waiting loop of a stalled reply, so that shutting the server down need not sit
        // out the whole stall.
        released = true;
        vk::AppOptions::Get().offline = false;
    }
    void Reply(int s, std::string b) {
        // Status and body change under one lock, so a request cannot get the new status with the
        // old body. The pair stays in force until the next call.
        std::lock_guard lock(mutex);
        status = s;
        body = std::move(b);
    }
    // A reply whose entry `own` (or none: -1) carries this device's id.
    static std::string Day(int song, const std::vector<std::pair<std::string, int>>& rows, std::vector<int> own) {
        nlohmann::json j;
        j["day"] = "2026-12-30";
        j["song"] = song;
        j["data"] = nlohmann::json::array();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The values in own are positions in rows, counted from 0. With four rows and {2}, the
            // third entry gets the device's id and the others get "other0", "other1" and "other3".
            // The id is read at the time of the call, so the data folder it belongs to must
            // already be set.
            bool mine = std::find(own.begin(), own.end(), static_cast<int>(i)) != own.end();
            j["data"].push_back({{"id", mine ? vk::Device::UniqueId() : "other" + std::to_string(i)},
                                 {"name", rows[i].first},
                                 {"sub", "motto " + std::to_string(i)},
                                 {"score", rows[i].second}});
        }
        return j.dump();
    }

    vktest::TempDir dir;
    vktest::LogCapture log;
    std::atomic<bool> released{false};  // lets a stalled reply go; outlives the server
    vktest::HttpServer srv;
    std::mutex mutex;
    int status = 200;
    std::string body = "{}";
    int gets = 0;
};

TEST_F(ChallengeTest, TheReplyFillsTheListAndThePlayersOwnRow) {
    Game game(dir.path());
    vk::SetDataDir(dir.path());
    Reply(200, "");  // set per case below
    struct Case {
        const char* name;
        std::string body;
        bool listed;
        const char* meIndex;
        const char* meName;
        int rows;
    };
    // The data folder is the game's: the device id is known once it started.
    ASSERT_TRUE(game.WaitFor(SceneConstant::GAMEPLAY));
    const std::vector<std::pair<std::string, int>> four{{"Ann", 900}, {"Bo", 700}, {"Cy", 120}, {"Di", 50}};
    // What decides is whether the body is a JSON object. One without "data" still counts as a
    // list, only an empty one, while an empty body, broken JSON or an array ends in the error
    // state although the status is 200. With two own entries the first one is shown: positions 1
    // and 3 give "2" and Bo.
    const Case cases[] = {
        {"own entry third", Day(14, four, {2}), true, "3", "Cy: 120", 4},
        {"two own entries", Day(14, four, {1, 3}), true, "2", "Bo: 700", 4},
        {"no own entry", Day(14, four, {}), true, "", "Play today's song to enter", 4},
        {"no data", R"({"day":"2026-12-30","song":14})", true, "", "Play today's song to enter", 0},
        {"empty reply", "", false, "", "Play today's song to enter", 0},
        {"invalid json", "{\"data\":[", false, "", "Play today's song to enter", 0},
        {"not an object", "[1,2]", false, "", "Play today's song to enter", 0},
    };
    for (const auto& c : cases) {
        Reply(200, c.body);
        ChallengeScreen* screen = game.OpenChallenge(srv.Url("/"));
        ASSERT_NE(screen, nullptr) << c.name;
        // The spinner goes away on success and on failure alike, so this wait suits all the cases.
        ASSERT_TRUE(game.Until([&] { return !Shown(screen->loading); })) << c.name;
        EXPECT_EQ(Shown(screen->btnChallenge), c.listed) << c.name;
        EXPECT_EQ(screen->scrollCtrl->gameObject()->activeInHierarchy(), c.listed) << c.name;
        EXPECT_EQ(Shown(screen->failed), !c.listed) << c.name;
        EXPECT_EQ(screen->me->indexTxt->text, c.meIndex) << c.name;
        EXPECT_EQ(screen->me->nameTxt->text, c.meName) << c.name;
        EXPECT_EQ(Shown(screen->me->noEntry), std::string(c.meIndex).empty()) << c.name;
        // The note for an empty list belongs to a good reply without rows; a failed one shows the
        // error instead.
        EXPECT_EQ(Shown(screen->empty), c.listed && c.rows == 0) << c.name;
        // After a failed reply the id must be -1, not the 14 left by an earlier case.
        EXPECT_EQ(screen->songID, c.listed ? 14 : -1) << c.name;
        auto rows = game.Rows();
        ASSERT_EQ(static_cast<int>(rows.size()), c.listed ? c.rows : 0) << c.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->index->text, std::to_string(i + 1)) << c.name;  // the reply's order
            EXPECT_EQ(rows[i]->name->text, four[i].first) << c.name;
            EXPECT_EQ(rows[i]->score->text, std::to_string(four[i].second)) << c.name;
        }
        // Leave, so the next case enables the screen afresh.
        ScreenTransition::Instance->ChangeScreen(SceneConstant::SONGLIST);
        ASSERT_TRUE(game.WaitFor(SceneConstant::SONGLIST));
    }
}

TEST_F(ChallengeTest, AFailedRequestShowsWhyAndTheRetryButtonAsksAgain) {
    Game game(dir.path());
    // The body is not JSON either, as when a proxy answers in place of the score server.
    Reply(503, "<html>busy</html>");
    ChallengeScreen* screen = game.OpenChallenge(srv.Url("/"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(game.Until([&] { return Shown(screen->failed); }));
    EXPECT_FALSE(Shown(screen->loading));
    EXPECT_FALSE(Shown(screen->btnChallenge));
    auto* message = screen->failed->FindChild("Message")->GetComponent<vk::Text>();
    EXPECT_EQ(message->text, Localization::Get("63", "?"));
    // The check above compares two lookups of the same key, which would also agree on a
    // placeholder. This one asks for a real word of the message.
    EXPECT_NE(message->text.find("connection"), std::string::npos);

    game.renderer->RenderFrame();
    {
        vktest::Shot shot(*game.renderer, "challenge_failed.png");
        ASSERT_TRUE(shot.ok());
        // Count() gives the pixels of a colour inside a box given by its left, top, right and
        // bottom edges. This box holds 420 x 240 = 100800 pixels, and the limit of 60000 leaves
        // room for the text, the cross and the pill drawn on the card.
        EXPECT_GT(shot.Count(60, 420, 480, 660, 0xFFFDF8), 60000);    // the message card
        EXPECT_GT(shot.Count(170, 595, 370, 645, 0x3F8BF4), 6000);    // the retry pill
        EXPECT_GT(shot.Count(250, 435, 290, 475, 0xE2554F, 40), 100);  // the cross
        EXPECT_EQ(shot.Count(90, 840, 450, 930, 0x3F8BF4), 0);        // no challenge button
    }

    // The new reply must be set before the tap, since the tap sends the request.
    Reply(200, Day(14, {{"Ann", 500}}, {}));
    auto* retry = screen->failed->GetComponentInChildren<vk::Button>();
    // Taps the button instead of calling Request(), so the link between the two is tested as well.
    ASSERT_TRUE(vk::Input::InjectTapOn(retry->gameObject()));
    ASSERT_TRUE(game.Until([&] { return Shown(screen->btnChallenge); }));
    EXPECT_FALSE(Shown(screen->failed));
    EXPECT_EQ(game.Rows().size(), 1u);
    // One request came from opening the screen and one from the tap; a third would mean that a
    // single tap asks twice.
    EXPECT_EQ(gets, 2);

    // While it waits: the spinner, nothing else.
    vktest::RefusingPort refusing;
    APIClient::Instance->url = "http://127.0.0.1:" + std::to_string(refusing.port) + "/";
    screen->Request();
    // No frame is run between the call and these checks: Request() itself has to switch to the
    // spinner and hide the button.
    EXPECT_TRUE(Shown(screen->loading));
    EXPECT_FALSE(Shown(screen->btnChallenge));
    game.renderer->RenderFrame();
    {
        vktest::Shot shot(*game.renderer, "challenge_loading.png");
        ASSERT_TRUE(shot.ok());
        EXPECT_GT(shot.Count(230, 450, 310, 530, 0x3F8BF4, 30), 1000);  // the spinner
        EXPECT_EQ(shot.Count(60, 420, 480, 660, 0xFFFDF8), 0);           // no message card
    }
    // No answer at all (a refusing port) ends the same way, not in a wait.
    ASSERT_TRUE(game.Until([&] { return Shown(screen->failed); }));
    EXPECT_FALSE(Shown(screen->loading));

    // Nor does a server that never answers: the client gives up and the retry is offered.
    srv.server.Get("/stall/challengelist", [this](const httplib::Request&, httplib::Response& res) {
        // Holds the reply back for at least 5 seconds (5000 sleeps of 1 ms), far beyond the
        // client's 0.3, unless TearDown() sets the flag first.
        for (int k = 0; k < 5000 && !released; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        res.set_content("{}", "application/json");
    });
    APIClient::Instance->url = srv.Url("/stall/");
    // Shortened so that the client gives up quickly; the wait below ends when the failure is
    // shown.
    APIClient::Instance->timeoutSeconds = 0.3;
    screen->Request();
    ASSERT_TRUE(game.Until([&] { return Shown(screen->failed); }));
    EXPECT_FALSE(Shown(screen->loading));
    EXPECT_TRUE(log.Contains("APIClient GET " + srv.Url("/stall/challengelist") + " failed"));
}

TEST_F(ChallengeTest, TheListDelegateGivesARowOf180PerEntryAndRowsRefreshFromTheirEntry) {
    Game game(dir.path());
    Reply(200, Day(14, {{"Ann", 9}, {"Bo", 8}, {"Cy", 7}}, {}));
    ChallengeScreen* screen = game.OpenChallenge(srv.Url("/"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(game.Until([&] { return game.Rows().size() == 3; }));
    ChallengeScrollView* view = screen->scrollCtrl.get();
    vk::Scroller& scroller = *view->scroller;
    EXPECT_EQ(view->GetNumberOfCells(scroller), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->GetCellViewSize(scroller, i), 180.f);

    ItemChallenge* row = game.Rows()[1];
    EXPECT_EQ(row->m_index, 1);
    row->ItemUpdate(nullptr, 7);  // nothing to show: the row keeps its entry
    EXPECT_EQ(row->m_index, 1);
    EXPECT_EQ(row->name->text, "Bo");
    // Changes the label alone. The row's entry still says "Bo", so the refresh has to copy from
    // the entry to bring the name back.
    row->name->text = "stale";
    row->RefreshCellView();
    EXPECT_EQ(row->name->text, "Bo");
    // m_index counts from 0 and the label from 1.
    EXPECT_EQ(row->index->text, "2");

    // A new list replaces the rows.
    view->ReloadData({{"a", "Zed", "z", 1}});
    game.Frames(2);
    EXPECT_EQ(view->GetNumberOfCells(scroller), 1);
    // The three old rows must be gone or inactive, as Rows() counts the active ones.
    ASSERT_EQ(game.Rows().size(), 1u);
    EXPECT_EQ(game.Rows()[0]->name->text, "Zed");
}

TEST_F(ChallengeTest, OtherPlayersTextsAreShownPlainAndCutToTheirLimits) {
    Game game(dir.path());
    // Narrow letters, so the whole cut text fits its box; wide ones give way to an ellipsis.
    const std::string longName = "<b>Ann</b>" + std::string(40, 'i');
    const std::string longSub = std::string(70, 'i') + "é";
    const std::string wide(32, 'W');
    nlohmann::json j = {{"song", 14},
                        {"data",
                         {{{"id", "x"}, {"name", longName}, {"sub", longSub}, {"score", 5}},
                          {{"id", "y"}, {"name", wide}, {"sub", "m"}, {"score", 4}}}}};
    Reply(200, j.dump());
    ChallengeScreen* screen = game.OpenChallenge(srv.Url("/"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(game.Until([&] { return game.Rows().size() == 2; }));
    ItemChallenge* row = game.Rows().front();
    EXPECT_FALSE(row->name->supportRichText);
    EXPECT_FALSE(row->sub->supportRichText);
    // substr() counts bytes while the limit counts characters; the two agree here because the part
    // that is kept is plain ASCII.
    EXPECT_EQ(row->name->text, longName.substr(0, kChallengeNameLimit));
    EXPECT_EQ(row->sub->text, longSub.substr(0, kChallengeSubLimit));
    const std::string shown = game.Rows()[1]->name->text;
    ASSERT_GT(shown.size(), 3u);
    // The ellipsis is one character but three bytes in UTF-8, hence the 3 here and in the check on
    // the size.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    // rfind() with position 0 can match only at the start, so this asks that the text before the
    // ellipsis is an unchanged beginning of the name.
    EXPECT_EQ(wide.rfind(shown.substr(0, shown.size() - 3), 0), 0u);
    EXPECT_LE(game.Rows()[1]->name->preferredWidth(), vk::RectTransform::Of(game.Rows()[1]->name->gameObject())->rect().width);
    // Each é takes two bytes, so two characters are four bytes here. A cut by bytes would keep
    // just one letter, and an odd count would split one in half.
    EXPECT_EQ(CutToCharacters("ééé", 2), "éé");
    EXPECT_EQ(CutToCharacters("ab", 5), "ab");

    // The popup's fields keep to the same limits.
    screen->PlaySongChallenge();
    ASSERT_TRUE(game.WaitFor(SceneConstant::POPUP_CHALLENGE));
    auto* popup = vk::GameObject::Find("PopUpChallengeCanvas")->GetComponent<ChallengePopUp>();
    // Sets 50 letters at once: the field has to cut text given by code, not just stop further
    // typing.
    popup->i_name->SetText(std::string(50, 'a'));
    EXPECT_EQ(popup->i_name->text().size(), kChallengeNameLimit);
    EXPECT_FALSE(popup->i_name->textComponent->supportRichText);
}

TEST_F(ChallengeTest, TheChallengeButtonOpensThePopupOnlyForACatalogueSong) {
    Game game(dir.path());
    // An id the song catalogue does not hold. The list itself is good, so the challenge button
    // still appears.
    Reply(200, Day(987654, {{"Ann", 5}}, {}));
    ChallengeScreen* screen = game.OpenChallenge(srv.Url("/"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(game.Until([&] { return Shown(screen->btnChallenge); }));
    screen->PlaySongChallenge();
    // There is no event to wait for when nothing should happen, so a popup gets 60 frames to show
    // up before the top screen is checked.
    game.Frames(60);
    EXPECT_EQ(game.Top(), SceneConstant::CHALLENGE);

    // Leaving and coming back makes the screen ask again and pick up the reply set below.
    ScreenTransition::Instance->ChangeScreen(SceneConstant::SONGLIST);
    ASSERT_TRUE(game.WaitFor(SceneConstant::SONGLIST));
    Reply(200, Day(14, {{"Ann", 5}}, {}));
    screen = game.OpenChallenge(srv.Url("/"));
    ASSERT_TRUE(game.Until([&] { return Shown(screen->btnChallenge); }));
    EXPECT_NE(screen->songTxt->text.find(GameServices::instance->GetSongModelWithId(14)->songName), std::string::npos);
    auto* play = screen->btnChallenge->GetComponent<vk::Button>();
    // The first half called PlaySongChallenge() directly; the tap also covers the button's link to
    // it.
    ASSERT_TRUE(vk::Input::InjectTapOn(play->gameObject()));
    ASSERT_TRUE(game.WaitFor(SceneConstant::POPUP_CHALLENGE));
    auto* popup = vk::GameObject::Find("PopUpChallengeCanvas")->GetComponent<ChallengePopUp>();
    EXPECT_EQ(popup->songId, 14);
}

TEST_F(ChallengeTest, ThePopupSendsTheTypedOrDefaultTextsAndStartsTheChallengePlay) {
    struct Case {
        const char* name;
        const char* motto;
        const char* sentName;
        const char* sentMotto;
    };
    // The defaults replace empty text only, each field on its own.
    const Case cases[] = {
        {"", "", "Anonymous", "Let's play..."},
        {" ", "", " ", "Let's play..."},  // a blank is a name
        {"Zoe", "Fast fingers", "Zoe", "Fast fingers"},
    };
    // Each case starts a new game in a new data folder, so the popup is opened from the same
    // starting point each time.
    for (const auto& c : cases) {
        vktest::TempDir data;
        Game game(data.path());
        Reply(200, Day(14, {{"Ann", 5}}, {}));
        ChallengeScreen* screen = game.OpenChallenge(srv.Url("/"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(game.Until([&] { return Shown(screen->btnChallenge); }));
        screen->PlaySongChallenge();
        ASSERT_TRUE(game.WaitFor(SceneConstant::POPUP_CHALLENGE)) << c.name;
        auto* popup = vk::GameObject::Find("PopUpChallengeCanvas")->GetComponent<ChallengePopUp>();
        // One picture is enough, and this case has a name to show. The motto is filled in after
        // the picture, since its hint is visible only while the field is empty.
        if (std::string(c.name) == "Zoe") {
            // Half typed: the name in, the motto's hint still showing.
            popup->i_name->SetText(c.name);
            game.renderer->RenderFrame();
            vktest::Shot shot(*game.renderer, "challenge_popup.png");
            ASSERT_TRUE(shot.ok());
            EXPECT_GT(shot.Count(60, 285, 480, 675, 0xFFFDF8), 70000);    // the panel
            EXPECT_GT(shot.Count(140, 595, 400, 655, 0x3F8BF4), 10000);   // the play pill
            EXPECT_GT(shot.Count(0, 0, 540, 240, 0x6B6B6A, 24), 100000);  // the backdrop over the screen
            EXPECT_GT(shot.Count(95, 395, 445, 445, 0xF4F0E7), 12000);    // the name's box
            EXPECT_GT(shot.Count(100, 400, 200, 440, 0x25282E, 40), 100); // the typed name
            EXPECT_GT(shot.Count(100, 480, 240, 520, 0x7A8CA9, 40), 200); // the motto's hint
        }
        popup->i_name->SetText(c.name);
        popup->i_dec->SetText(c.motto);
        auto* play = vk::GameObject::Find("PopUpChallengeCanvas")->FindChild("Panel/Play");
        ASSERT_NE(play, nullptr);
        ASSERT_TRUE(vk::Input::InjectTapOn(play));
        // Lets the tap be handled. The player's data must be there by then, before the play screen
        // has come up.
        game.Frames(2);
        ASSERT_TRUE(APIClient::Instance->clientMe) << c.name;
        EXPECT_EQ(APIClient::Instance->clientMe->name, c.sentName);
        EXPECT_EQ(APIClient::Instance->clientMe->sub, c.sentMotto);
        EXPECT_EQ(APIClient::Instance->clientMe->id, vk::Device::UniqueId());
        ASSERT_TRUE(game.WaitFor(SceneConstant::GAMEPLAY)) << c.name;
        auto& session = GameServices::instance->sessionData;
        EXPECT_EQ(session.song->id, 14);
        EXPECT_EQ(session.gameMode, GameMode::Challenge);
        // The mode and the placement are both checked, as the popup has to start this play as a
        // challenge and not as an ordinary song.
        EXPECT_EQ(session.placement, "challenge");
    }
}

TEST_F(ChallengeTest, OfflineTheEmbeddedServerGivesTheDaysSongAndThePlayersOwnEntry) {
    vk::BackendHost::Stop();  // its database lies in this test's data folder
    {
        Game game(dir.path());
        game.Started();
        // With an empty address the client must find the embedded server by itself; the check on
        // the address further down shows that it did.
        APIClient::Instance->url.clear();  // no score-server setting: the embedded one
        // The name and motto go in before the score, because the post has to carry them.
        APIClient::Instance->SetClientData("Zoe", "Offline");
        APIClient::Instance->PostScoreToServer(321);
        // The list is opened only once the post is in the log; asked for earlier, it might not
        // hold the entry yet.
        ASSERT_TRUE(game.Until([&] { return log.Contains("APIClient POST"); }));
        ChallengeScreen* screen = game.OpenChallenge("");
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(game.Until([&] { return Shown(screen->btnChallenge); }));
        // Tests for a prefix only, as the port is not known in advance.
        EXPECT_EQ(APIClient::Instance->url.rfind("http://127.0.0.1:", 0), 0u);
        auto song = GameServices::instance->GetSongModelWithId(screen->songID);
        ASSERT_TRUE(song) << screen->songID;
        EXPECT_EQ(screen->songTxt->text, FormatText(Localization::Get("19", "SONG: {0}"), {song->songName}));
        // The database began empty, so the player's entry is the only one and stands first.
        EXPECT_EQ(screen->me->indexTxt->text, "1");
        EXPECT_EQ(screen->me->nameTxt->text, "Zoe: 321");
        ASSERT_EQ(game.Rows().size(), 1u);
        EXPECT_EQ(game.Rows()[0]->sub->text, "Offline");
    }
    vk::BackendHost::Stop();
}

TEST_F(ChallengeTest, TheListAtThreeWindowSizes) {
    std::vector<std::pair<std::string, int>> six{{"Ann", 990}, {"Bo", 870}, {"A name of thirty-two characters!", 640},
                                                 {"Di", 410}, {"Ed", 220}, {"Flo", 90}};
    for (auto [w, h] : {std::pair{360, 640}, std::pair{1080, 1920}}) {
        vktest::TempDir data;
        Game game(data.path(), w, h);
        game.Started();  // the device id is the data folder's
        // Built after the start-up, because Day() reads the device id. Position 2 makes the entry
        // with the long name the player's own.
        Reply(200, Day(14, six, {2}));
        ChallengeScreen* screen = game.OpenChallenge(srv.Url("/"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(game.Until([&] { return game.Rows().size() == 6; }));
        game.Frames(10);
        game.renderer->RenderFrame();
        const std::string name = "challenge_list_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        vktest::Shot shot(*game.renderer, name);
        ASSERT_TRUE(shot.ok());
        // Sizes below are at 540 x 960.
        const float f = w / 540.f;
        // Scales the box up or down and divides the result by the factor squared, so the same
        // limits hold at each size. At 1080 wide, an area of 20000 reference pixels is counted as
        // 80000 and divided by 4.
        auto count = [&](int x0, int y0, int x1, int y1, unsigned rgb, int tol = 10) {
            return shot.Count(int(x0 * f), int(y0 * f), int(x1 * f), int(y1 * f), rgb, tol) / (f * f);
        };
        EXPECT_GT(count(40, 205, 500, 275, 0x3F8BF4), 20000) << name;   // the player's own card
        EXPECT_GT(count(40, 505, 500, 560, 0xDCEAFD), 12000) << name;   // the third row, marked
        EXPECT_GT(count(40, 325, 500, 380, 0xFFFDF8), 12000) << name;   // the first row
        EXPECT_GT(count(100, 850, 440, 920, 0x3F8BF4), 10000) << name;  // the challenge button
        // Rows stop above the button: none shows through below the list.
        EXPECT_LT(count(40, 830, 500, 845, 0xFFFDF8), 200) << name;
        // A name of 32 characters has to appear whole in the player's own card, with the score
        // after it.
        EXPECT_EQ(screen->me->nameTxt->text, "A name of thirty-two characters!: 640");
    }
}

// ---------------------------------------------------------------- a real server

TEST_F(ChallengeTest, TwoPlayersPostToARealServerAndTheSecondSeesBothWithItsOwnRowMarked) {
    // Separate folders for the players give them separate device ids, which is how the server's
    // list tells them apart.
    vktest::TempDir serverDir, ann, bo;
    // The rotation names song 14, which the check on songID near the end relies on.
    vktest::ServerProcess server(vktest::LoopbackArgs("sqlite:" + (serverDir.path() / "s.sqlite").string(),
                                                      {"--rotation", "14", "--addme-rate", "1000"}));
    // The address holds the port, so it can be asked for only once the server has reported one.
    ASSERT_GT(server.WaitForPort(), 0);
    const std::string url = server.Url();

    // Plays the part of one player: a game of its own on the given folder, closed again when the
    // lambda returns. A failed ASSERT leaves the lambda but not the test, so the checks on the
    // rows below are what catches a missing post.
    auto post = [&](const std::filesystem::path& data, const char* name, const char* motto, int score) {
        Game game(data);
        ASSERT_TRUE(game.WaitFor(SceneConstant::GAMEPLAY));
        APIClient::Instance->url = url;
        APIClient::Instance->SetClientData(name, motto);
        // Without this, the second player's wait would be met at once by the line the first post
        // left in the log.
        log.Clear();
        APIClient::Instance->PostScoreToServer(score);
        ASSERT_TRUE(game.Until([&] { return log.Contains("APIClient POST"); })) << name;
    };
    post(ann.path(), "Ann", "Practice every day", 412);
    post(bo.path(), "Bo", "Let's play...", 238);

    // Opened on Bo's folder, so this game has the device id Bo posted with, and his is the entry
    // to be marked.
    Game game(bo.path());
    ChallengeScreen* screen = game.OpenChallenge(url);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(game.Until([&] { return game.Rows().size() == 2; }));
    game.Frames(30);
    auto rows = game.Rows();
    EXPECT_EQ(rows[0]->name->text, "Ann");
    EXPECT_EQ(rows[0]->score->text, "412");
    EXPECT_EQ(rows[1]->name->text, "Bo");
    EXPECT_EQ(rows[1]->score->text, "238");
    EXPECT_EQ(rows[1]->sub->text, "Let's play...");
    EXPECT_EQ(rows[1]->card->color, rows[1]->ownColor);
    EXPECT_EQ(rows[0]->card->color, rows[0]->cardColor);
    // If the two colours were equal, the two checks above would pass without any row being marked.
    EXPECT_NE(rows[0]->cardColor, rows[0]->ownColor);
    // The higher score comes first, 412 before 238, which puts Bo second.
    EXPECT_EQ(screen->me->indexTxt->text, "2");
    EXPECT_EQ(screen->me->nameTxt->text, "Bo: 238");
    EXPECT_EQ(screen->songID, 14);

    game.renderer->RenderFrame();
    vktest::Shot shot(*game.renderer, "challenge_two_players.png");
    ASSERT_TRUE(shot.ok());
    EXPECT_GT(shot.Count(40, 200, 500, 280, 0x3F8BF4), 20000);   // the player's own card
    EXPECT_GT(shot.Count(40, 315, 500, 385, 0xFFFDF8), 15000);    // Ann's row
    EXPECT_GT(shot.Count(40, 405, 500, 475, 0xDCEAFD), 15000);    // Bo's row, marked
    // The same box as for Ann's row, now searched for the marking colour; the small allowance
    // covers stray blended pixels.
    EXPECT_LT(shot.Count(40, 315, 500, 385, 0xDCEAFD), 100);      // and only Bo's
    EXPECT_GT(shot.Count(100, 850, 440, 920, 0x3F8BF4), 10000);   // the challenge button
    EXPECT_GT(shot.Count(240, 95, 300, 140, 0xF5B83D, 30), 100);  // the crown
    EXPECT_GT(shot.Count(35, 40, 70, 80, 0x25282E, 40), 50);      // the back button
}

}  // namespace
