/*
 * Runs one play as a state machine around a camera that scrolls up past tiles. OnInitMidiFile
 * turns the song into groups, OnGamePlayStart derives the scroll speed, joins the tap events and
 * places the start tile, and releasing that tile sets Playing. From then on Update spawns tiles
 * from nextGroupIndex, retires or misses those at the bottom, and moves the camera. A miss goes
 * through Pause, while the camera travels, to Ready, where a tap on the awaited tile resumes the
 * track and the scroll.
 */
#include "play/game_play_ctrl.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/game_services.hpp"
#include "platform/data/preferences.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/time.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite.hpp"
#include "play/align_camera.hpp"
#include "play/audio_player.hpp"
#include "play/midi_to_notes.hpp"
#include "play/themes.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_free_revive.hpp"
#include "play/tile_kinds.hpp"
#include "play/tile_pool.hpp"
#include "services/analytic_helper.hpp"

namespace {
constexpr int kMaxTiles = 15;
// Tiles whose heights differ by less than this count as one pair, to be struck together.
constexpr float kPairDistance = 0.1f;
constexpr float kLoopSpeedStep = 0.2f;
constexpr float kMaxLoopSpeed = 3.0f;
constexpr float kFocusSeconds = 0.5f;
}  // namespace

void GamePlayCtrl::Awake() {
    instance = this;
    activeTiles.reserve(kMaxTiles + 1);
}

void GamePlayCtrl::OnDisable() {
    ClearEvent();
}

void GamePlayCtrl::OnDestroy() {
    // The tween's completion callback captures this, so it must not outlive the board.
    cameraTween_.Kill();
    ClearEvent();
    // A newer board may already have put itself here; its entry is left alone.
    if (instance.get() == this) instance = nullptr;
}

// ---------------------------------------------------------------- loading

void GamePlayCtrl::OnInitSongFile(std::shared_ptr<vk::AudioClip> clip) {
    if (audioPlayer) audioPlayer->OnInit(std::move(clip));
}

bool GamePlayCtrl::OnInitMidiFile(std::span<const std::uint8_t> bytes, int tickPerTile_, bool isMidiSound_) {
    std::string error;
    auto midi = MidiToNotes::Midi2Notes(bytes, &error);
    if (!midi) {
        vk::Log::Error("The MIDI file does not read: " + error);
        return false;
    }
    ticksPerQuarterNote = midi->deltaTicksPerQuarterNote;
    bpm = midi->bpm;
    tickDuration = midi->tickDuration;
    isMidiSound = isMidiSound_;
    // A catalogue entry without a usable step would make every height infinite.
    tickPerTile = TickPerTileOrDefault(tickPerTile_);
    vk::Log::Info("ticksPerQuarterNote : " + std::to_string(ticksPerQuarterNote));
    vk::Log::Info("tickPerTile : " + std::to_string(tickPerTile));
    // Grouping depends on the step, so tickPerTile has to be settled before this call.
    list_group_notes = GroupSongNotes(*midi, tickPerTile, isMidiSound);
    OnNoteParsed.Raise(list_group_notes);
    return true;
}

void GamePlayCtrl::OnGamePlayStart() {
    if (alignCamera) alignCamera->AlignCameraWithRatio(gameCamera);
    speedAddToLoop = 1.0f;
    // Height of a step, times steps per quarter note, times quarter notes per second. With 96
    // ticks per quarter, 48 per tile and 120 bpm this is 4.8 * 2 * 2 = 19.2 units per second. The
    // casts keep the divisions from dropping fractions.
    cameraSpeed = tileHeight * (static_cast<float>(ticksPerQuarterNote) / static_cast<float>(tickPerTile)) *
                  (static_cast<float>(bpm) / 60.0f);
    if (audioPlayer) audioPlayer->Scale(1.0f);
    if (themeSetting) {
        themeSetting->OnInitTheme();
        if (tilePool) tilePool->CachePoolTileForNewGame(themeSetting->currentTheme.get());
    }
    // Read after the alignment above, which is handed the camera; Update scrolls from this vector,
    // not from the camera's own position.
    if (gameCamera) vecForwardCam = gameCamera->transform().position();
    // Handlers are joined before the start tile exists, because with autoPlay that tile is pressed
    // and released inside SpawnStartTile.
    InitEvent();
    SpawnStartTile();
}

