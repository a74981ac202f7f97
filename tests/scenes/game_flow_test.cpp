// The whole game on the manual clock, started again and again on one data
// folder: after the tutorial the song list comes up, a tap on a row starts
// its song, and a purchase survives the next start.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "core/file_helper.hpp"
#include "core/game_services.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/options.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/input/input.hpp"
#include "platform/render/display.hpp"
#include "platform/render/renderer.hpp"
#include "platform/screens/screen_stack.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_kit.hpp"
#include "support/screenshot.hpp"
#include "support/test_support.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/item_song.hpp"
#include "ui/song_lists.hpp"
#include "ui/tab_controller.hpp"

namespace {

// One start of the game: its own engine, window-less frame and input.
struct GameRun {
    explicit GameRun(const std::filesystem::path& data) {
        vk::SetDataDir(data);
        vk::Canvas::SetScreenSize({540, 960});
        vk::Input::Install(engine);
        renderer = vk::Renderer::CreateOffscreen(540, 960);
        gui = std::make_unique<vk::GuiLayer>(*renderer);
        engine.scenes().LoadSceneNow(scenes::kFirstScene);
    }
    ~GameRun() { engine.Shutdown(); }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) engine.Step(1.0 / 60);
    }
    std::string Top() {
        auto* m = vk::ScreenManager::Instance();
        return m ? m->topName() : "";
    }
    // Frames until the screen is on top, at most a few seconds' worth.
    bool WaitFor(const std::string& screen) {
        for (int k = 0; k < 600 && Top() != screen; ++k) Frames(1);
        Frames(30);  // the fade and the list's first frames
        return Top() == screen;
    }
    ItemSongGUI* Row(int songId) {
        auto* canvas = vk::GameObject::Find("SonglistCanvas");
        if (!canvas) return nullptr;
        for (auto* row : canvas->GetComponentsInChildren<ItemSongGUI>())
            if (row->songData && row->songData->id == songId && vk::CanvasGroup::BlocksRaycasts(row->gameObject()))
                return row;
        return nullptr;
    }
    GameServices* hub() { return GameServices::instance.get(); }
    UserDataModel* profile() {
        auto* helper = UserDataHelper::instance.get();
        return helper ? helper->user_data.get() : nullptr;
    }

    vk::Engine engine{std::make_unique<vk::ManualClock>()};
    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
};

class GameFlowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { scenes::RegisterAll(); }
    void SetUp() override {
        if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
        vk::AudioSystem::Stop();
        vk::AudioSystem::StartNull(true);
        vk::AppOptions::Get().offline = true;
    }
    void TearDown() override { vk::AppOptions::Get().offline = false; }
    vktest::TempDir dir;
    vktest::LogCapture log;
};

