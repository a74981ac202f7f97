/*
 * Plays songs on a board driven frame by frame and checks what the controller does with tiles,
 * camera, backing track and game state. A typical test lays out notes with StartSong, calls
 * ReleaseStartTile so that ctrl->activeTiles begins to fill, then injects touches and runs frames
 * until a condition holds. With autoplay on, StartSong alone brings the board into play. Events
 * such as OnTileTapped and OnGameMissTile are static, so a listener that captures a test's locals
 * is removed by its token before they go away. The last two tests use no board: one calls NextLane
 * directly, the other steps an engine of its own.
 */
#include "play/game_play_ctrl.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "gameplay_fixture.hpp"
#include "platform/data/preferences.hpp"
#include "platform/engine/random.hpp"
#include "play/sound_font_player.hpp"

namespace {

using boardtest::BoardTest;
using boardtest::EvenSong;
using boardtest::Song;

TEST_F(BoardTest, NothingMovesOrTakesATapUntilTheStartTileIsReleased) {
    StartSong(EvenSong(30, 0.5f, 0.25f));
    TileStart* start = StartTile();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->lane == 1 || start->lane == 3);  // NextLane from lane 0
    // 2.4 is half the tile's height of 4.8, so the music line crosses the start tile through its
    // middle.
    EXPECT_FLOAT_EQ(start->transform().position().y, MusicLineY() - 2.4f);
    EXPECT_NEAR(start->transform().position().x, ctrl->alignCamera->lanes[start->lane], 1e-4);
    EXPECT_EQ(start->GetSize(), vk::Vec2(ctrl->alignCamera->linePadding, 4.8f));
    EXPECT_FLOAT_EQ(ctrl->cameraSpeed, 96.0f);  // 4.8 x 480/48 x 120/60

    // Half a second of frames with no touch: the state, the empty tile list and the camera height
    // together show that the board is waiting.
    float cameraY = Camera()->transform().position().y;
    Frames(30);
    EXPECT_EQ(ctrl->gameState, GameState::Init);
    EXPECT_TRUE(ctrl->activeTiles.empty());
    EXPECT_FLOAT_EQ(Camera()->transform().position().y, cameraY);

    // The press is taken but only the release starts the play; the track waits for the first note tile.
    int taps = 0;
    // The listener counts into a local variable, so it is removed again below, before that
    // variable goes out of scope.
    auto token = TileData::OnTileTapped.Join([&](TileData*) { ++taps; });
    ASSERT_TRUE(vk::Input::InjectDownOn(start->gameObject()));
    Frame();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(ctrl->gameState, GameState::Init);
    EXPECT_FALSE(Track()->isPlaying());
    TileData::OnTileTapped.Leave(token);

    // The finger is lifted where the start tile is now, looked up afresh on screen. The state
    // turns to Playing here while the track stays silent, since the music is tied to the first
    // note tile.
    vk::Input::InjectUp(*vk::Input::ScreenPointOf(start->gameObject()));
    Frame();
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
    EXPECT_FALSE(Track()->isPlaying());

    // From that frame on, spawning fills about half the free places per frame, up to 15 tiles.
    std::vector<std::size_t> sizes{ctrl->activeTiles.size()};
    for (int i = 0; i < 4; ++i) {
        Frame();
        sizes.push_back(ctrl->activeTiles.size());
    }
    // Each step takes half of the free places, rounded up: 15 free gives 8, 7 free gives 4 more
    // (12), 3 free gives 2 (14), 1 free gives 1 (15), and then the board is full.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 12, 14, 15, 15}));
    EXPECT_GT(Camera()->transform().position().y, cameraY);
}

TEST_F(BoardTest, TheFirstNoteTileStartsTheBackingTrackAtItsTime) {
    StartSong(EvenSong(30, 0.75f, 0.25f));
    ReleaseStartTile();
    TileData* first = ctrl->activeTiles.at(0);
    EXPECT_EQ(first->note_index, 0);
    ASSERT_TRUE(RunUntilVisible(first));
    // Checked right before the press, so that the press is what starts the track and not the
    // scrolling that brought the tile into view.
    EXPECT_FALSE(Track()->isPlaying());
    Press(first);
    EXPECT_TRUE(first->isTapped);
    EXPECT_TRUE(Track()->isPlaying());
    // The track begins at the note's own time of 0.75 s and not at 0. The margin of 0.02 s is a
    // little more than one frame of 1/60 s.
    EXPECT_NEAR(Track()->time(), 0.75f, 0.02f);
}

