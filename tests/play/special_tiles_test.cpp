// The bonus diamond tile and the free-revive overlay on the play screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.hpp"
#include "core/game_services.hpp"
#include "core/user_data_helper.hpp"
#include "gameplay_fixture.hpp"
#include "platform/data/preferences.hpp"
#include "platform/gui/text.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_free_revive.hpp"

namespace {

using boardtest::BoardTest;
using boardtest::EvenSong;
using boardtest::Song;

// Fixture for both tiles. The accessors go through the controller anew at every call, so a test
// sees what it holds at that moment and has to check for null first.
class SpecialTilesTest : public boardtest::PlayTest {
  protected:
    // Both events are static and outlive the test, while handlers joined in the tests capture
    // locals by reference. Clearing them keeps a handler whose token was dropped from writing to
    // dead variables in a later test.
    ~SpecialTilesTest() override {
        TileFreeRevive::OnCancelRevive.Clear();
        TileData::OnTileTapped.Clear();
    }
    BonusController* Bonus() const { return ctrl->bonusController; }
    TileBonus* BonusTile() const { return Bonus()->tileBonus(); }
    TileFreeRevive* Revive() const { return ctrl->tileFreeRevive; }
    bool Shown(vk::Component* c) const { return c->gameObject()->activeSelf(); }
    // A bonus tile at the first eligible call, whatever the chance draws.
    void AlwaysBonus() {
        // A tile is placed when the draw is below a thousand times the chance, here 0 < 1000. The
        // count since the last bonus tile and the lowest tile index still hold it back.
        Bonus()->bonusChance = 1;
        Bonus()->drawPerMille = [] { return 0; };
    }
    // An autoplayed song up to the bonus tile's showing.
    TileBonus* PlayUntilTheBonusTileShows() {
        AlwaysBonus();
        StartSong(EvenSong(80, 0.5f, 0.2f));
        ReleaseStartTile();
        ctrl->autoPlay = true;  // taps the player makes on the way up
        if (!RunUntil([&] { return Bonus()->IsActiveTileBonus(); })) return nullptr;
        return BonusTile();
    }
};

// ---------------------------------------------------------------- bonus tile

TEST_F(SpecialTilesTest, ABonusTileComesAtTheFiftiethEligibleCallAtTheEarliest) {
    ASSERT_NE(Bonus(), nullptr);
    ctrl->alignCamera->AlignCameraWithRatio(ctrl->gameCamera);
    Frame();  // the controller takes the pool's tile and hides it
    ASSERT_NE(BonusTile(), nullptr);
    EXPECT_FALSE(Shown(BonusTile()));
    EXPECT_FALSE(Bonus()->IsActiveTileBonus());
    EXPECT_FLOAT_EQ(Bonus()->bonusChance, 0);  // no configuration: no chance
    // This neighbour keeps index 40 while the cases vary the noteIndex argument. Eligibility
    // follows the argument, so one neighbour serves them all.
    TileData* beside = ctrl->tilePool->GetTileShort();
    ASSERT_NE(beside, nullptr);
    ASSERT_EQ(ctrl->alignCamera->lanes.size(), 4u);
    beside->OnInit({ctrl->alignCamera->lanes[0], 30, 0}, {2.7f, 4.8f}, nullptr, 40, 0);

    // With a chance of 0.05 the limit is 50, so a draw of 49 wins and 50 loses; with no chance
    // even 0 loses. noteIndex is one above the index of the tile being judged, so 10 stands for
    // tile index 9.
    struct Case {
        const char* name;
        float chance;
        int draw;
        int noteIndex;
        int placedAtCall;  // 0: never within 200 calls
    } cases[] = {
        {"certain", 1, 999, 50, 50},
        {"5 in 100: draw 49", 0.05f, 49, 50, 50},
        {"5 in 100: draw 50", 0.05f, 50, 50, 0},
        {"no chance", 0, 0, 50, 0},
        {"tile index 8 is too early", 1, 0, 9, 0},
        {"tile index 9 is the first", 1, 0, 10, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bonus()->RemoveBonusTile();
        // Removing a tile keeps the count, so without this reset a case would start from the calls
        // of the one before.
        Bonus()->tilesSinceBonus = 0;
        Bonus()->bonusChance = c.chance;
        Bonus()->drawPerMille = [&c] { return c.draw; };
        int placed = 0;
        for (int call = 1; call <= 200 && !placed; ++call) {
            Bonus()->CheckBonusTile(beside, c.noteIndex, 0);
            if (Bonus()->IsActiveTileBonus()) placed = call;
        }
        EXPECT_EQ(placed, c.placedAtCall);
    }

    // After one is placed the count starts over, even while it is shown.
    AlwaysBonus();
    Bonus()->RemoveBonusTile();
    Bonus()->tilesSinceBonus = 49;
    Bonus()->CheckBonusTile(beside, 50, 0);
    ASSERT_TRUE(Bonus()->IsActiveTileBonus());
    EXPECT_EQ(Bonus()->tilesSinceBonus, 0);
    for (int i = 0; i < 30; ++i) Bonus()->CheckBonusTile(beside, 50, 0);
    EXPECT_EQ(Bonus()->tilesSinceBonus, 30);
    Bonus()->RemoveBonusTile();
    // The 30 calls made while the tile was shown and these 19 make 49, one too few. The next call
    // is the fiftieth and places the tile.
    for (int i = 0; i < 19; ++i) Bonus()->CheckBonusTile(beside, 50, 0);
    EXPECT_FALSE(Bonus()->IsActiveTileBonus());
    Bonus()->CheckBonusTile(beside, 50, 0);
    EXPECT_TRUE(Bonus()->IsActiveTileBonus());
}

TEST_F(SpecialTilesTest, TheBonusTileSitsTwoLanesAwayInTheSameRowAtItsOwnSize) {
    ctrl->alignCamera->AlignCameraWithRatio(ctrl->gameCamera);
    Frame();
    AlwaysBonus();
    TileData* beside = ctrl->tilePool->GetTileShort();
    const vk::Vec2 templateSize = BonusTile()->sprite->size();
    const std::pair<int, int> lanes[] = {{0, 2}, {2, 0}, {1, 3}, {3, 1}};
    // Lanes pair up two apart, modulo four. The bonus tile takes lane and x from the partner lane,
    // and its height on the board and its note from the neighbour.
    for (auto [lane, expected] : lanes) {
        SCOPED_TRACE(lane);
        Bonus()->RemoveBonusTile();
        Bonus()->tilesSinceBonus = 49;
        beside->OnInit({ctrl->alignCamera->lanes[lane], 33, 0}, {2.7f, 9.6f}, EvenSong(1, 1, 1)[0], 41, lane);
        Bonus()->CheckBonusTile(beside, 42, lane);
        ASSERT_TRUE(Bonus()->IsActiveTileBonus());
        TileBonus* b = BonusTile();
        EXPECT_EQ(b->lane, expected);
        EXPECT_EQ(b->note_index, 42);
        EXPECT_EQ(b->noteData, beside->noteData);
        EXPECT_FLOAT_EQ(b->transform().position().x, ctrl->alignCamera->lanes[expected]);
        EXPECT_FLOAT_EQ(b->transform().position().y, 33);
        EXPECT_EQ(b->sprite->size(), templateSize);  // not the neighbour's long size
        EXPECT_EQ(b->gameObject()->parent(), ctrl->tileActiveTf);
        EXPECT_FALSE(b->isTapped);
        EXPECT_FALSE(b->CanHit);
        EXPECT_EQ(b->OnCollect.Count(), 1u);  // joined once, however often placed
    }
}

// One bonus tile is tapped and a second crosses the screen untouched. Autoplay taps the ordinary
// tiles all the while and leaves the bonus tile alone, so the touch has to be injected.
TEST_F(SpecialTilesTest, OnTheBoardTheBonusTileIsCollectedOrJustPasses) {
    TileBonus* b = PlayUntilTheBonusTileShows();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->note_index, 50);  // beside the 50th tile placed: index 49
    TileData* neighbour = nullptr;
    for (TileData* t : ctrl->activeTiles)
        if (t->note_index == 49) neighbour = t;
    ASSERT_NE(neighbour, nullptr);
    EXPECT_FLOAT_EQ(b->transform().position().y, neighbour->transform().position().y);

    ASSERT_TRUE(RunUntilVisible(b));
    std::vector<std::string> order;
    // Both handlers write to one list, so its order proves that the general tap event is raised
    // before the tile's own OnCollect.
    TileData::OnTileTapped.Join([&](TileData* t) {
        if (t == b) order.push_back("tapped");
    });
    auto collectToken = b->OnCollect.Join([&](TileBonus*) { order.push_back("collect"); });
    ASSERT_TRUE(vk::Input::InjectDownOn(b->gameObject()));
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"tapped", "collect"}));
    b->OnCollect.Leave(collectToken);
    EXPECT_EQ(hub->sessionData.collectedDiamonds, 1);
    EXPECT_EQ(b->gameObject()->parent(), Bonus()->camParent.get());
    vk::GameObject* group = Bonus()->collectDiamondGroup.get();
    EXPECT_TRUE(group->activeSelf());
    EXPECT_EQ(Bonus()->collectDiamondText->text, "1");
    EXPECT_TRUE(b->collectText->activeSelf());
    // Under its new parent the tile stays put on the screen while the board scrolls on, so its
    // screen height may move by no more than half a pixel.
    float screenY = Camera()->WorldToScreenPoint(b->transform().position()).y;
    Frames(6);
    EXPECT_GT(group->transform.localScale.x, 0.5f);  // growing in, overshooting on the way
    EXPECT_NEAR(Camera()->WorldToScreenPoint(b->transform().position()).y, screenY, 0.5f);
    EXPECT_TRUE(Shown(b));
    Frames(14);  // 0.15 s wait and 0.15 s fade
    EXPECT_FALSE(Shown(b));
    EXPECT_FLOAT_EQ(group->transform.localScale.x, 1);
    EXPECT_EQ(ctrl->gameState, GameState::Playing);

    // The next one is left alone: it leaves the screen without a miss.
    int misses = 0;
    auto token = GamePlayCtrl::OnGameMissTile.Join([&] { ++misses; });
    Bonus()->tilesSinceBonus = 49;
    ASSERT_TRUE(RunUntil([&] { return Bonus()->IsActiveTileBonus(); }));
    b = BonusTile();
    ASSERT_TRUE(RunUntil([&] { return !Shown(b); }));
    GamePlayCtrl::OnGameMissTile.Leave(token);
    EXPECT_FALSE(b->isTapped);
    EXPECT_LT(b->GetTopTile(), BottomY());
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(hub->sessionData.collectedDiamonds, 1);
    EXPECT_EQ(b->OnCollect.Count(), 0u);
}

