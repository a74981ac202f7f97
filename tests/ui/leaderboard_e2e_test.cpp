// The ranking screens against velkari-server run as its own program, with
// two players registered on it: the "Leaderboard" screen lists both in
// order under the bottom bar, a song's "LeaderboardEachSong" their scores.
// The pictures are kept in test_artifacts.
#include <SDL.h>

#include <chrono>
#include <cstring>
#include <httplib.h>
#include <thread>

#include "core/web_request.hpp"
#include "menu_fixture.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/net/http.hpp"
#include "platform/render/renderer.hpp"
#include "platform/services/cloud_functions.hpp"
#include "platform/services/social.hpp"
#include "scenes/leaderboard_scene.hpp"
#include "scenes/menu_scene.hpp"
#include "scenes/ui_kit.hpp"
#include "services/social_login_manager.hpp"
#include "support/screenshot.hpp"
#include "support/server_process.hpp"
#include "ui/leaderboard.hpp"
#include "ui/menu_screen.hpp"
#include "ui/scroll_text.hpp"
#include "visualstate/visual_state.hpp"

namespace {
using namespace menutest;
using Json = nlohmann::json;
namespace kit = scenes::kit;

unsigned Rgb(vk::Color c) {
    auto b = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

class LeaderboardEndToEndTest : public MenuTest {
  protected:
    static void SetUpTestSuite() {
        MenuTest::SetUpTestSuite();
        static bool registered = false;
        if (registered) return;
        registered = true;
        scenes::RegisterLeaderboard();
    }
    void SetUp() override {
        if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
        port = server.WaitForPort();
        ASSERT_GT(port, 0);
        base = server.Url("");
        cloud = std::make_unique<vk::HttpCloudFunctions>(base + "/");
        vk::CloudFunctions::SetCurrent(cloud.get());
        social = std::make_unique<vk::AccountSocialService>(
            [](std::function<void()> a) { MainThread::Do(std::move(a)); },
            [](std::function<void(std::optional<vk::SocialCredentials>)> answer) { answer(std::nullopt); }, base + "/",
            (dir.path() / "no_session").string());
        vk::SocialService::SetCurrent(social.get());
        {
            vk::ActivationBatch batch;
            vk::CreateObject("SocialLoginManager")->AddComponent<SocialLoginManager>();
            vk::CreateObject("WebRequest")->AddComponent<WebRequest>();
        }
        renderer = vk::Renderer::CreateOffscreen(540, 960);
        ASSERT_NE(renderer, nullptr);
        renderer->clearColor = vk::Color::Hex(0xFF00FF);
        gui = std::make_unique<vk::GuiLayer>(*renderer);
        Ready({Song(1), Song(2)});
        hub->songs[0]->songName = "Für Elise";
        user().profile.facebook_name = "Cleo";
        layer = scenes::BuildMenuLayer(false);
        vk::DontDestroyOnLoad(layer);
        Frame();
    }
    void TearDown() override {
        vk::CloudFunctions::SetCurrent(nullptr);
        vk::SocialService::SetCurrent(nullptr);
        cloud.reset();  // joins its worker
        while (MainThread::Pending()) MainThread::Process();
    }
    // A player on the server: an account, its profile (stars per song) and its score of song 1.
    void Player(const std::string& name, std::vector<int> stars, int exp, int score) {
        vktest::Account account = vktest::RegisterPlayer(port, name);
        ASSERT_TRUE(account.ok()) << account.error;
        const std::string id = account.id;
        httplib::Client c = vktest::LoopbackClient(port);
        httplib::Headers auth{{"Authorization", "Bearer " + account.token}};
        Json songs = Json::array();
        for (std::size_t k = 0; k < stars.size(); ++k)
            songs.push_back({{"id", static_cast<int>(k) + 1}, {"score", score}, {"star", stars[k]}});
        Json profile{{"facebook_id", id}, {"facebook_name", name}, {"exp", exp}, {"song_data", songs}};
        auto login = c.Post("/functions/Login", auth, Json{{"user_data_raw", profile.dump()}}.dump(), "application/json");
        ASSERT_TRUE(login);
        ASSERT_EQ(login->status, 200) << login->body;
        Json row{{"facebook_id", id}, {"facebook_name", name}, {"exp", exp}, {"score", score}, {"isVip", 0}};
        auto best = c.Post("/functions/SongScoreUpdate", auth, Json{{"song_id", 1}, {"profile", row.dump()}}.dump(),
                           "application/json");
        ASSERT_TRUE(best);
        ASSERT_EQ(best->status, 200) << best->body;
    }
    // Frames until the condition holds, pictures and replies arriving meanwhile.
    // They take no game time: the screens' own reply time-outs count game time,
    // and a loaded machine may answer later than any number of quick frames.
    // Bounded by the real clock instead.
    template <class F>
    bool Until(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            vk::HttpRequest::WaitForActivity(2);
            Frame(0);
        }
        return done();
    }
    template <class Row>
    static std::vector<Row*> Rows(vk::Scroller* s) {
        std::vector<Row*> rows;
        for (vk::CellView* v : s->activeCellViews())
            if (auto* r = dynamic_cast<Row*>(v)) rows.push_back(r);
        std::sort(rows.begin(), rows.end(), [](Row* a, Row* b) { return a->m_index < b->m_index; });
        return rows;
    }
    static bool PicturesIn(const std::vector<LeaderboardRow*>& rows) {
        for (auto* r : rows)
            if (r->avatar->texture == r->defaultAvatar) return false;
        return true;
    }

    vktest::ServerProcess server{vktest::LoopbackArgs("sqlite:" + (dir.path() / "server.sqlite").string())};
    int port = 0;
    std::string base;
    std::unique_ptr<vk::HttpCloudFunctions> cloud;
    std::unique_ptr<vk::AccountSocialService> social;
    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
    vk::GameObject* layer = nullptr;
};

TEST_F(LeaderboardEndToEndTest, TwoPlayersOnTheServerInOrderWithTheirScores) {
    ASSERT_NO_FATAL_FAILURE(Player("Bob", {4, 3}, 300, 900));   // 1 crown
    ASSERT_NO_FATAL_FAILURE(Player("Ann", {6, 6}, 1200, 700));  // 6 crowns

    transition->ChangeScreen(SceneConstant::LEADERBOARD);
    Frames(3);
    auto* screen = vk::GameObject::Find("LeaderboardCanvas")->GetComponent<LeaderboardController>();
    std::vector<ItemLeaderboard*> rows;
    ASSERT_TRUE(Until([&] {
        rows = Rows<ItemLeaderboard>(screen->scrollCtrl->scroller.get());
        return rows.size() == 2 && PicturesIn({rows[0], rows[1]});
    })) << rows.size() << " rows\n" << [&] { std::string all; for (auto& l : log.Lines()) all += l + "\n"; return all; }();
    EXPECT_EQ(rows[0]->userName->text(), "Ann");
    EXPECT_EQ(rows[0]->score->text, "6");
    EXPECT_EQ(rows[0]->level->text, "Lv.4");
    EXPECT_EQ(rows[1]->userName->text(), "Bob");
    EXPECT_EQ(rows[1]->score->text, "1");
    EXPECT_EQ(screen->indexMeText->text, "3");  // below both: the local player has no crown
    auto* bar = layer->GetComponent<MenuScreen>()->menuBot.get();
    EXPECT_TRUE(bar->gameObject()->activeSelf());
    EXPECT_EQ(bar->challengeVS->state(), 1);
    Frames(3);
    renderer->RenderFrame();
    {
        vktest::Shot shot(*renderer, "leaderboard_e2e.png");
        ASSERT_TRUE(shot.ok());
        EXPECT_EQ(shot.Count(0, 0, 540, 960, 0xFF00FF, 4), 0);
        // Window pixels are half the canvas's. The profile card in the accent, the segments, the two rows.
        EXPECT_GT(shot.Count(24, 100, 516, 210, Rgb(kit::kAccent), 12), 20000);
        EXPECT_GT(shot.Count(24, 226, 260, 272, Rgb(kit::kAccent), 12), 5000);  // "Global" on, in white
        EXPECT_GT(shot.Count(90, 236, 200, 262, 0xFFFFFF, 40), 150);
        EXPECT_LT(shot.Count(90, 236, 200, 262, Rgb(kit::kInk), 40), 20);
        EXPECT_GT(shot.Count(24, 296, 516, 380, Rgb(kit::kCard), 4), 20000);    // Ann's card
        EXPECT_GT(shot.Count(30, 310, 70, 360, Rgb(kit::kGold), 20), 400);      // her gold medal
        EXPECT_GT(shot.Count(30, 410, 70, 460, 0xA9B4C2, 20), 400);             // Bob's silver
        EXPECT_GT(shot.Count(24, 396, 516, 480, Rgb(kit::kCard), 4), 20000);    // his card
        EXPECT_GT(shot.Count(450, 310, 500, 360, Rgb(kit::kGold), 20), 300);    // a crown by the number
        EXPECT_GT(shot.Count(0, 874, 540, 960, Rgb(kit::kCard), 4), 30000);     // the bottom bar
        EXPECT_GT(shot.Count(135, 874, 270, 960, Rgb(kit::kAccent), 20), 300);  // its Ranking button lit
        // The avatars are the server's pictures, not the default.
        EXPECT_LT(shot.Count(102, 310, 158, 366, Rgb(kit::kDivider), 6), 600);
    }

    // A song's ranking: by score, as the server orders it; no bottom bar there.
    transition->ChangeScreen(SceneConstant::LEADERBOARD_EACH_SONG, false, {}, hub->songs[0]);
    Frames(3);
    auto* songScreen =
        vk::GameObject::Find("LeaderboardEachSongCanvas")->GetComponent<LeaderboardEachSongController>();
    std::vector<ItemLeaderboardEachSong*> songRows;
    ASSERT_TRUE(Until([&] {
        songRows = Rows<ItemLeaderboardEachSong>(songScreen->scrollCtrl->scroller.get());
        return songRows.size() == 2 && PicturesIn({songRows[0], songRows[1]});
    }));
    EXPECT_EQ(songScreen->songNameTxt->text, "Für Elise");
    EXPECT_EQ(songRows[0]->userName->text(), "Bob");
    EXPECT_EQ(songRows[0]->score->text, "900");
    EXPECT_EQ(songRows[1]->userName->text(), "Ann");
    EXPECT_EQ(songRows[1]->score->text, "700");
    EXPECT_FALSE(bar->gameObject()->activeSelf());
    Frames(3);
    renderer->RenderFrame();
    vktest::Shot shot(*renderer, "leaderboard_song_e2e.png");
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.Count(0, 0, 540, 960, 0xFF00FF, 4), 0);
    EXPECT_GT(shot.Count(24, 106, 516, 190, Rgb(kit::kCard), 4), 20000);  // Bob's card first
    EXPECT_GT(shot.Count(30, 120, 70, 170, Rgb(kit::kGold), 20), 400);
    EXPECT_GT(shot.Count(130, 30, 500, 80, Rgb(kit::kInk), 40), 300);    // the song's name
    EXPECT_LT(shot.Count(0, 874, 540, 960, Rgb(kit::kCard), 4), 5000);   // no bar
}

}  // namespace