// The limit is a distance on the board, not a time: 0.09 units make a pair and exactly 0.1 do not.
// At 96 units per second, 0.09 units is under a thousandth of a second, which is why the song
// below divides the distance by 96.
TEST_F(BoardTest, GroupsCloserThanATenthPairUpAndTakeEitherOrder) {
    struct Case {
        float distance;
        bool pair;
        bool secondFirst;  // tap the pair's second tile first
    } cases[] = {{0.09f, true, false},
                 {0.09f, true, true},
                 {0.1f, false, false},
                 {0.1f, false, true},
                 {0.5f, false, false}};
    // LoadBoard runs for each case, so no tapped tile, lane choice or game state carries over from
    // the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << (c.secondFirst ? " second first" : ""));
        LoadBoard();
        // Heights are 96 x (time + 2).
        StartSong(Song({{1.0f, 48}, {1.0f + c.distance / 96.0f, 48}, {1.5f, 48}, {2.0f, 48}, {2.5f, 48}}));
        ReleaseStartTile();
        ASSERT_GE(ctrl->activeTiles.size(), 3u);
        TileData* a = ctrl->activeTiles[0];
        TileData* b = ctrl->activeTiles[1];
        TileData* after = ctrl->activeTiles[2];
        EXPECT_NEAR(b->transform().position().y - a->transform().position().y, c.distance, 1e-4);
        if (c.pair) {
            EXPECT_EQ(a->tileDual.get(), b);
            EXPECT_EQ(b->tileDual.get(), a);
            // A pair's lanes are two apart, so they are 0 and 2 or 1 and 3 and share their parity.
            // Tiles that do not pair change parity instead.
            EXPECT_EQ(std::abs(a->lane - b->lane), 2);
        } else {
            EXPECT_FALSE(b->tileDual);
            EXPECT_NE(a->lane % 2, b->lane % 2);
        }
        EXPECT_NE(after->lane % 2, b->lane % 2);  // NextLane from the second tile's lane

        ASSERT_TRUE(RunUntilVisible(a));
        TileData* firstTap = c.secondFirst ? b : a;
        TileData* secondTap = c.secondFirst ? a : b;
        Press(firstTap);
        // Tapping the second tile first works only in a pair. In the case of 0.1 with the second
        // first, b refuses the tap, a then takes its own, and b is still untapped at the end.
        EXPECT_EQ(firstTap->isTapped, c.pair || !c.secondFirst);
        Press(secondTap);
        EXPECT_TRUE(a->isTapped);
        // Without a pair only the lowest untapped tile takes a tap.
        EXPECT_EQ(b->isTapped, c.pair || !c.secondFirst);
        // A refused tap on a later tile is ignored and does not count as a miss.
        EXPECT_EQ(ctrl->gameState, GameState::Playing);
    }
}

TEST_F(BoardTest, ATileLeftOnTheBoardKeepsNoPairLinkToItsRecycledPartner) {
    // A long tile paired with a short one: the short one, tapped, passes the bottom first.
    StartSong(Song({{1.0f, 48 * 6}, {1.0f + 0.05f / 96.0f, 24}, {2.0f, 48}, {2.5f, 48}, {3.0f, 48}}));
    ReleaseStartTile();
    TileData* longTile = ctrl->activeTiles.at(0);
    TileData* shortTile = ctrl->activeTiles.at(1);
    ASSERT_EQ(longTile->tileDual.get(), shortTile);
    ASSERT_TRUE(RunUntilVisible(shortTile));
    Press(shortTile);
    ASSERT_TRUE(shortTile->isTapped);
    // The short tile leaves activeTiles while its partner, six steps long and untapped, is still
    // in play. This is the moment at which a link could outlive the tile it points to.
    ASSERT_TRUE(RunUntil([&] {
        return std::find(ctrl->activeTiles.begin(), ctrl->activeTiles.end(), shortTile) ==
               ctrl->activeTiles.end();
    }));
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
    EXPECT_FALSE(longTile->isTapped);
    // Both directions of the link are cleared. A link left on the long tile would lead to a tile
    // that is no longer on the board.
    EXPECT_FALSE(longTile->tileDual);
    EXPECT_FALSE(shortTile->tileDual);
}