TEST_F(SpecialTilesTest, ABonusTileDestroyedMidFadeTakesItsFadeAndCallbackWithIt) {
    TileBonus* b = PlayUntilTheBonusTileShows();
    ASSERT_NE(b, nullptr);
    int called = 0;
    b->DoCollect([&] { ++called; });
    Frames(12);  // past the wait, into the fade
    ASSERT_TRUE(b->collectTween.IsPlaying());
    // The tile and its tween are gone from here on, so b must not be used again. The 30 frames
    // after it outlast the whole effect, so a surviving callback would have run.
    vk::DestroyImmediate(b->gameObject());
    Frames(30);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
}

TEST_F(SpecialTilesTest, ACollectAfterTheFirstAllocatesNothingAndCallsBackOnce) {
    TileBonus* b = PlayUntilTheBonusTileShows();
    ASSERT_NE(b, nullptr);
    int called = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The difference covers all that this thread allocates until the fade ends, the game's own
        // frames included. The first round may still allocate, so the check starts with the
        // second.
        long before = vkbench::ThreadAllocations();
        b->DoCollect([&called] { ++called; });
        for (int i = 0; i < 60 && b->collectTween; ++i) Frame();
        long allocations = vkbench::ThreadAllocations() - before;
        EXPECT_EQ(called, round + 1);
        EXPECT_FALSE(b->collectTween);
        if (vkbench::kCounting && round > 0) {
            EXPECT_EQ(allocations, 0);
        }
    }
}

