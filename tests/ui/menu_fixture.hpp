/*
 * Builds a working set of menu services for a test and gives the test handles to steer them. The
 * constructor points user data and remote configuration at throwaway backends, creates the service
 * objects in one activation batch, then trims the configuration that was loaded. A test calls
 * Ready with its songs before it opens menus, because that call fills the hub and loads the
 * profile. Helpers then raise ad outcomes, count recorded events and read the top of the popup
 * stack. The destructor resets statics that would otherwise reach the next test.
 */
#pragma once
// The services the menus stand on, for one test: the profile in a temp data
// folder, the hub with a small catalogue, the configuration, the screen
// stack, the popup layer with the menu popups, and recorded analytics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_services.hpp"
#include "core/main_thread.hpp"
#include "core/remote_config.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/files.hpp"
#include "platform/data/preferences.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/screens/screen_stack.hpp"
#include "platform/services/remote_config.hpp"
#include "scenes/popups.hpp"
#include "scenes/songlist_scene.hpp"
#include "services/ads_manager.hpp"
#include "services/analytic_helper.hpp"
#include "support/test_support.hpp"
#include "ui/popup_controller.hpp"
#include "ui/song_lists.hpp"

namespace menutest {

class RecordingAnalytic : public AnalyticBase {
  public:
    struct Event {
        std::string name;
        AnalyticParams params;
    };
    std::vector<Event> events;
    std::string id() const override { return "Recording"; }
    // Name and parameters are copied, so a test can inspect them after the logging call has
    // returned.
    void HandleLogEvent(const std::string& name, const AnalyticParams& p) override { events.push_back({name, p}); }
};

// A catalogue song: id, price kind and value, locations (comma separated).
inline std::shared_ptr<SongDataModel> Song(int id, const std::string& type = "free", int price = 0,
                                           const std::string& locations = "hot") {
    auto s = std::make_shared<SongDataModel>(id, "Song " + std::to_string(id), "Author " + std::to_string(id), type,
                                             price, "", "http://x.invalid/" + std::to_string(id) + ".mid", "");
    s->location.clear();
    std::string rest = locations;
    // Cuts one name off the front per pass. With "hot,mp3" the first pass stores "hot" and leaves
    // "mp3"; the second finds no comma, stores "mp3" and ends the loop. An empty string gives a
    // song without locations.
    while (!rest.empty()) {
        auto comma = rest.find(',');
        s->location.push_back(rest.substr(0, comma));
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return s;
}

class MenuTest : public vktest::EngineTest {
  protected:
    // Googletest runs this for each suite built on the fixture, so the static flag limits the
    // registration to one run per process.
    static void SetUpTestSuite() {
        static bool registered = false;
        if (registered) return;
        registered = true;
        scenes::RegisterPopups();
        scenes::RegisterMenuPopups();
        scenes::RegisterSonglist();
        for (const char* n : {"GamePlay", "Result"})
            vk::SceneManager::Register(n, [](vk::Scene&) { vk::CreateObject("screen"); });
    }
    MenuTest() {
        vk::SetDataDir(dir.path());
        vk::Canvas::SetScreenSize({540, 960});
        AnalyticBase::isInited = true;
        SonglistScreen::isShowRate = false;
        vk::RemoteConfigBackend::SetDefault(std::make_unique<vk::FakeRemoteConfig>());
        {
            // The batch closes with this inner block, so the services start before the
            // configuration is trimmed below. Trimming inside the block would be undone by that
            // start.
            vk::ActivationBatch batch;
            Build();
        }
        // After the service's own start, which reads the built-in document.
        config->remoteConfig.tabConfig.tabs.clear();
        config->remoteConfig.freeReviveItemConfig.listFreeReviveItem.clear();
        config->remoteConfig.activeTabs = {"hot", "mp3", "piano"};
    }
    void Build() {
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        manager = vk::CreateObject("Screens")->AddComponent<vk::ScreenManager>();
        transition = vk::CreateObject("Transition")->AddComponent<ScreenTransition>();
        profile = vk::CreateObject("Profile")->AddComponent<UserDataHelper>();
        auto* analytics = vk::CreateObject("Analytics")->AddComponent<AnalyticHelper>();
        recorder = std::make_shared<RecordingAnalytic>();
        analytics->analytics = {recorder};
        config = vk::CreateObject("Config")->AddComponent<RemoteConfigService>();
        hub = vk::CreateObject("Hub")->AddComponent<GameServices>();
        ads = vk::CreateObject("Ads")->AddComponent<AdsManager>();
        // A controller left in the static must not be taken for the one that the popup layer is
        // about to create.
        Tiny::PopupController::Instance = nullptr;
        popupCanvas = scenes::BuildPopupLayer();
        popups = popupCanvas->GetComponent<Tiny::PopupController>();
    }
    ~MenuTest() override {
        vk::RemoteConfigBackend::SetDefault(nullptr);
        AnalyticBase::isInited = false;
        Tiny::PopupController::Instance = nullptr;
    }

    UserDataModel& user() { return *profile->user_data; }
    // The catalogue in place and the profile loaded, with the tutorial done.
    void Ready(SongList list) {
        vk::Preferences::Instance().SetInt(GameConstant::FIRST_TIME_TUTORIAL, 1);
        hub->songs = std::move(list);
        hub->songLocationMapper.clear();
        // A song goes into the tab of each location it names, so one with "hot,mp3" is listed
        // under both. Tabs keep the catalogue's order.
        for (const std::string& name : hub->GetAllLocationSong()) {
            SongList tab;
            for (const auto& s : hub->songs)
                for (const std::string& l : s->location)
                    if (l == name) tab.push_back(s);
            hub->songLocationMapper[name] = tab;
        }
        profile->Init();
        hub->isReady = true;
        Frame();  // the hub claims its instance at its first frame
    }
    int Events(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (auto& e : recorder->events) n += e.name == name;
        return n;
    }
    // An outcome of the ads facade, as a network would report it.
    void AdOutcome(ADS_EVENT event, const std::string& id, vk::Data data = {}) {
        ads->OnAdsEvent.Raise(event, std::make_shared<AdsData>(id, "", std::move(data)));
    }
    // An empty stack gives an empty string, so a comparison with a popup name fails cleanly
    // instead of reading past an empty container.
    std::string TopPopup() const { return popups->popupStack.empty() ? "" : popups->popupStack.back(); }

    // Members are destroyed after the destructor's body, so the folder still exists while the
    // statics are being reset.
    vktest::TempDir dir;
    vk::ScreenManager* manager;
    ScreenTransition* transition;
    UserDataHelper* profile;
    RemoteConfigService* config;
    std::shared_ptr<RecordingAnalytic> recorder;
    GameServices* hub;
    AdsManager* ads;
    vk::GameObject* popupCanvas;
    Tiny::PopupController* popups;
};

}  // namespace menutest