void GamePlayCtrl::InitEvent() {
    // Leaving first keeps a second call from joining the same handlers twice.
    ClearEvent();
    TileData::OnTileTapped.Join(this, &GamePlayCtrl::OnTileTapped);
    TileData::OnTileStartUp.Join(this, &GamePlayCtrl::OnStartTileReleased);
    if (alignCamera) {
        alignCamera->OnCameraHit.Join(this, &GamePlayCtrl::OnBoardTapped);
        joinedAlign_ = alignCamera;
    }
}

void GamePlayCtrl::ClearEvent() {
    TileData::OnTileTapped.Leave(this, &GamePlayCtrl::OnTileTapped);
    TileData::OnTileStartUp.Leave(this, &GamePlayCtrl::OnStartTileReleased);
    // Leaves the camera that was really joined, even if alignCamera has been set to another since.
    if (auto* align = joinedAlign_.get()) align->OnCameraHit.Leave(this, &GamePlayCtrl::OnBoardTapped);
    joinedAlign_ = nullptr;
}

float GamePlayCtrl::LaneX(int lane) const {
    if (!alignCamera || lane < 0 || lane >= static_cast<int>(alignCamera->lanes.size())) return 0;
    return alignCamera->lanes[lane];
}

void GamePlayCtrl::SpawnStartTile() {
    NextLane(currentLane);
    if (!tilePool || !alignCamera) return;
    TileData* start = tilePool->GetTileStart();
    if (!start) return;
    float line = alignCamera->musicLine ? alignCamera->musicLine->transform.position().y : 0.0f;
    // The music line ends up half a tile above this position, the same placement FocusCameraOnTile
    // gives a missed tile. No group is passed, since this tile stands for no note.
    start->OnInit(vk::Vec3(LaneX(currentLane), line - tileHeight * 0.5f, 0),
                  vk::Vec2(alignCamera->linePadding, tileHeight), nullptr, nextGroupIndex, currentLane);
    // Nobody is there to lift a finger off the start tile: press and release it as a player would.
    if (autoPlay) {
        start->OnTileTap(start->transform().position());
        start->OnTileUp();
    }
}

// ---------------------------------------------------------------- the frame

void GamePlayCtrl::Update() {
    if (gameState != GameState::Playing) return;
    SpawnTiles();
    CheckTilesPassed();
    // The scroll gets the same loop factor that NewLoop gives the track, which keeps tiles and
    // sound in step. When NewLoop ran just above, this already continues from height 0.
    vecForwardCam.y += cameraSpeed * speedAddToLoop * vk::Time::smoothDeltaTime();
    if (gameCamera) gameCamera->transform().SetPosition(vecForwardCam);
    AddPlayTime();
}

// From an even lane the choice is 1 or 3, from an odd one 0 or 2, so the same lane does not come
// twice in a row. A value outside 0 to 3 draws from all four.
void GamePlayCtrl::NextLane(int& lane) {
    if (lane == 0 || lane == 2)
        lane = vk::Random::Range(0, 2) == 1 ? 3 : 1;
    else if (lane == 1 || lane == 3)
        lane = vk::Random::Range(0, 2) == 1 ? 2 : 0;
    else
        lane = vk::Random::Range(0, 4);
}

