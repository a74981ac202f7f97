// The whole game from its first scene, headless on the manual clock: the
// player asks for a rewarded ad on the song list, the in-house ad plays to
// the end of its countdown, and the reward reaches the requester.
#include <gtest/gtest.h>

#include <string>

#include "core/game_services.hpp"
#include "core/main_thread.hpp"
#include "core/remote_config.hpp"
#include "core/user_data_helper.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/files.hpp"
#include "platform/data/preferences.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/input/input.hpp"
#include "platform/net/reachability.hpp"
#include "platform/render/display.hpp"
#include "platform/services/ads_fake.hpp"
#include "platform/services/ads_inhouse.hpp"
#include "platform/services/remote_config.hpp"
#include "scenes/scenes.hpp"
#include "services/analytic_helper.hpp"
#include "support/screenshot.hpp"
#include "support/test_support.hpp"
#include "services/test_tool.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_pool.hpp"
#include "ui/gui_continue.hpp"
#include "ui/item_song.hpp"

namespace {

class AdsEndToEnd : public vktest::EngineTest {
  protected:
    AdsEndToEnd() {
        vk::AudioSystem::Stop();
        vk::AudioSystem::StartNull(true);
        vk::SetDataDir(dir.path());
        vk::Network::SetReachableOverride(false);
        vk::Display::SetSize(540, 960);
        vk::Canvas::SetScreenSize({540, 960});
        vk::Input::Install(engine);
        static bool registered = [] {
            scenes::RegisterAll();
            return true;
        }();
        (void)registered;
    }
    ~AdsEndToEnd() override {
        vk::AdsMediationService::SetDefault(nullptr);
        vk::Network::SetReachableOverride(std::nullopt);
        AnalyticBase::isInited = false;
        vk::AudioSystem::Stop();
    }
    template <class F>
    bool RunUntil(F done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
        return done();
    }
    vktest::TempDir dir;
};

TEST_F(AdsEndToEnd, AnAdLockedSongIsUnlockedByARewardedAd) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    // A second start (the tutorial is done), with quick ads from the deployment settings.
    vk::Preferences::Instance().SetInt(GameConstant::FIRST_TIME_TUTORIAL, 1);
    vk::Preferences::Instance().Save();
    ASSERT_TRUE(vk::WriteFileAtomic(vk::DataPath("settings.json"), std::string(R"({"adsLoadDelay": 0.5})")));
    vk::AdsMediationService::SetDefault(std::make_unique<vk::InHouseAds>());
    auto* inHouse = static_cast<vk::InHouseAds*>(&vk::AdsMediationService::Default());
    EXPECT_FLOAT_EQ(inHouse->settings().loadDelay, 0.5f);

    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    vk::GuiLayer gui(*renderer);
    engine.scenes().LoadSceneNow(scenes::kFirstScene);

    // The first row of an ad-locked song on the list.
    ItemSongGUI* row = nullptr;
    bool listed = RunUntil(
        [&] {
            for (vk::Scene* s : engine.scenes().loadedScenes())
                for (vk::GameObject* root : s->GetRootGameObjects())
                    for (auto* r : root->GetComponentsInChildren<ItemSongGUI>())
                        if (!row && r->songData && r->songData->typeData == "ads" && r->IsLocked()) row = r;
            return row != nullptr;
        },
        60 * 20);
    if (!listed)
        for (auto& l : log.Lines()) std::printf("%s\n", l.c_str());
    ASSERT_TRUE(listed) << "no ad-locked song on the list";
    ASSERT_TRUE(RunUntil([&] { return inHouse->IsRewardedVideoAvailable(); }, 120));
    Frames(30);  // the list settles
    vk::Ref<ItemSongGUI> rowRef(row);
    const int songId = row->songData->id;

    vk::GameObject* buy = nullptr;
    for (auto* b : row->gameObject()->GetComponentsInChildren<vk::Button>())
        if (b->gameObject()->name == "BuyButton") buy = b->gameObject();
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(vk::Input::InjectTapOn(buy));
    Frames(2);
    EXPECT_TRUE(log.Contains("Ads_Mediation, Rewarded_Show: SongPlayWithAd"));
    ASSERT_EQ(inHouse->showing(), vk::InHouseAds::Showing::Rewarded);
    EXPECT_TRUE(log.Contains("LogEvent: rewarded_ads_open"));