// A long tile is judged by its first step and not by its top. This one starts at 96 x 2.5 = 240
// and reaches 268.8, so it is missed once the bottom of the screen passes 244.8.
TEST_F(BoardTest, AnUntappedLongTileIsMissedOnceItsBottomIsAStepBelowTheScreen) {
    StartSong(Song({{0.5f, 48 * 6}, {2.0f, 48}, {2.5f, 48}}));  // a tile six steps long
    int misses = 0;
    auto token = GamePlayCtrl::OnGameMissTile.Join([&] { ++misses; });
    ReleaseStartTile();
    TileData* tile = ctrl->activeTiles.at(0);
    EXPECT_NEAR(tile->GetTopTile() - tile->transform().position().y, 28.8f, 1e-3);
    float bottomBefore = 0;
    ASSERT_TRUE(RunUntil([&] {
        // Recorded only while playing, so the value kept is the last one before the miss. After a
        // miss the camera moves to the tile, and reading it then would give another height.
        if (ctrl->gameState == GameState::Playing) bottomBefore = BottomY();
        return ctrl->gameState != GameState::Playing;
    }));
    GamePlayCtrl::OnGameMissTile.Leave(token);
    EXPECT_EQ(ctrl->gameState, GameState::Pause);
    EXPECT_EQ(misses, 1);
    float y = tile->transform().position().y;
    // Missed in the first frame whose bottom edge was more than 4.8 above the tile's bottom.
    EXPECT_GT(bottomBefore, y + 4.8f);
    // One frame moves the camera 96 / 60 = 1.6 units. Taking that step off again, with one percent
    // of slack, must land at or below the limit, so the miss came no more than a frame late.
    EXPECT_LE(bottomBefore - 96.0f / 60.0f * 1.01f, y + 4.8f);
    EXPECT_GT(tile->GetTopTile(), bottomBefore);  // its top was still on screen
    EXPECT_FALSE(tile->isTapped);
}