void GamePlayCtrl::SpawnTiles() {
    int groups = static_cast<int>(list_group_notes.size());
    // On an empty board with enough groups, successive frames add 8, 4, 2 and 1 tiles until 15
    // stand.
    if (static_cast<int>(activeTiles.size()) > kMaxTiles - 1 || nextGroupIndex >= groups) return;
    // The bound is read again after each spawn, so one frame fills about half the free places.
    for (int k = 0; k < kMaxTiles - static_cast<int>(activeTiles.size()) && nextGroupIndex < groups; ++k)
        SpawnTile();
}

void GamePlayCtrl::SpawnTile() {
    const auto& group = list_group_notes[nextGroupIndex];
    const NoteData* main = group ? group->mainNote.get() : nullptr;
    if (!main || !tilePool || !alignCamera) {
        ++nextGroupIndex;  // a group without a main note makes no tile
        return;
    }
    // With the factor 1.125 and 48 ticks per tile, notes of up to 54 ticks become short tiles.
    bool isShort = shortTileFactor * static_cast<float>(tickPerTile) >= static_cast<float>(main->totalTick);
    TileData* tile = isShort ? static_cast<TileData*>(tilePool->GetTileShort())
                             : static_cast<TileData*>(tilePool->GetTileLong());
    // The index has not moved yet, so a pool with nothing to give means the same group is tried
    // again later.
    if (!tile) return;
    if (tileActiveTf) tile->gameObject()->SetParent(tileActiveTf);
    // Height is time times base speed, with two seconds of lead: at 19.2 units per second a note
    // at 1 s sits at 57.6. The loop factor stays out, because it speeds up the camera and not the
    // layout.
    float y = cameraSpeed * (main->timeAppear + 2.0f);

    TileData* last = activeTiles.empty() ? nullptr : activeTiles.back();
    bool second = last && std::fabs(y - last->transform().position().y) < kPairDistance;
    if (second) {
        tile->tileDual = last;
        last->tileDual = tile;
        // The partner goes two lanes over, 0 with 2 and 1 with 3. Both lanes share a parity, so
        // NextLane then moves away from both.
        currentLane = currentLane < 2 ? currentLane + 2 : currentLane - 2;
        // The pair's second tile takes the lane the bonus tile sits in.
        if (bonusController && bonusController->IsActiveTileBonus() &&
            bonusController->tileBonus()->noteData == last->noteData)
            bonusController->RemoveBonusTile();
    } else {
        NextLane(currentLane);
        tile->tileDual = nullptr;
    }
    tile->OnInit(vk::Vec3(LaneX(currentLane), y, 0),
                 vk::Vec2(alignCamera->linePadding,
                          tileHeight * static_cast<float>(main->totalTick) / static_cast<float>(tickPerTile)),
                 group, nextGroupIndex, currentLane);
    tile->cameraTarget = gameCamera;
    tile->CanHit = [this](TileData* t) { return CanHitTile(t); };
    // Appending keeps spawn order, which GetFirstUntappedTile and the pair test on the last tile
    // rely on.
    activeTiles.push_back(tile);
    ++nextGroupIndex;
    // The index was advanced above, so the bonus check receives that of the following group, along
    // with this tile's lane.
    if (!second && bonusController) bonusController->CheckBonusTile(tile, nextGroupIndex, currentLane);
}