    // A few seconds in: the overlay covers the list.
    Frames(60 * 4);
    renderer->RenderFrame();
    {
        vktest::Shot shot(*renderer, "e2e_rewarded_ad.png");
        ASSERT_TRUE(shot.ok());
        EXPECT_TRUE(shot.At(20, 480, 0x0D0E11, 16));                  // the backdrop over the song list
        EXPECT_TRUE(shot.At(60, 470, 0xF9F6EF));                      // the card
        EXPECT_GT(shot.Count(160, 245, 380, 455, 0x3F8BF4), 20000);   // the song's disc
        EXPECT_GT(shot.Count(150, 688, 390, 740, 0x3F8BF4), 8000);    // Play
        EXPECT_GT(shot.Count(440, 14, 530, 100, 0x6ECAF1, 24), 100);  // the countdown
        EXPECT_GT(shot.Count(60, 525, 480, 615, 0x25282E, 30), 300);  // a catalogue song's name
    }
    EXPECT_FALSE(UserDataHelper::instance->user_data->isSongBought(songId));
    // Nothing beneath takes a tap while the ad runs.
    EXPECT_NE(vk::GuiLayer::HitTest({270, 880}), nullptr);
    EXPECT_EQ(vk::GuiLayer::HitTest({270, 880})->name, "Backdrop");

    // The countdown ends: the reward is earned and reaches the row, which unlocks its song and plays it.
    Frames(60 * 11 + 10);
    EXPECT_TRUE(inHouse->closable());
    EXPECT_TRUE(log.Contains("LogEvent: rewarded_ads_show_success"));
    EXPECT_TRUE(UserDataHelper::instance->user_data->isSongBought(songId));

    ASSERT_TRUE(vk::Input::InjectTapOn(inHouse->overlay()->FindChild("CloseButton")));
    Frames(2);
    EXPECT_EQ(inHouse->overlay(), nullptr);
    EXPECT_TRUE(log.Contains("LogEvent: rewarded_ads_close"));
    EXPECT_TRUE(RunUntil([&] { return log.Contains("screen: GamePlay"); }, 120));
}