TEST_F(GameFlowTest, AfterTheTutorialTheSongListStartsTapsAndKeepsAPurchase) {
    {
        GameRun first(dir.path());
        ASSERT_TRUE(first.WaitFor(SceneConstant::GAMEPLAY));  // the tutorial
    }
    log.Clear();
    {
        GameRun second(dir.path());
        ASSERT_TRUE(second.WaitFor(SceneConstant::SONGLIST));
        EXPECT_TRUE(log.Contains("screen: Songlist"));
        EXPECT_FALSE(log.Contains("Screen not found"));

        // What the player sees: kept beside the other pictures, and checked.
        second.renderer->RenderFrame();
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        auto artifacts = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
        std::filesystem::create_directories(artifacts, ec);
        EXPECT_TRUE(second.renderer->SavePNG((artifacts / "songlist_second_start.png").string()));
        SDL_Surface* shot = second.renderer->ReadPixels();
        ASSERT_NE(shot, nullptr);
        auto count = [&](int x0, int y0, int x1, int y1, vk::Color c) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    Uint32 v = 0;
                    std::memcpy(&v, static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch +
                                        x * shot->format->BytesPerPixel,
                                shot->format->BytesPerPixel);
                    Uint8 r, g, b, a;
                    SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
                    n += std::abs(r / 255.f - c.r) < 0.06f && std::abs(g / 255.f - c.g) < 0.06f &&
                         std::abs(b / 255.f - c.b) < 0.06f;
                }
            return n;
        };
        namespace kit = scenes::kit;
        EXPECT_GT(count(24, 20, 516, 66, kit::kCard), 8000);      // the top bar's counters
        EXPECT_GT(count(160, 20, 256, 66, kit::kDiamond), 200);   // the diamond
        EXPECT_GT(count(30, 440, 510, 960, kit::kCard), 60000);   // song rows
        EXPECT_GT(count(396, 440, 506, 960, kit::kAccent), 2000); // play pills
        EXPECT_GT(count(396, 440, 506, 960, kit::kAccentDeep), 1500);  // an ad-unlock price
        SDL_FreeSurface(shot);

        // A tap on a free song's play button starts that song.
        ItemSongGUI* row = second.Row(14);
        ASSERT_NE(row, nullptr);
        ASSERT_FALSE(row->IsLocked());
        auto* play = row->groupUnlock->GetComponentInChildren<vk::Button>();
        ASSERT_TRUE(vk::Input::InjectTapOn(play->gameObject()));
        EXPECT_TRUE(second.WaitFor(SceneConstant::GAMEPLAY));
        EXPECT_EQ(second.hub()->sessionData.song->id, 14);
        EXPECT_EQ(second.hub()->sessionData.placement, "songlist");
    }
    {
        GameRun third(dir.path());
        ASSERT_TRUE(third.WaitFor(SceneConstant::SONGLIST));
        // Diamonds earned in plays, say; then the price button of a 20-diamond song.
        third.profile()->diamond = 35;
        // Its tab first: a tap on "piano".
        auto* tabs = vk::GameObject::Find("SonglistCanvas/Tabs");
        ASSERT_NE(tabs, nullptr);
        vk::GameObject* piano = nullptr;
        for (auto* tab : tabs->GetComponentsInChildren<TabElement>())
            if (tab->tab_name == "piano") piano = tab->gameObject();
        ASSERT_NE(piano, nullptr);
        ASSERT_TRUE(vk::Input::InjectTapOn(piano));
        third.Frames(2);
        ItemSongGUI* row = third.Row(16);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->IsLocked());
        auto* buy = row->groupLock->GetComponentInChildren<vk::Button>();
        ASSERT_TRUE(vk::Input::InjectTapOn(buy->gameObject()));
        third.Frames(2);
        EXPECT_EQ(third.profile()->diamond, 15);
        EXPECT_FALSE(row->IsLocked());
        EXPECT_EQ(third.Top(), SceneConstant::SONGLIST);  // bought, not started
    }
    {
        GameRun fourth(dir.path());
        ASSERT_TRUE(fourth.WaitFor(SceneConstant::SONGLIST));
        EXPECT_EQ(fourth.profile()->diamond, 15);
        EXPECT_TRUE(fourth.profile()->isSongBought(16));
    }
}

TEST_F(GameFlowTest, AnUnwritableDataFolderIsSaidOnceOnTheFirstScreenAndPlayGoesOn) {
    // A file where the folder should be: nothing can be made or saved in it.
    std::filesystem::path blocked = dir.path() / "not-a-folder";
    ASSERT_TRUE(vk::WriteFileAtomic(blocked, std::string_view("x")));
    GameRun run(blocked);
    ASSERT_TRUE(run.WaitFor(SceneConstant::GAMEPLAY));  // the tutorial still starts
    run.Frames(30);                                     // the box's opening animation

    auto* box = vk::GameObject::Find("PopupCanvas");
    ASSERT_NE(box, nullptr);
    ConfirmPopup* popup = nullptr;
    for (auto* p : box->GetComponentsInChildren<ConfirmPopup>())
        if (p->gameObject()->activeInHierarchy()) popup = p;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title->text, "NOTICE");
    EXPECT_NE(popup->message->text.find("cannot be saved"), std::string::npos);
    EXPECT_EQ(log.Count("WARN Nothing will be saved this run"), 1);

    run.renderer->RenderFrame();
    vktest::Shot shot(*run.renderer, "unwritable_data_folder_notice.png");
    ASSERT_TRUE(shot.ok());
    // The paper panel in the middle, the ink title and the accent Ok within it.
    EXPECT_GT(shot.Count(60, 340, 480, 620, 0xfffdf8), 20000);
    EXPECT_GT(shot.Count(60, 330, 480, 420, 0x25282e, 40), 100);
    EXPECT_GT(shot.Count(60, 520, 480, 640, 0x3f8bf4, 20), 1000);

    // Ok closes it; the play goes on and it is not said again.
    popup->OnConfirm_Click();
    run.Frames(60);
    EXPECT_FALSE(popup->gameObject()->activeInHierarchy());
    run.hub()->NoticeUnwritableDataFolder();
    run.Frames(30);
    EXPECT_FALSE(popup->gameObject()->activeInHierarchy());
    EXPECT_EQ(run.Top(), SceneConstant::GAMEPLAY);
    // The tutorial's built-in files play although the cache cannot take them.
    auto* overlay = vk::GameObject::Find("LoadSongFile");
    EXPECT_TRUE(!overlay || !overlay->activeSelf());
}

}  // namespace