// A touch misses when it falls beside the lowest tile or higher up in an empty lane. Touches in
// the lowest tile's own lane or below its bottom edge do nothing. The rows start at 96 x 3 = 288
// and 96 x 3.5 = 336.
TEST_F(BoardTest, ATouchOnAnEmptyLaneBesideTheLowestTileShowsTheMarkerAndMissesIt) {
    enum class Where { BesideFirst, FirstsOwnLane, BelowFirst, BesideLater };
    struct Case {
        const char* name;
        Where where;
        bool miss;
    } cases[] = {
        {"beside the lowest tile", Where::BesideFirst, true},
        {"in the lowest tile's own lane", Where::FirstsOwnLane, false},
        {"below the lowest tile", Where::BelowFirst, false},
        {"beside a later tile", Where::BesideLater, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBoard();
        StartSong(Song({{1.0f, 48}, {1.5f, 96}, {2.0f, 48}, {2.5f, 48}}));
        ReleaseStartTile();
        TileData* first = ctrl->activeTiles.at(0);
        TileData* later = ctrl->activeTiles.at(1);
        float firstY = first->transform().position().y;
        TileData* row = c.where == Where::BesideLater ? later : first;
        // The lane next to the row's tile, wrapping from 3 to 0, holds nothing at that height
        // because the song has no pairs.
        int lane = (row->lane + 1) % 4;
        if (c.where == Where::FirstsOwnLane) lane = first->lane;
        float pointY = c.where == Where::BelowFirst ? firstY - 1.0f : row->transform().position().y + 1.0f;
        // Fetched before the touch and read after it: the checks rely on the pool handing out the
        // same marker that the controller places.
        TileWrong* wrong = ctrl->tilePool->GetTileWrong();
        vk::Vec3 wrongBefore = wrong->transform().position();

        // Calls the controller directly with a lane and a world point, so no tile needs to be on
        // screen yet.
        ctrl->OnBoardTapped(lane, vk::Vec3(ctrl->alignCamera->lanes[lane], pointY, 0));
        EXPECT_EQ(ctrl->gameState, c.miss ? GameState::Pause : GameState::Playing);
        if (c.miss) {
            EXPECT_NEAR(wrong->transform().position().x, ctrl->alignCamera->lanes[lane], 1e-4);
            // The marker snaps to the bottom of the touched row: a touch at 337 beside the later
            // tile puts it at 336.
            EXPECT_FLOAT_EQ(wrong->transform().position().y, row->transform().position().y);
            EXPECT_EQ(wrong->lane, lane);
            // The index comes from the lowest tile even when the touch was beside a later one,
            // because the lowest tile is the one that counts as missed.
            EXPECT_EQ(wrong->note_index, first->note_index);
            EXPECT_EQ(wrong->sprite->size(), first->sprite->size());  // the lowest tile's size
        } else {
            EXPECT_EQ(wrong->transform().position(), wrongBefore);
        }
    }
}

// Here the touch goes through the input system, unlike the direct calls above, so the tile has to
// be on screen first. Two lanes over at the tile's height there is only background to hit.
TEST_F(BoardTest, ARealTouchOnTheBackgroundReachesTheBoard) {
    StartSong(Song({{1.0f, 48}, {1.5f, 48}, {2.0f, 48}}));
    ReleaseStartTile();
    TileData* first = ctrl->activeTiles.at(0);
    ASSERT_TRUE(RunUntilVisible(first));
    int lane = (first->lane + 2) % 4;
    TouchAt(vk::Vec3(ctrl->alignCamera->lanes[lane], first->transform().position().y + 1.0f, 0));
    EXPECT_EQ(ctrl->gameState, GameState::Pause);
    EXPECT_EQ(ctrl->tilePool->GetTileWrong()->lane, lane);
}

// A miss leads from Pause, while the camera moves, to Ready, when it has settled, and a tap on the
// missed tile leads back to Playing.
TEST_F(BoardTest, AfterAMissTheCameraSettlesOnTheTileAndOnlyThenATapResumes) {
    StartSong(Song({{0.5f, 48}, {1.0f, 48}, {1.5f, 48}, {2.0f, 48}, {2.5f, 48}}));
    ReleaseStartTile();
    TileData* first = ctrl->activeTiles.at(0);
    ASSERT_TRUE(RunUntilVisible(first));
    Press(first);
    TileData* missed = ctrl->activeTiles.at(1);
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Pause; }));
    EXPECT_FALSE(Track()->isPlaying());

    // During the half-second move nothing takes a tap.
    for (int i = 0; i < 20; ++i) {
        // Each frame tries both ways in, a press on the tile and a touch on an empty lane beside
        // it. Twenty frames are a third of a second, well inside the move, and the 15 after them
        // carry the total past its 30 frames.
        vk::Input::InjectDownOn(missed->gameObject());
        Frame();
        ctrl->OnBoardTapped((missed->lane + 1) % 4, missed->transform().position() + vk::Vec3(0, 1, 0));
        EXPECT_FALSE(missed->isTapped);
        EXPECT_EQ(ctrl->gameState, GameState::Pause);
    }
    Frames(15);
    EXPECT_EQ(ctrl->gameState, GameState::Ready);
    // The music line sits in the middle of the missed tile's first step.
    EXPECT_NEAR(MusicLineY(), missed->transform().position().y + 2.4f, 1e-3);
    float settled = Camera()->transform().position().y;
    Frames(10);
    EXPECT_FLOAT_EQ(Camera()->transform().position().y, settled);  // the board waits

    Press(missed);
    EXPECT_TRUE(missed->isTapped);
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
    EXPECT_TRUE(Track()->isPlaying());
    // The second note is at 1.0 s. The track had run on past that before the miss, so resuming
    // rewinds it to the tile.
    EXPECT_NEAR(Track()->time(), 1.0f, 0.02f);  // from the missed tile's time
    Frame();
    EXPECT_GT(Camera()->transform().position().y, settled);
}