// A missed tile, continued by watching the whole in-house ad: the reward
// closes the offer, and the missed tile's tap plays on.
TEST_F(AdsEndToEnd, AMissIsContinuedByWatchingTheAdToItsEnd) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    vk::Preferences::Instance().SetInt(GameConstant::FIRST_TIME_TUTORIAL, 1);
    vk::Preferences::Instance().Save();
    ASSERT_TRUE(vk::WriteFileAtomic(vk::DataPath("settings.json"), std::string(R"({"adsLoadDelay": 0.5})")));
    vk::AdsMediationService::SetDefault(std::make_unique<vk::InHouseAds>());
    auto* inHouse = static_cast<vk::InHouseAds*>(&vk::AdsMediationService::Default());

    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    vk::GuiLayer gui(*renderer);
    engine.scenes().LoadSceneNow(scenes::kFirstScene);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("screen: Songlist"); }, 60 * 20));
    ASSERT_TRUE(RunUntil([&] { return inHouse->IsRewardedVideoAvailable(); }, 120));

    // A free song, with no free revive to come first.
    GameServices* hub = GameServices::instance.get();
    ASSERT_NE(hub, nullptr);
    std::shared_ptr<SongDataModel> song;
    for (auto& s : hub->songs)
        if (!song && s->typeData == "free") song = s;
    ASSERT_NE(song, nullptr);
    UserDataHelper::instance->user_data->total_free_revive = 0;
    hub->PlayGame(song, GameMode::Normal, "songlist");
    GamePlayCtrl* ctrl = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            ctrl = GamePlayCtrl::instance.get();
            return ctrl && ctrl->tilePool && ctrl->tilePool->GetTileStart() &&
                   ctrl->tilePool->GetTileStart()->gameObject()->activeInHierarchy() &&
                   !ctrl->list_group_notes.empty();
        },
        60 * 20));
    Frames(30);
    ctrl->autoPlay = false;
    ASSERT_TRUE(vk::Input::InjectTapOn(ctrl->tilePool->GetTileStart()->gameObject()));
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Playing; }, 10));

    // Nobody taps: the first tile passes, and the offer opens.
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Pause; }, 60 * 20));
    GUIContinue* offer = nullptr;
    for (vk::Scene* s : engine.scenes().loadedScenes())
        for (vk::GameObject* root : s->GetRootGameObjects())
            if (!offer) offer = root->GetComponentInChildren<GUIContinue>(true);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return offer->panelShown() && offer->isCounting; }, 90));
    const int diamonds = UserDataHelper::instance->user_data->diamond;
    Frames(30);
    ASSERT_TRUE(vk::Input::InjectTapOn(offer->canvasContinue->FindChild("Card")->FindChild("AdButton")));
    Frames(2);
    ASSERT_EQ(inHouse->showing(), vk::InHouseAds::Showing::Rewarded);
    EXPECT_TRUE(log.Contains("Ads_Mediation, Rewarded_Show: ShowAdForContinue"));
    // The offer waits under the ad; its countdown may run out there, which ends nothing.
    Frames(60 * 8);
    EXPECT_TRUE(offer->panelShown());
    EXPECT_FALSE(offer->isFinishing);
    EXPECT_TRUE(ctrl->inputBlocked);

    // The ad's countdown ends: the reward closes the offer and frees the board.
    ASSERT_TRUE(RunUntil([&] { return inHouse->closable(); }, 60 * 11));
    Frames(2);
    EXPECT_FALSE(offer->panelShown());
    EXPECT_FALSE(offer->isFinishing);
    EXPECT_FALSE(ctrl->inputBlocked);
    EXPECT_TRUE(log.Contains("LogEvent: continue ---->"));
    EXPECT_EQ(UserDataHelper::instance->user_data->diamond, diamonds);  // the ad, not diamonds, paid

    ASSERT_TRUE(vk::Input::InjectTapOn(inHouse->overlay()->FindChild("CloseButton")));
    Frames(2);
    EXPECT_EQ(inHouse->overlay(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Ready; }, 120));
    EXPECT_EQ(ctrl->gameState, GameState::Ready);  // closing the ad did not tap the board
    TileData* missed = ctrl->GetFirstUntappedTile();
    ASSERT_NE(missed, nullptr);
    ASSERT_TRUE(vk::Input::InjectDownOn(missed->gameObject()));
    Frames(2);
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
    EXPECT_FALSE(log.Contains("screen: Result"));
}

// The key and the panel are the deployment's, not the code's.
TEST_F(AdsEndToEnd, DeploymentSettingsReachTheAdsServiceAndThePanel) {
    struct Case {
        const char* settings;
        const char* key;
        bool panel;
    };
    const Case cases[] = {
        {"{}", VK_ADS_APP_KEY, false},
        {R"({"adsAppKey": "key-of-this-deployment", "developerPanel": true})", "key-of-this-deployment", true},
        {R"({"developerPanel": "off"})", VK_ADS_APP_KEY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        vk::Engine local(std::make_unique<vk::ManualClock>());
        vktest::TempDir data;
        vk::SetDataDir(data.path());
        ASSERT_TRUE(vk::WriteFileAtomic(vk::DataPath("settings.json"), std::string(c.settings)));
        auto fake = std::make_unique<vk::FakeAdsMediation>();
        vk::FakeAdsMediation* ads = fake.get();
        vk::AdsMediationService::SetDefault(std::move(fake));
        local.scenes().LoadSceneNow(scenes::kFirstScene);
        local.StepFrames(30, 1.0 / 60);
        EXPECT_EQ(ads->initKeys, std::vector<std::string>{c.key});
        bool hasTarget = false;
        for (vk::Scene* s : local.scenes().loadedScenes())
            for (vk::GameObject* root : s->GetRootGameObjects())
                hasTarget = hasTarget || root->GetComponentInChildren<TestButton>(true);
        EXPECT_EQ(hasTarget, c.panel);
        ASSERT_NE(TestTool::Instance.get(), nullptr);
        EXPECT_EQ(TestTool::Instance->allowed, c.panel);
    }
    vk::SetDataDir(dir.path());
}

}  // namespace
