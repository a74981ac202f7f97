/*
 * Boots the start-up manager against a fake remote configuration and recording service hooks, then
 * drives screen changes on top of the booted game. The hooks append their names to one shared
 * list, and a helper runs 0.1 s frames until the first name appears, so waits are measured as
 * frame counts. Offline mode, the menu's ready flag and the hooks are static state that the
 * fixture resets around each test. Tests set their flags before booting, because the boot sequence
 * reads them as it runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/init_game_manager.hpp"
#include "core/main_thread.hpp"
#include "core/remote_config.hpp"
#include "core/screen_transition.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/options.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/net/reachability.hpp"
#include "platform/services/remote_config.hpp"
#include "support/test_support.hpp"
#include "ui/menu_screen.hpp"

namespace {

std::vector<std::string> g_started;

class StartupTest : public vktest::EngineTest {
protected:
    static void SetUpTestSuite() {
        // The lambda reads holdMenu when the Menu scene loads, not when it is registered, so a
        // test can still set it later. With it set, the frame object exists but has no MenuScreen
        // to report ready.
        vk::SceneManager::Register("Menu", [](vk::Scene&) {
            auto* go = vk::CreateObject("MenuFrame");
            if (!holdMenu) go->AddComponent<MenuScreen>();
        });
        vk::SceneManager::Register("Loading", [](vk::Scene&) {});
        for (const char* name : {"Songlist", "GamePlay", "Result"})
            vk::SceneManager::Register(name, [](vk::Scene&) { vk::CreateObject("screen-root"); });
    }
    StartupTest() {
        vk::SetDataDir(dir.path());
        g_started.clear();
        MenuScreen::loaded = false;
        holdMenu = false;
        RemoteConfigService::Instance = nullptr;
        auto f = std::make_unique<vk::FakeRemoteConfig>();
        // The raw pointer has to be taken before the move, which hands the fake to the backend.
        // Tests use it to hold or fault the fetch.
        fake = f.get();
        vk::RemoteConfigBackend::SetDefault(std::move(f));
        StartupServices::gameServices = [] { g_started.push_back("GameServices"); };
        StartupServices::locationService = [] { g_started.push_back("LocationService"); };
        StartupServices::localPushService = [] { g_started.push_back("LocalPushService"); };
        vk::Network::SetReachableOverride(true);
    }
    ~StartupTest() override {
        vk::Network::SetReachableOverride(std::nullopt);
        vk::AppOptions::Get().offline = false;
        vk::RemoteConfigBackend::SetDefault(nullptr);
        StartupServices::gameServices = StartupServices::locationService = StartupServices::localPushService = {};
        RemoteConfigService::Instance = nullptr;
    }
    void Boot() {
        vk::ActivationBatch batch;
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        vk::CreateObject("RemoteConfig")->AddComponent<RemoteConfigService>();
        manager = vk::CreateObject("InitGameManager")->AddComponent<InitGameManager>();
    }
    // Frames until the services start or a bound; returns the frames run.
    int RunUntilStarted(int maxFrames = 1000) {
        int n = 0;
        // The loop ends at the first recorded name. Tests that then compare the whole list with
        // kOrder therefore also require the other two services to start in that same frame. If
        // nothing ever starts, the bound ends the loop after 1000 frames, or 100 s.
        while (g_started.empty() && n < maxFrames) {
            Frame(0.1);
            ++n;
        }
        return n;
    }
    static inline bool holdMenu = false;
    vktest::TempDir dir;
    vk::FakeRemoteConfig* fake;
    InitGameManager* manager = nullptr;
};

const std::vector<std::string> kOrder{"GameServices", "LocationService", "LocalPushService"};

TEST_F(StartupTest, CreationStepSetsLoadingSceneAndFrameRate) {
    Boot();
    EXPECT_EQ(manager->loadingSceneName, "Loading");
    EXPECT_EQ(vk::Time::targetFrameRate(), 60);
}

TEST_F(StartupTest, ConfigurationDoneAtTheFirstCheckThenMenuThenServicesInOrder) {
    Boot();
    RunUntilStarted();
    EXPECT_EQ(g_started, kOrder);
    EXPECT_FALSE(log.Contains("time out"));
    EXPECT_TRUE(log.Contains("-----> Finished load Menu: "));
    EXPECT_TRUE(MenuScreen::loaded);
}

TEST_F(StartupTest, OfflineSkipsTheConfigurationWaitButStillWaitsForTheMenu) {
    vk::AppOptions::Get().offline = true;
    fake->holdFetch = true;  // would never complete
    holdMenu = true;         // the menu never reports ready
    Boot();
    int frames = RunUntilStarted();
    EXPECT_EQ(g_started, kOrder);
    EXPECT_FALSE(log.Contains("time out"));
    // 3.0 s of 0.1 s frames, plus the first frame's end.
    EXPECT_GE(frames, 30);
    // Had the held fetch been waited for as well, its 5 s limit alone would take 50 frames and log
    // the time out, so the upper bound shows that this wait is skipped.
    EXPECT_LE(frames, 32);
}

TEST_F(StartupTest, AConfigurationThatNeverCompletesTimesOutAfterFiveSeconds) {
    fake->holdFetch = true;
    Boot();
    int frames = RunUntilStarted();
    EXPECT_EQ(g_started, kOrder);
    EXPECT_TRUE(log.Contains("-----> Fetch remote config time out"));
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 53);
}

TEST_F(StartupTest, AFailedConfigurationFetchGoesOnAtOnce) {
    fake->task.faulted = true;
    fake->task.reason = "HTTP/1.1 503 Service Unavailable";
    Boot();
    int frames = RunUntilStarted();
    EXPECT_EQ(g_started, kOrder);
    EXPECT_FALSE(log.Contains("time out"));
    EXPECT_TRUE(log.Contains("WARN Fetch remote config failed. HTTP/1.1 503"));
    // Five frames are 0.5 s, a tenth of the configuration time limit, so the failure cannot have
    // been waited out.
    EXPECT_LE(frames, 5);
}

TEST_F(StartupTest, MenuAlreadyReadyStartsTheServicesWithoutWaiting) {
    MenuScreen::loaded = true;
    vk::AppOptions::Get().offline = true;
    Boot();
    // With both waits already satisfied the services start in the first frame. A result of 0 would
    // mean they had started inside Boot, before a frame ran.
    EXPECT_EQ(RunUntilStarted(), 1);
    EXPECT_EQ(g_started, kOrder);
}

TEST_F(StartupTest, MissingServicesAreNamedNotCalled) {
    StartupServices::locationService = {};
    StartupServices::localPushService = {};
    Boot();
    RunUntilStarted();
    EXPECT_EQ(g_started, (std::vector<std::string>{"GameServices"}));
    EXPECT_TRUE(log.Contains("LocationService is not available"));
    EXPECT_TRUE(log.Contains("LocalPushService is not available"));
}

// The base constructor clears MenuScreen::loaded, so the flags are set in this constructor, after
// it, and before Boot. The tests open with one Frame, which is enough for start-up to finish in
// this state.
class TransitionTest : public StartupTest {
protected:
    TransitionTest() {
        MenuScreen::loaded = true;
        vk::AppOptions::Get().offline = true;
        Boot();
        vk::ActivationBatch batch;
        auto* go = vk::CreateObject("ScreenTransition");
        group = go->AddComponent<vk::CanvasGroup>();
        group->alpha = 0;
        transition = go->AddComponent<ScreenTransition>();
        transition->transitionGroup = group;
    }
    ScreenTransition* transition;
    vk::CanvasGroup* group;
};

TEST_F(TransitionTest, PlainChangeCompletesInALaterFrameAndNeverTouchesTheFade) {
    Frame();
    std::vector<std::string> heard;
    auto t = ScreenTransition::OnSceneChange.Join([&](const std::string& n) { heard.push_back(n); });
    bool done = false;
    transition->ChangeScreen("Songlist", false, [&] { done = true; });
    EXPECT_EQ(transition->currentScene, "");
    for (int i = 0; i < 5 && !done; ++i) Frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(transition->currentScene, "Songlist");
    EXPECT_EQ(heard, (std::vector<std::string>{"Songlist"}));
    EXPECT_FLOAT_EQ(group->alpha, 0);

    // The current screen is refused.
    bool again = false;
    transition->ChangeScreen("Songlist", true, [&] { again = true; });
    Frames(30);
    EXPECT_FALSE(again);
    EXPECT_TRUE(log.Contains("Scene is ready"));
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // The listener holds a reference to the local heard and the event is static, so it has to
    // leave before this test returns.
    ScreenTransition::OnSceneChange.Leave(t);
}

// The first scene makes the screen manager last, after this service.
TEST_F(StartupTest, ATransitionMadeBeforeTheManagerStillAnnouncesEachScreen) {
    MenuScreen::loaded = true;
    vk::AppOptions::Get().offline = true;
    ScreenTransition* transition = nullptr;
    {
        vk::ActivationBatch batch;
        transition = vk::CreateObject("ScreenTransition")->AddComponent<ScreenTransition>();
    }
    Boot();
    Frame();
    std::vector<std::string> heard;
    auto t = ScreenTransition::OnSceneChange.Join([&](const std::string& n) { heard.push_back(n); });
    transition->ChangeScreen("Songlist");
    Frames(5);
    transition->ChangeScreen("Result");
    Frames(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"Songlist", "Result"}));
    ScreenTransition::OnSceneChange.Leave(t);
}

TEST_F(TransitionTest, ASmoothChangeAfterTheFadeLayerWentChangesWithoutIt) {
    Frame();
    // The fixture's raw group pointer dangles from here on, so this test checks completion and the
    // screen name and no longer reads alpha.
    vk::DestroyImmediate(group);
    bool done = false;
    transition->ChangeScreen("Songlist", true, [&] { done = true; });
    for (int i = 0; i < 30 && !done; ++i) Frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(transition->currentScene, "Songlist");
}

TEST_F(TransitionTest, SmoothChangeCoversBeforeTheRequestAndCompletesBeforeUncovering) {
    Frame();
    // -1 lies outside the alpha range and marks a sample not yet taken. The first loop samples
    // alpha once a load is pending, the second waits for the callback's sample; both must be 1,
    // fully covered. The last 30 frames let the layer fade back to 0.
    float alphaAtComplete = -1;
    transition->ChangeScreen("GamePlay", true, [&] { alphaAtComplete = group->alpha; });
    float alphaAtRequest = -1;
    for (int i = 0; i < 60 && alphaAtRequest < 0; ++i) {
        Frame();
        if (manager->pendingLoads() > 0) alphaAtRequest = group->alpha;
    }
    EXPECT_FLOAT_EQ(alphaAtRequest, 1);
    for (int i = 0; i < 60 && alphaAtComplete < 0; ++i) Frame();
    EXPECT_FLOAT_EQ(alphaAtComplete, 1);
    Frames(30);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_EQ(transition->currentScene, "GamePlay");
}

TEST_F(TransitionTest, TwoSmoothChangesWithinTheFadeShowOnlyTheSecond) {
    Frame();
    bool firstDone = false, secondDone = false;
    transition->ChangeScreen("Songlist", true, [&] { firstDone = true; });
    Frames(5);  // < 0.2 s
    // The second request arrives while the first is still covering the screen, before its load is
    // requested. The first is dropped rather than completed, so its callback never runs.
    transition->ChangeScreen("Result", true, [&] { secondDone = true; });
    Frames(60);
    EXPECT_FALSE(firstDone);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(transition->currentScene, "Result");
    EXPECT_EQ(manager->topName(), "Result");
}

TEST_F(TransitionTest, ADoublePressForTheSameScreenLoadsItOnce) {
    Frame();
    int done = 0;
    transition->ChangeScreen("GamePlay", false, [&] { ++done; });
    // Both calls fall in the same frame, before currentScene has changed, so the repeat has to be
    // caught against the change in progress and not against the current screen.
    transition->ChangeScreen("GamePlay", false, [&] { ++done; });
    Frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(log.Count("Scene is ready"), 1);
}

}  // namespace
