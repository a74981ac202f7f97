#pragma once
// The "GamePlay" scene on the manual clock, with the loading overlay left
// out, for driving the board with scripted songs and injected touches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_services.hpp"
#include "core/user_data_helper.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/files.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "play/align_camera.hpp"
#include "play/audio_player.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/midi_builder.hpp"
#include "play/tile_kinds.hpp"
#include "play/tile_pool.hpp"
#include "scenes/gameplay_scene.hpp"
#include "scenes/scenes.hpp"
#include "services/analytic_helper.hpp"
#include "support/test_support.hpp"

namespace boardtest {

// Records every event it is given.
class RecordingAnalytics : public AnalyticBase {
  public:
    std::string id() const override { return "Recording"; }
    void InitializeAnalytics() override {}
    void LogEvent(const std::string& name, const AnalyticParams& parameters) override {
        events.push_back({name, parameters});
    }
    std::vector<EventData> events;
};

// 480 ticks per quarter at 120 beats per minute: 96 world units a second at 48 ticks per step.
inline std::vector<uint8_t> TempoMidi() {
    miditest::MidiBuilder b(480);
    b.Track().Tempo(0, 500000);
    miditest::AddNotes(b, 12);
    return b.Build();
}

// One group per (time in seconds, length in ticks), as songs with a backing track have.
inline NoteGroupList Song(const std::vector<std::pair<float, int>>& notes) {
    NoteGroupList groups;
    for (auto [time, ticks] : notes) {
        auto n = std::make_shared<NoteData>();
        n->pitch = 60;
        n->timeAppear = time;
        n->totalTick = ticks;
        n->duration = static_cast<float>(ticks) / 960.0f;
        n->volume = 1;
        auto g = std::make_shared<NoteGroup>(false);
        g->mainNote = n;
        groups.push_back(g);
    }
    return groups;
}

// n short groups, spaced seconds apart from first on.
inline NoteGroupList EvenSong(int n, float first, float spacing, int ticks = 48) {
    std::vector<std::pair<float, int>> notes;
    for (int i = 0; i < n; ++i) notes.push_back({first + spacing * static_cast<float>(i), ticks});
    return Song(notes);
}

class BoardTest : public vktest::EngineTest {
  protected:
    BoardTest() {
        vk::AudioSystem::Stop();
        vk::AudioSystem::StartNull(true);
        vk::SetDataDir(dir.path());
        vk::Display::SetSize(540, 960);
        vk::Input::Install(engine);
        static bool registered = [] {
            scenes::RegisterAll();
            return true;
        }();
        (void)registered;
        // Other suites of the same executable may have put a stand-in screen under this name.
        scenes::RegisterGamePlay();
        LoadBoard();
    }
    ~BoardTest() override { vk::AudioSystem::Stop(); }

    void LoadBoard() {
        vk::Scene* scene = engine.scenes().LoadSceneNow("GamePlay");
        ASSERT_NE(scene, nullptr);
        // The loading overlay stays out: these tests hand the board its song themselves.
        for (vk::GameObject* root : scene->GetRootGameObjects()) {
            if (auto* overlay = root->FindChild("LoadSongFile")) overlay->SetActive(false);
            // Board tests resume after a miss by tapping; the offer would hold the board until decided.
            if (!withContinueOffer && root->name == "ContinueCanvas") root->SetActive(false);
        }
        ctrl = GamePlayCtrl::instance.get();
        ASSERT_NE(ctrl, nullptr);
        ctrl->autoPlay = false;
    }

    // Parses a tempo file, swaps in the scripted groups and prepares the board.
    void StartSong(NoteGroupList groups, int tickPerTile = 48) {
        ASSERT_TRUE(ctrl->OnInitMidiFile(TempoMidi(), tickPerTile, false));
        ctrl->list_group_notes = std::move(groups);
        ctrl->OnInitSongFile(vk::AudioClip::FromPcm(std::vector<float>(48000 * 60, 0.0f), 1, 48000, "track"));
        ctrl->OnGamePlayStart();
    }

    TileStart* StartTile() const { return ctrl->tilePool->GetTileStart(); }
    vk::Camera* Camera() const { return ctrl->gameCamera; }
    float BottomY() const { return ctrl->alignCamera->bottom->transform.position().y; }
    float TopY() const { return ctrl->alignCamera->top->transform.position().y; }
    float MusicLineY() const { return ctrl->alignCamera->musicLine->transform.position().y; }
    vk::AudioSource* Track() const { return ctrl->audioPlayer->source.get(); }

    // Presses and releases the start tile.
    void ReleaseStartTile() {
        ASSERT_TRUE(vk::Input::InjectTapOn(StartTile()->gameObject()));
        Frame();
        Frame();
        ASSERT_EQ(ctrl->gameState, GameState::Playing);
    }

    void Press(TileData* tile) {
        ASSERT_TRUE(vk::Input::InjectDownOn(tile->gameObject()));
        Frame();
    }

    // A touch at a world point (on whatever is there).
    void TouchAt(vk::Vec3 world) {
        vk::Vec3 screen = Camera()->WorldToScreenPoint(world);
        vk::Input::InjectTap({screen.x, screen.y});
        Frame();
    }

    // Frames until done holds; false after max frames.
    bool RunUntil(const std::function<bool()>& done, int max = 3000) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // Runs until the tile's bottom edge is on screen.
    bool RunUntilVisible(TileData* tile) {
        return RunUntil([&] {
            float y = tile->transform().position().y;
            return y > BottomY() + 0.5f && y + 1.0f < TopY();
        });
    }

    vktest::TempDir dir;
    GamePlayCtrl* ctrl = nullptr;
    bool withContinueOffer = false;
};

// The board with a hub, a profile and a recorder of analytics events, kept
// across the screen's reloads as the real services are.
class PlayTest : public BoardTest {
  protected:
    PlayTest() {
        vk::ActivationBatch batch;
        servicesRoot = vk::CreateObject("Services");
        vk::DontDestroyOnLoad(servicesRoot);
        hub = vk::CreateObject("GameServices", servicesRoot)->AddComponent<GameServices>();
        profile = vk::CreateObject("Profile", servicesRoot)->AddComponent<UserDataHelper>();
        profile->user_data = std::make_unique<UserDataModel>();
        recorder = std::make_shared<RecordingAnalytics>();
        vk::CreateObject("AnalyticHelper", servicesRoot)->AddComponent<AnalyticHelper>()->analytics = {
            recorder};
    }
    ~PlayTest() override { vk::DestroyImmediate(servicesRoot); }

    int Events(const std::string& name) const {
        int n = 0;
        for (auto& e : recorder->events) n += e.name == name;
        return n;
    }

    vk::GameObject* servicesRoot = nullptr;
    GameServices* hub = nullptr;
    UserDataHelper* profile = nullptr;
    std::shared_ptr<RecordingAnalytics> recorder;
};

}  // namespace boardtest