// The speed grows by 0.2 per loop, from 1 up to a limit of 3, and the audio player's scale follows
// it.
TEST_F(BoardTest, EachLoopRestartsAtHeightZeroFasterUpToThreeTimes) {
    ctrl->autoPlay = true;
    int taps = 0;
    // Joined before StartSong, because with autoplay the start tile is pressed and released during
    // that call.
    auto token = TileData::OnTileTapped.Join([&](TileData* t) { taps += t == StartTile() ? 1 : 0; });
    StartSong(EvenSong(6, 0.25f, 0.25f));
    TileData::OnTileTapped.Leave(token);
    // Autoplay presses and releases the start tile itself.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
    EXPECT_FALSE(StartTile()->gameObject()->activeSelf());
    // A loop shows as the camera jumping back down.
    std::vector<float> speeds;
    float previousY = Camera()->transform().position().y;
    ASSERT_TRUE(RunUntil(
        [&] {
            float y = Camera()->transform().position().y;
            // Even at triple speed the camera climbs only 96 x 3 / 60 = 4.8 units a frame, so a
            // fall of more than 50 can only be a restart.
            if (y < previousY - 50) {
                speeds.push_back(ctrl->speedAddToLoop);
                EXPECT_FLOAT_EQ(ctrl->audioPlayer->scale, ctrl->speedAddToLoop);
                // Back at 0 plus this frame's step, with group 0 next.
                EXPECT_GE(y, 0.0f);
                // On the first restart the bound is 96 x 1.2 / 60 x 1.05, about 2.02 units: one
                // frame's step plus five percent.
                EXPECT_LT(y, 96.0f * ctrl->speedAddToLoop / 60.0f * 1.05f);
                EXPECT_EQ(ctrl->nextGroupIndex, 0);
            }
            previousY = y;
            return speeds.size() >= 12;
        },
        20000));
    std::vector<float> expected;
    float s = 1.0f;
    // Built by repeated addition because the vectors are compared exactly. Working out 1 + 0.2 x n
    // could differ in the last bits of a float.
    for (int i = 0; i < 12; ++i) expected.push_back(s = std::min(s + 0.2f, 3.0f));
    EXPECT_EQ(speeds, expected);
    EXPECT_FLOAT_EQ(speeds[8], 2.8f);
    EXPECT_FLOAT_EQ(speeds[9], 3.0f);
    // The next frame spawns group 0 where the first loop had it.
    Frame();
    ASSERT_FALSE(ctrl->activeTiles.empty());
    EXPECT_EQ(ctrl->activeTiles.front()->note_index, 0);
    EXPECT_FLOAT_EQ(ctrl->activeTiles.front()->transform().position().y, 96.0f * (0.25f + 2.0f));
    EXPECT_EQ(ctrl->gameState, GameState::Playing);  // autoplay never misses
}

TEST_F(BoardTest, AutoplayTakesEachTileAtTheMusicLineSoItShowsTaken) {
    ctrl->autoPlay = true;
    // High enough on the board that its world height is no screen height.
    StartSong(Song({{10.0f, 48}, {12.0f, 48 * 4}, {14.0f, 48}, {16.0f, 48}}));
    Frame();
    TileData* shortTile = ctrl->activeTiles.at(0);
    // The cast succeeds only if a note of four steps became a TileLong, whose fill and finish
    // state are read below.
    auto* longTile = dynamic_cast<TileLong*>(ctrl->activeTiles.at(1));
    ASSERT_NE(longTile, nullptr);
    int finished = 0;
    auto token = TileData::OnTileFinished.Join([&](TileData* t) { finished += t == longTile ? 1 : 0; });
    ASSERT_TRUE(RunUntil([&] { return shortTile->isTapped; }, 20000));
    // Taken on screen, at the line, and dimmed as a player's tap would leave it.
    EXPECT_LE(shortTile->transform().position().y, MusicLineY());
    // The bottom edge has reached the line but the top is still above the screen's lower edge, so
    // the player sees the tile being taken.
    EXPECT_GT(shortTile->GetTopTile(), BottomY());
    EXPECT_FLOAT_EQ(shortTile->sprite->color.a, 0.2f);

    ASSERT_TRUE(RunUntil([&] { return longTile->isTapped; }, 20000));
    // The camera moved on by one frame's step after the tap.
    vk::Vec3 touch = Camera()->ScreenToWorldPoint(longTile->touchScreenPos);
    // The touch is stored as a screen point and turned back with a camera that has since moved
    // about 1.6 units, hence the margin of 2.
    EXPECT_NEAR(touch.y, MusicLineY(), 2.0f);
    // The hold has only begun: the fill is shorter than the tile and the tile is not finished.
    EXPECT_LT(longTile->fill->size().y, longTile->sprite->size().y);
    EXPECT_FALSE(longTile->isFinish);
    // Held from the line it fills to its top while still on screen.
    ASSERT_TRUE(RunUntil([&] { return longTile->isFinish; }, 600));
    TileData::OnTileFinished.Leave(token);
    EXPECT_EQ(finished, 1);
    EXPECT_GT(longTile->GetTopTile(), BottomY());
}

