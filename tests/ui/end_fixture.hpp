#pragma once
// The play screen with what the end of a play needs around it: the screen
// stack (with a stand-in "Result"), the ads facade over the scriptable ads
// service, and a profile with diamonds.
#include <string>
#include <vector>

#include "core/screen_transition.hpp"
#include "platform/data/preferences.hpp"
#include "platform/screens/screen_stack.hpp"
#include "platform/services/ads_fake.hpp"
#include "play/gameplay_fixture.hpp"
#include "services/ads_manager.hpp"
#include "ui/gui_continue.hpp"

namespace endtest {

class EndTest : public boardtest::PlayTest {
  protected:
    EndTest() {
        {
            vk::ActivationBatch batch;
            manager = vk::CreateObject("Screens", servicesRoot)->AddComponent<vk::ScreenManager>();
            transition = vk::CreateObject("Transition", servicesRoot)->AddComponent<ScreenTransition>();
            auto* adsGo = vk::CreateObject("AdsManager", servicesRoot);
            network = vk::CreateObject("Ads_Mediation", adsGo)->AddComponent<Ads_Mediation>();
            network->service = &fakeAds;
            AdsConfig config;
            config.name = "Ads_Mediation";
            config.appIDAndroid = "test-key";
            network->adsConfig = config;
            ads = adsGo->AddComponent<AdsManager>();
            ads->adsItems = {network};
        }
        vk::SceneManager::Register("Result", [](vk::Scene&) { vk::CreateObject("ResultStandIn"); });
        profile->user_data->diamond = 100;
        Frame();
        withContinueOffer = true;
        LoadBoard();  // again, now that the services are there to be joined
        offer = Find<GUIContinue>();
    }
    ~EndTest() override { vk::Preferences::Instance().DeleteAll(); }

    template <class T>
    T* Find() {
        for (vk::GameObject* root : engine.scenes().activeScene()->GetRootGameObjects())
            if (T* t = root->GetComponentInChildren<T>(true)) return t;
        return nullptr;
    }

    void Play(GameMode mode = GameMode::Normal, bool release = true) {
        hub->sessionData.song = std::make_shared<SongDataModel>(7, "Minuet", "Bach", "free", 0, "hot", "", "");
        hub->sessionData.gameMode = mode;
        StartSong(boardtest::EvenSong(80, 1, 0.4f));
        if (release) ReleaseStartTile();
    }
    // Lets the lowest tile pass: a real miss.
    void MissATile() {
        ASSERT_EQ(ctrl->gameState, GameState::Playing);
        ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Pause; }));
    }
    // After a continue: the missed tile's tap resumes the play.
    void Resume() {
        ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Ready; }));
        Press(ctrl->GetFirstUntappedTile());
        ASSERT_EQ(ctrl->gameState, GameState::Playing);
    }
    // Seconds of frames.
    void Wait(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // The hub was asked to end the play: the change to "Result" is under way or done.
    bool Finishing() const { return transition->changingTo() == "Result" || transition->currentScene == "Result"; }
    const EventData* Last(const std::string& name) const {
        for (auto it = recorder->events.rbegin(); it != recorder->events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    // The value after a key of an analytics event.
    static std::string Param(const EventData* e, const std::string& key) {
        if (!e) return "<no event>";
        for (std::size_t i = 0; i + 1 < e->parameters.size(); i += 2)
            if (e->parameters[i].ToText() == key) return e->parameters[i + 1].ToText();
        return "<no key>";
    }

    vk::FakeAdsMediation fakeAds;
    vk::ScreenManager* manager = nullptr;
    ScreenTransition* transition = nullptr;
    Ads_Mediation* network = nullptr;
    AdsManager* ads = nullptr;
    GUIContinue* offer = nullptr;
};

}  // namespace endtest