TEST_F(SpecialTilesTest, APairsSecondTileTakesTheBonusTilesPlace) {
    AlwaysBonus();
    // Tile index 49 is single, index 50 comes at its very time: a pair.
    std::vector<std::pair<float, int>> notes;
    // Indices 0 to 49 run from 0.5 s to 0.5 + 0.2 * 49 = 10.3 s, and index 50 repeats that last
    // time. Its tile needs the place beside index 49 that the bonus tile would take.
    for (int i = 0; i < 50; ++i) notes.push_back({0.5f + 0.2f * static_cast<float>(i), 48});
    notes.push_back({notes.back().first, 48});
    for (int i = 0; i < 10; ++i) notes.push_back({11.0f + 0.2f * static_cast<float>(i), 48});
    StartSong(Song(notes));
    ReleaseStartTile();
    ctrl->autoPlay = true;
    bool seen = false;
    ASSERT_TRUE(RunUntil([&] {
        seen = seen || Bonus()->IsActiveTileBonus();
        return ctrl->nextGroupIndex > 51;
    }));
    EXPECT_FALSE(Bonus()->IsActiveTileBonus());
    // The bonus tile may come and go within a single frame, and seen then stays false. If it was
    // seen, it has to be hidden by now.
    EXPECT_FALSE(seen && Shown(BonusTile()));
    EXPECT_EQ(BonusTile()->OnCollect.Count(), 0u);
}