// The song ends with a pair; taps on tiles 0, 1 and the pair's second tile only.
TEST_F(BoardTest, AnUntappedPartnerOfTheLastTileIsMissedBeforeTheLoopRestarts) {
    StartSong(Song({{1.0f, 48}, {1.5f, 48}, {2.0f, 48}, {2.0f, 24}}));
    ReleaseStartTile();
    ASSERT_EQ(ctrl->activeTiles.size(), 4u);
    // Copied because activeTiles changes as tiles leave the board, while the test needs these four
    // by their first order.
    std::vector<TileData*> tiles(ctrl->activeTiles.begin(), ctrl->activeTiles.end());
    ASSERT_EQ(tiles[2]->tileDual.get(), tiles[3]);
    int misses = 0;
    auto token = GamePlayCtrl::OnGameMissTile.Join([&] { ++misses; });
    for (int i : {0, 1, 3}) {
        ASSERT_TRUE(RunUntilVisible(tiles[i])) << i;
        ASSERT_TRUE(vk::Input::InjectTapOn(tiles[i]->gameObject()));
        Frame();
        ASSERT_TRUE(tiles[i]->isTapped) << i;
    }
    // Stops at whichever comes first, a miss or a restart. The two checks after it tell which one
    // it was.
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState != GameState::Playing || ctrl->speedAddToLoop > 1; }));
    EXPECT_EQ(misses, 1);
    EXPECT_FLOAT_EQ(ctrl->speedAddToLoop, 1.0f);  // no restart over the partner's head
    // The missed tile takes a tap only after the camera has settled, so the press has to wait for
    // Ready.
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Ready; }));
    EXPECT_NEAR(MusicLineY(), tiles[2]->transform().position().y + 2.4f, 1e-3);
    Press(tiles[2]);
    EXPECT_TRUE(tiles[2]->isTapped);
    EXPECT_EQ(ctrl->gameState, GameState::Playing);

    // Then the loop restarts and its tiles take taps again.
    ASSERT_TRUE(RunUntil([&] { return ctrl->speedAddToLoop > 1; }));
    Frame();
    ASSERT_FALSE(ctrl->activeTiles.empty());
    for (int i = 0; i < 2; ++i) {
        TileData* next = ctrl->activeTiles.at(0);
        EXPECT_EQ(next->note_index, i);
        ASSERT_TRUE(RunUntilVisible(next)) << i;
        ASSERT_TRUE(vk::Input::InjectTapOn(next->gameObject()));
        Frame();
        EXPECT_TRUE(next->isTapped) << i;
        // Waits until the tapped tile has left the front of the list, so that at(0) is the next
        // note on the following round. The empty test comes first because front() on an empty list
        // is undefined.
        ASSERT_TRUE(RunUntil([&] { return ctrl->activeTiles.empty() || ctrl->activeTiles.front() != next; }));
    }
    GamePlayCtrl::OnGameMissTile.Leave(token);
    EXPECT_EQ(misses, 1);
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
}