// Walks the tiles from the oldest. A tapped tile leaves once its top is under the bottom edge, and
// an untapped one is tapped by autoPlay at the music line or missed below the edge. The index
// stays put after an erase, because the next tile has slid into its place.
void GamePlayCtrl::CheckTilesPassed() {
    if (!alignCamera || !alignCamera->bottom) return;
    vk::Vec3 bottomPos = alignCamera->bottom->transform.position();
    float line = alignCamera->musicLine ? alignCamera->musicLine->transform.position().y : bottomPos.y;
    int groups = static_cast<int>(list_group_notes.size());
    for (std::size_t i = 0; i < activeTiles.size();) {
        TileData* tile = activeTiles[i];
        if (tile->isTapped) {
            if (tile->GetTopTile() < bottomPos.y) {
                int index = tile->note_index;
                // The loop's jump waits until the last tile is the lowest on the board: a partner
                // left untapped still gets its miss, one still held its finish, and nothing of the
                // old pass is left standing above the restarted camera.
                if (index >= groups - 1 && i > 0) {
                    ++i;
                    continue;
                }
                activeTiles.erase(activeTiles.begin() + static_cast<std::ptrdiff_t>(i));
                // The pool hands this tile out again: a partner still on the board must not point at it.
                if (TileData* dual = tile->tileDual.get(); dual && dual->tileDual.get() == tile)
                    dual->tileDual = nullptr;
                tile->tileDual = nullptr;
                if (tilePool) tilePool->RecycleTile(tile);
                if (index >= groups - 1) NewLoop();
                continue;
            }
        } else if (autoPlay && tile->transform().position().y <= line) {
            // Taken where a player would take it, so a watcher sees it dim or fill.
            vk::Vec3 at(tile->transform().position().x, line, 0);
            // The tap marks the tile, and a later pass retires it once it has scrolled out.
            tile->OnTileTap(gameCamera ? gameCamera->WorldToScreenPoint(at) : at);
        } else if (bottomPos.y > tile->transform().position().y + tileHeight) {
            // Reached when the tile's position is more than one tileHeight under the edge: with
            // the edge at 0, -4.5 still stands and -5 is a miss. The walk ends there, as the board
            // is now paused.
            if (!autoPlay) {
                OnMissTile(tile);
                return;
            }
            // A tap takes a screen point, as a finger gives; a long tile fills from it.
            tile->OnTileTap(gameCamera ? gameCamera->WorldToScreenPoint(bottomPos) : bottomPos);
        }
        ++i;
    }
}

// Rewinds the layout, not the track: that is sought again when the tile of group 0 is tapped. The
// speed goes 1.0, 1.2, 1.4 and so on, and reaches the cap of 3.0 after ten loops.
void GamePlayCtrl::NewLoop() {
    vecForwardCam.y = 0;
    nextGroupIndex = 0;
    speedAddToLoop = std::min(speedAddToLoop + kLoopSpeedStep, kMaxLoopSpeed);
    if (audioPlayer) audioPlayer->Scale(speedAddToLoop);
}

void GamePlayCtrl::AddPlayTime() {
    if (auto* hub = GameServices::instance.get()) hub->sessionData.playTime += vk::Time::deltaTime();
}

// ---------------------------------------------------------------- taps

void GamePlayCtrl::OnTileTapped(TileData* tile) {
    if (!tile || inputBlocked) return;
    // Group 0 restarts the track at the head of each pass, and Ready means the board waits after a
    // miss. Other taps during play leave the track running.
    if (tile->note_index == 0 || gameState == GameState::Ready) ResumeFromTile(tile);
}

void GamePlayCtrl::ResumeFromTile(TileData* tile) {
    if (!tile || !tile->noteData || !tile->noteData->mainNote) return;
    if (audioPlayer) {
        // Seek has to come before Play, which starts from the position set last.
        audioPlayer->Seek(tile->noteData->mainNote->timeAppear);
        audioPlayer->Play();
    }
    // The focus tween moved the camera without touching this vector; without the copy the next
    // Update would throw the camera back to where the miss happened.
    if (gameCamera) vecForwardCam = gameCamera->transform().position();
    gameState = GameState::Playing;
}

void GamePlayCtrl::OnStartTileReleased() {
    // Play begins even without the services; those are needed just for the log and the counter
    // below. Resuming after a miss does not come through here, so the session's play time carries
    // on.
    gameState = GameState::Playing;
    auto* hub = GameServices::instance.get();
    if (!hub || !hub->sessionData.song) return;
    SessionGameData& session = hub->sessionData;
    session.playTime = 0;
    if (auto* analytics = AnalyticHelper::Instance())
        analytics->Log(
            AnalyticHelper::EventName::SONG_START,
            {"id", session.song->id, "name", session.song->songName, "type", session.song->typeData,
             "song_type", session.song->SongType(), "placement", session.placement});
    auto& prefs = vk::Preferences::Instance();
    prefs.SetInt(GameConstant::SONG_START_COUNT, prefs.GetInt(GameConstant::SONG_START_COUNT, 0) + 1);
    prefs.Save();
}

