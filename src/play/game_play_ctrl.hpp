#pragma once
// The board of one play on the "GamePlay" screen: spawns tiles ahead of the
// scrolling camera, judges taps and misses, focuses the camera on a missed
// tile, and restarts the song faster after its last group.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/event.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/tween/tween.hpp"
#include "play/align_camera.hpp"
#include "play/game_state.hpp"
#include "play/note_groups.hpp"

namespace vk {
class AudioClip;
class Camera;
}  // namespace vk
class AudioPlayer;
class BonusController;
class ThemeSetting;
class TileData;
class TileFreeRevive;
class TilePool;

class GamePlayCtrl : public vk::Component {
  public:
    static inline vk::Ref<GamePlayCtrl> instance;
    // Raised at each miss, after the board paused and began moving the camera.
    static inline vk::Event<> OnGameMissTile;
    // Raised once per play with the song's groups, before the start tile exists.
    static inline vk::Event<const NoteGroupList&> OnNoteParsed;

    vk::Camera* gameCamera = nullptr;    // scene value
    AlignCamera* alignCamera = nullptr;  // scene value
    NoteGroupList list_group_notes;
    bool isMidiSound = false;
    int nextGroupIndex = 0;
    int currentLane = 0;
    float shortTileFactor = 1.125f;
    float speedAddToLoop = 1.0f;  // 1.0 up to 3.0, 0.2 more per loop
    GameState gameState = GameState::Init;
    float tileHeight = 4.8f;  // one step of tickPerTile ticks
    int tickPerTile = 48;
    int ticksPerQuarterNote = 0;
    int bpm = 0;
    float tickDuration = 0;  // seconds
    float cameraSpeed = 0;   // world units per second at loop speed 1
    vk::Vec3 vecForwardCam;
    AudioPlayer* audioPlayer = nullptr;      // scene value
    TilePool* tilePool = nullptr;            // scene value
    ThemeSetting* themeSetting = nullptr;    // scene value
    vk::GameObject* tileActiveTf = nullptr;  // parent of the board's tiles (scene value)
    BonusController* bonusController = nullptr;  // scene value; may be absent
    TileFreeRevive* tileFreeRevive = nullptr;    // scene value; may be absent
    std::vector<TileData*> activeTiles;      // spawn order; the start tile is not among them
    bool autoPlay = false;                   // tiles are tapped at the music line, never missed
    // Set by the continue offer from a miss until it is decided: no tap may resume the play meanwhile.
    bool inputBlocked = false;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The loading screen's calls, in this order.
    void OnInitSongFile(std::shared_ptr<vk::AudioClip> clip);
    // False, with nothing changed and no event, when the file does not read.
    bool OnInitMidiFile(std::span<const std::uint8_t> bytes, int tickPerTile, bool isMidiSound);
    void OnGamePlayStart();

    void OnTileTapped(TileData* tile);
    void OnStartTileReleased();
    void OnBoardTapped(int lane, vk::Vec3 point);
    bool CanHitTile(TileData* tile);
    void InitEvent();
    void ClearEvent();

    // The next lane: always of the other parity than lane.
    static void NextLane(int& lane);
    TileData* GetFirstUntappedTile() const;

  private:
    void SpawnStartTile();
    void SpawnTiles();
    void SpawnTile();
    void CheckTilesPassed();
    void NewLoop();
    void AddPlayTime();
    void ResumeFromTile(TileData* tile);
    void OnMissTile(TileData* tile);
    void PauseGame();
    void FocusCameraOnTile(TileData* tile);
    void OnCameraSettled();
    float LaneX(int lane) const;

    vk::Tween cameraTween_;
    vk::Ref<AlignCamera> joinedAlign_;  // whose board taps were joined
};

// Draws one value in {0, 1} each frame and drops it, so the board's lane
// choices also depend on how many frames have passed.
class Random : public vk::Component {
  public:
    void Update() override;
};