// ---------------------------------------------------------------- free revive

class FreeReviveTest : public SpecialTilesTest {
  protected:
    FreeReviveTest() {
        vk::Preferences::Instance().SetInt(GameConstant::SONG_START_COUNT, 3);
        profile->user_data->total_free_revive = 2;
    }
    // Plays until the second tile is missed (the first is tapped).
    TileData* MissSecondTile() {
        // A length of 48 makes a tile one step high, so 48 * 3 makes the second one three steps.
        // This lets the overlay test tell the lowest step from the whole tile.
        StartSong(Song({{0.5f, 48}, {1.0f, 48 * 3}, {1.8f, 48}, {2.3f, 48}, {2.8f, 48}}));
        ReleaseStartTile();
        TileData* first = ctrl->activeTiles.at(0);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(RunUntilVisible(first));
        Press(first);
        vk::Input::InjectUp({0, 0});  // lifted: no finger rests on the screen
        TileData* missed = ctrl->activeTiles.at(1);
        EXPECT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Pause; }));
        return missed;
    }
    // _Arc2 carries the countdown to the shader: it climbs to 360 as the time runs out.
    float Arc() const { return Revive()->spriteRenderer->sharedMaterial->GetFloat("_Arc2"); }
};

TEST_F(FreeReviveTest, AMissShowsTheOverlayOnTheTilesLowestStep) {
    Frame();
    EXPECT_FALSE(Shown(Revive()));  // hidden from the screen's first frame
    // Starts as true, so the check also fails if the miss is never announced.
    bool shownAtMiss = true;
    auto token = GamePlayCtrl::OnGameMissTile.Join([&] { shownAtMiss = Shown(Revive()); });
    TileData* missed = MissSecondTile();
    GamePlayCtrl::OnGameMissTile.Leave(token);
    EXPECT_FALSE(shownAtMiss);  // offered after the miss was announced
    ASSERT_TRUE(Shown(Revive()));
    EXPECT_TRUE(Revive()->isRunning);
    vk::Vec3 at = missed->transform().position();
    EXPECT_FLOAT_EQ(Revive()->transform().position().x, at.x);
    // The tile's position marks its foot, and half a step of 4.8 is 2.4, so a tile at y 10 has its
    // overlay centred at 12.4. Over all three steps it would be 17.2.
    EXPECT_FLOAT_EQ(Revive()->transform().position().y,
                    at.y + 2.4f);  // a three-step tile: its lowest step only
    EXPECT_FLOAT_EQ(Revive()->overlaySize.x, missed->sprite->size().x);
    EXPECT_FLOAT_EQ(Revive()->overlaySize.y, 4.8f);
    EXPECT_FLOAT_EQ(Revive()->transform().localScale.y, 4.8f);
    // The overlay is stretched to the size of the step, and the heart's own scale has to undo that
    // to stay evenly scaled at 0.25.
    vk::Vec3 heart = Revive()->heart->transform().lossyScale();
    EXPECT_NEAR(heart.x, 0.25f, 1e-5);
    EXPECT_NEAR(heart.y, 0.25f, 1e-5);
}

TEST_F(FreeReviveTest, TheCountdownRunsOutOnTimeOrOnTheFifthNewTouch) {
    struct Case {
        const char* name;
        int touches;  // new touches on no tile, one every third frame from the start
    } cases[] = {{"no touch", 0}, {"five touches", 5}};
    // Five seconds are 300 frames, and a touch on no tile takes one second off. Both ways the end
    // is the same: one cancel, the ring at 360 and no revive spent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.touches > 0) LoadBoard();
        TileData* missed = MissSecondTile();
        int cancels = 0;
        auto token = TileFreeRevive::OnCancelRevive.Join([&] { ++cancels; });
        std::vector<float> arcs;
        int frames = 0;
        (void)missed;
        for (; frames < 400 && Shown(Revive()); ++frames) {
            if (frames % 3 == 0 && frames / 3 < c.touches) vk::Input::InjectTap({270, 120});
            Frame();
            arcs.push_back(Arc());
        }
        TileFreeRevive::OnCancelRevive.Leave(token);
        EXPECT_EQ(cancels, 1);
        EXPECT_FALSE(Revive()->isRunning);
        EXPECT_FLOAT_EQ(Revive()->timeLeft, 0);
        if (c.touches) {
            // The touches fall on frames 0, 3, 6, 9 and 12. The fifth hides the overlay within
            // frame 12, and the counter then stands at 3 * 4 + 1 = 13.
            EXPECT_EQ(frames, 3 * (c.touches - 1) + 1);  // ended by the fifth
        } else {
            EXPECT_NEAR(frames / 60.0f, 5.0f, 2 / 60.0f);
        }
        for (std::size_t i = 1; i < arcs.size(); ++i) EXPECT_GE(arcs[i], arcs[i - 1]);
        EXPECT_FLOAT_EQ(arcs.back(), 360);
        EXPECT_EQ(profile->user_data->total_free_revive, 2);
        EXPECT_EQ(Events("free_revive_click"), 0);
    }
}