TileData* GamePlayCtrl::GetFirstUntappedTile() const {
    for (TileData* t : activeTiles)
        if (!t->isTapped) return t;
    return nullptr;
}

bool GamePlayCtrl::CanHitTile(TileData* tile) {
    if (inputBlocked) return false;
    if (gameState != GameState::Ready && gameState != GameState::Playing) return false;
    TileData* first = GetFirstUntappedTile();
    if (!first || !tile) return false;
    // Tiles are due in spawn order, except that the two of a pair may be struck in either order:
    // the partner has its own index and is let through by the link.
    return first->note_index == tile->note_index || first->tileDual == tile;
}

void GamePlayCtrl::OnBoardTapped(int lane, vk::Vec3 point) {
    if (gameState != GameState::Playing || inputBlocked) return;
    TileData* first = GetFirstUntappedTile();
    // Taps lower than the next due tile are ignored, not judged.
    if (!first || point.y < first->transform().position().y) return;
    TileData* beside = nullptr;
    for (TileData* t : activeTiles)
        if (!t->isTapped && t->GetTopTile() >= point.y) {
            beside = t;
            break;
        }
    // A tap in the lane of the tile at that height is no wrong lane, so it costs nothing here.
    if (!beside || beside->lane == lane) return;
    if (tilePool) {
        if (TileData* wrong = tilePool->GetTileWrong()) {
            vk::Vec3 at = beside->transform().position();
            vk::Vec2 size = first->sprite ? first->sprite->size() : first->GetSize();
            wrong->OnInit(vk::Vec3(LaneX(lane), at.y, at.z), size, first->noteData, first->note_index, lane);
        }
    }
    // The wrong-tile marker appears at the height of the tapped row, but the miss is charged to
    // the tile that was due, and the camera goes there.
    OnMissTile(first);
}

// ---------------------------------------------------------------- misses

void GamePlayCtrl::OnMissTile(TileData* tile) {
    // Pausing must come first: without a camera the focus call settles at once and sets Ready,
    // which a later pause would overwrite, leaving the board deaf to taps.
    PauseGame();
    FocusCameraOnTile(tile);
    OnGameMissTile.Raise();
    auto* hub = GameServices::instance.get();
    if (tileFreeRevive && hub && hub->CanUseFreeRevive()) tileFreeRevive->UpdateTile(tile);
}

void GamePlayCtrl::PauseGame() {
    gameState = GameState::Pause;
    if (audioPlayer) audioPlayer->Pause();
}

void GamePlayCtrl::FocusCameraOnTile(TileData* tile) {
    if (!gameCamera || !tile) {
        OnCameraSettled();
        return;
    }
    vk::Transform& cam = gameCamera->transform();
    float camY = cam.position().y;
    float line =
        alignCamera && alignCamera->musicLine ? alignCamera->musicLine->transform.position().y : camY;
    // Keeps the camera's offset from the music line and puts the line half a tile above the tile's
    // position. For a tile at 48, camera at 50 and line at 45, the target is 48 + 2.4 + 5 = 55.4,
    // with the line at 50.4.
    float target = tile->transform().position().y + tileHeight * 0.5f + (camY - line);
    cameraTween_.Kill();
    cameraTween_ = vk::Tweens::MoveY(cam, target, kFocusSeconds).OnComplete([this] { OnCameraSettled(); });
}

void GamePlayCtrl::OnCameraSettled() {
    // Until this runs the state is Pause, in which CanHitTile refuses taps.
    gameState = GameState::Ready;
}

// ---------------------------------------------------------------- Random

void Random::Update() {
    vk::Random::Range(0, 2);
}