// The song ends with a long tile held beside a short one that leaves the screen first.
TEST_F(BoardTest, AHeldLongTileOfTheLastChordFinishesBeforeTheLoopRestarts) {
    StartSong(Song({{1.0f, 48}, {2.0f, 48 * 4}, {2.0f, 24}}));
    ReleaseStartTile();
    ASSERT_EQ(ctrl->activeTiles.size(), 3u);
    std::vector<TileData*> tiles(ctrl->activeTiles.begin(), ctrl->activeTiles.end());
    auto* held = dynamic_cast<TileLong*>(tiles[1]);
    ASSERT_NE(held, nullptr);
    int finished = 0;
    auto token = TileData::OnTileFinished.Join([&](TileData* t) { finished += t == held ? 1 : 0; });
    ASSERT_TRUE(RunUntilVisible(tiles[0]));
    ASSERT_TRUE(vk::Input::InjectTapOn(tiles[0]->gameObject()));
    // Once the tile's bottom is under the line, a point half a unit above the line lies on the
    // tile, which is four steps long.
    ASSERT_TRUE(RunUntil([&] { return held->transform().position().y < MusicLineY(); }));
    // Pressed at the line with one finger and held there; the short partner tapped with another.
    vk::Vec3 at(held->transform().position().x, MusicLineY() + 0.5f, 0);
    vk::Input::InjectDown(Camera()->WorldToScreenPoint(at).xy(), 1);
    // A second finger takes the partner, so that tapping and lifting it does not end the hold of
    // finger 1.
    ASSERT_TRUE(vk::Input::InjectTapOn(tiles[2]->gameObject(), 2));
    Frame();
    ASSERT_TRUE(held->isTapped);
    ASSERT_TRUE(tiles[2]->isTapped);
    float lowestFill = held->fill->size().y;
    ASSERT_TRUE(RunUntil([&] {
        // Tracks the smallest fill seen before the tile finishes. If a restart reset the held tile
        // early, this would drop to 0 and the check below would fail.
        if (!held->isFinish) lowestFill = std::min(lowestFill, held->fill->size().y);
        return ctrl->speedAddToLoop > 1;
    }));
    TileData::OnTileFinished.Leave(token);
    EXPECT_EQ(finished, 1);
    EXPECT_GT(lowestFill, 0.0f);
    // Nothing of the old pass is left on the board: the next frame spawns the new one from scratch.
    Frame();
    std::vector<int> indices;
    for (TileData* t : ctrl->activeTiles) {
        // Finger 1 is still down at this point, so this also shows that a hold from the old pass
        // does not tap a tile of the new one.
        EXPECT_FALSE(t->isTapped) << t->note_index;
        indices.push_back(t->note_index);
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    vk::Input::InjectUp(Camera()->WorldToScreenPoint(at).xy(), 1);
    Frame();
}

TEST_F(BoardTest, ReleasingTheStartTileCountsTheStartAndReportsIt) {
    auto* hubGo = vk::CreateObject("GameServices");
    auto* hub = hubGo->AddComponent<GameServices>();
    Frame();
    ASSERT_EQ(GameServices::instance.get(), hub);
    auto song = std::make_shared<SongDataModel>(9, "Twinkle", "Traditional", "free", 0, "hot", "", "");
    hub->sessionData.song = song;
    hub->sessionData.placement = "tutorial";
    // The recorder replaces the helper's whole list and is shared with the test, which can then
    // read the events that were sent.
    auto recorder = std::make_shared<boardtest::RecordingAnalytics>();
    auto* analytics = vk::CreateObject("AnalyticHelper")->AddComponent<AnalyticHelper>();
    analytics->analytics = {recorder};
    Frame();

    // The services stay while the board is rebuilt, so the second play must raise the stored count
    // to 2 and add exactly one more event.
    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE(play);
        if (play > 1) LoadBoard();  // a replay builds the screen anew
        StartSong(EvenSong(20, 0.5f, 0.25f));
        // Set to a value that cannot pass the check below, so a small time after the release
        // proves that the clock was reset.
        hub->sessionData.playTime = 5;
        ReleaseStartTile();
        EXPECT_LT(hub->sessionData.playTime, 0.05f);  // counted from the release
        EXPECT_EQ(vk::Preferences::Instance().GetInt("song_start_count", 0), play);
        ASSERT_EQ(recorder->events.size(), static_cast<std::size_t>(play));
        const EventData& e = recorder->events.back();
        EXPECT_EQ(e.name, "song_start");
        AnalyticParams expected{"id",   9,           "name", "Twinkle",   "type",
                                "free", "song_type", "hot",  "placement", "tutorial"};
        EXPECT_EQ(e.parameters, expected);
        float before = hub->sessionData.playTime;
        Frames(30);
        EXPECT_NEAR(hub->sessionData.playTime - before, 30.0f / 60.0f, 1e-3);
    }
    // The count is stored, not only held in memory.
    vk::Preferences reread(vk::DataPath(vk::Preferences::kFileName));
    EXPECT_EQ(reread.GetInt("song_start_count", 0), 2);
}