TEST_F(FreeReviveTest, TappingTheMissedTileSpendsOneReviveAndIsNoCancel) {
    TileData* missed = MissSecondTile();
    int cancels = 0;
    auto token = TileFreeRevive::OnCancelRevive.Join([&] { ++cancels; });
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Ready; }));
    // Down to its last second: a touch counted as a cancel too would end it.
    ASSERT_TRUE(RunUntil([&] { return Revive()->timeLeft < 0.9f; }));
    float left = Revive()->timeLeft;
    Press(missed);
    EXPECT_TRUE(missed->isTapped);
    EXPECT_EQ(ctrl->gameState, GameState::Playing);
    EXPECT_FALSE(Shown(Revive()));
    EXPECT_FLOAT_EQ(Revive()->timeLeft, left);
    EXPECT_EQ(profile->user_data->total_free_revive, 1);
    EXPECT_EQ(Events("free_revive_click"), 1);
    ctrl->autoPlay = true;  // no later miss
    // 400 frames are about 6.7 s, more than a full countdown, so one still running out of sight
    // would raise a cancel here.
    Frames(400);
    TileFreeRevive::OnCancelRevive.Leave(token);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(profile->user_data->total_free_revive, 1);  // later taps spend nothing
}

TEST_F(FreeReviveTest, TheTouchThatMissesCostsNoSecond) {
    StartSong(Song({{0.5f, 48}, {1.0f, 48}, {1.5f, 48}}));
    ReleaseStartTile();
    TileData* first = ctrl->activeTiles.at(0);
    ASSERT_TRUE(RunUntilVisible(first));
    // A touch on an empty lane beside the lowest tile misses it, in the input of this frame.
    vk::Vec3 wrong{ctrl->alignCamera->lanes[(first->lane + 1) % 4], first->transform().position().y + 1, 0};
    TouchAt(wrong);
    ASSERT_EQ(ctrl->gameState, GameState::Pause);
    ASSERT_TRUE(Shown(Revive()));
    // The touch that misses also starts the countdown. Had it counted against it, no more than 4 s
    // would be left; 4.9 leaves room for a few frames.
    EXPECT_GT(Revive()->timeLeft, 4.9f);
}

TEST_F(FreeReviveTest, ASecondMissStartsAgainFromFiveSecondsAndNoReviveOffersNothing) {
    TileData* missed = MissSecondTile();
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Ready; }));
    Press(missed);
    ASSERT_FALSE(Shown(Revive()));
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Pause; }));
    EXPECT_TRUE(Shown(Revive()));
    EXPECT_GT(Revive()->timeLeft, 4.9f);
    EXPECT_LT(Arc(), 10);

    // With none left the board offers nothing.
    LoadBoard();
    profile->user_data->total_free_revive = 0;
    MissSecondTile();
    EXPECT_FALSE(Shown(Revive()));
}

TEST_F(FreeReviveTest, ATileOfNoWidthGivesTheHeartNoEndlessScale) {
    Frame();
    TileData* tile = ctrl->tilePool->GetTileShort();
    tile->OnInit({0, 10, 0}, {0, 4.8f}, nullptr, 3, 1);
    // UpdateTile is called without a miss and still starts the countdown. The heart's scale is
    // worked out against the tile's width, and a float divided by 0 gives infinity with no error,
    // so a width of 0 needs care.
    Revive()->UpdateTile(tile);
    vk::Vec3 s = Revive()->heart->transform().localScale;
    EXPECT_TRUE(std::isfinite(s.x));
    EXPECT_TRUE(std::isfinite(s.y));
    Frames(3);
    EXPECT_TRUE(Revive()->isRunning);
}

}  // namespace