TEST_F(BoardTest, AFileThatDoesNotReadChangesNothing) {
    int parsed = 0;
    auto token = GamePlayCtrl::OnNoteParsed.Join([&](const NoteGroupList&) { ++parsed; });
    ASSERT_TRUE(ctrl->OnInitMidiFile(boardtest::TempoMidi(), 48, true));
    auto groups = ctrl->list_group_notes;
    EXPECT_EQ(parsed, 1);
    EXPECT_TRUE(log.Contains("tickPerTile : 48"));
    // A MIDI header gives its length in four bytes after MThd. Here the data ends after three, so
    // reading fails inside the header.
    std::vector<uint8_t> junk = {'M', 'T', 'h', 'd', 1, 2, 3};
    // 24 and false both differ from the first call's 48 and true, so storing either one before the
    // file has been read would show in the checks below.
    EXPECT_FALSE(ctrl->OnInitMidiFile(junk, 24, false));
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(ctrl->list_group_notes, groups);
    EXPECT_EQ(ctrl->tickPerTile, 48);
    EXPECT_TRUE(ctrl->isMidiSound);
    GamePlayCtrl::OnNoteParsed.Leave(token);
}

// With no tiles there is nothing to miss and no last tile to start a loop: after two seconds the
// game is still playing at speed 1.
TEST_F(BoardTest, ASongWithoutNotesScrollsAnEmptyBoard) {
    StartSong({});
    ReleaseStartTile();
    Frames(120);
    EXPECT_TRUE(ctrl->activeTiles.empty());
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
    EXPECT_FLOAT_EQ(ctrl->speedAddToLoop, 1.0f);
}

// NextLane changes its argument in place. From an even lane it gives 1 or 3 and from an odd lane 0
// or 2, so two tiles in a row never share a lane.
TEST(BoardLanes, NextLaneAlwaysChangesParity) {
    std::set<int> seen[4];
    // Both lanes must turn up for every start, so the draw is repeated 200 times. With even odds,
    // the chance of one never appearing is negligible.
    for (int i = 0; i < 200; ++i)
        for (int from = 0; from < 4; ++from) {
            int lane = from;
            GamePlayCtrl::NextLane(lane);
            EXPECT_NE(lane % 2, from % 2);
            seen[from].insert(lane);
        }
    EXPECT_EQ(seen[0], (std::set<int>{1, 3}));
    EXPECT_EQ(seen[1], (std::set<int>{0, 2}));
    // A lane outside the board still has to lead to one of the four real lanes.
    int other = 7;
    GamePlayCtrl::NextLane(other);
    EXPECT_TRUE(other >= 0 && other <= 3);
}

TEST(BoardRandom, DrawsOneValueEachFrame) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vk::CreateObject("Random")->AddComponent<Random>();
    // Steps once before seeding, so that anything drawn while the component starts up does not
    // count.
    engine.Step(1.0 / 60);
    vk::Random::Seed(42);
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    int third = vk::Random::Range(0, 1000);
    // Replays the same seed with one draw in place of each of the two frames. If a frame drew no
    // value, or two, the third number would come from another place in the sequence.
    vk::Random::Seed(42);
    vk::Random::Range(0, 2);
    vk::Random::Range(0, 2);
    EXPECT_EQ(vk::Random::Range(0, 1000), third);
}

}  // namespace
