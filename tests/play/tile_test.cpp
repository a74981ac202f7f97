/*
 * Checks how the play tiles answer touches: where they can be pressed, which tile a press reaches,
 * when a tile counts as tapped and finished, and what its sprites show afterwards. A test sets
 * tiles up, usually through Place(), then drives them with Press() and Release(), which inject a
 * pointer event at a world point and run a frame so that it is handled. The handlers joined in the
 * constructor turn tile events into strings in one shared list, so a single comparison covers both
 * which events came and in what order. Long tiles also need Scroll() and further frames, because
 * their fill follows the finger as the board moves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.hpp"
#include "play/tile_kinds.hpp"

namespace {

// Records the tile events as "tapped:<index>", "finished:<index>", "startup".
class TileTest : public BoardFixture {
  protected:
    TileTest() {
        // The events are static members of TileData, so joining once here covers the tiles a test
        // places later, whatever their kind.
        TileData::OnTileTapped.Join(
            [this](TileData* t) { events.push_back("tapped:" + std::to_string(t->note_index)); });
        TileData::OnTileFinished.Join(
            [this](TileData* t) { events.push_back("finished:" + std::to_string(t->note_index)); });
        TileData::OnTileStartUp.Join([this] { events.push_back("startup"); });
    }

    template <class T>
    T* Place(const char* kind, float x, float y, float height, int index) {
        // The y passed on is the tile's bottom edge and 2.7 the width: y 2 with height 7.2 covers
        // 2 to 9.2. The last argument of OnInit is the lane, 0 here.
        T* t = Make<T>("Normal", kind);
        t->OnInit({x, y, 0}, {2.7f, height}, nullptr, index, 0);
        t->cameraTarget = cam;
        return t;
    }

    void Press(vk::Vec3 world, int pointer = 0) {
        vk::Input::InjectDown(Screen(world), pointer);
        Frame();
    }
    void Release(vk::Vec3 world, int pointer = 0) {
        vk::Input::InjectUp(Screen(world), pointer);
        Frame();
    }

    std::vector<std::string> events;
};

TEST_F(TileTest, InitPlacesTheTileByItsBottomEdge) {
    auto* t = Place<TileShort>("TileShort", 1.35f, 2, 7.2f, 4);
    // The top is the bottom edge plus the height: 2 + 7.2 = 9.2.
    EXPECT_FLOAT_EQ(t->GetTopTile(), 9.2f);
    EXPECT_EQ(t->GetSize(), vk::Vec2(2.7f, 7.2f));
    EXPECT_EQ(t->sprite->size(), vk::Vec2(2.7f, 7.2f));
    // The bottom edge is where the tile starts taking touches.
    Press({1.35f, 1.9f, 0});
    EXPECT_FALSE(t->isTapped);
    Press({1.35f, 2.1f, 0});
    EXPECT_TRUE(t->isTapped);
}

TEST_F(TileTest, ShortTileTapIsTappedThenFinishedAndDims) {
    auto* t = Place<TileShort>("TileShort", 0, 2, 4.8f, 3);
    Press({0, 4, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:3", "finished:3"}));
    EXPECT_TRUE(t->isTapped);
    EXPECT_TRUE(t->isFinish);
    EXPECT_FLOAT_EQ(t->sprite->alpha(), 0.2f);
    // A second press on the tapped tile does nothing.
    Release({0, 4, 0});
    Press({0, 4, 0});
    EXPECT_EQ(events.size(), 2u);
    // Placing it again makes it whole.
    t->OnInit({0, 2, 0}, {2.7f, 4.8f}, nullptr, 5, 1);
    EXPECT_FALSE(t->isTapped);
    EXPECT_FALSE(t->isFinish);
    EXPECT_FLOAT_EQ(t->sprite->alpha(), 1);
    // Place() put the tile in lane 0, so 1 can come only from the second OnInit.
    EXPECT_EQ(t->lane, 1);
}

TEST_F(TileTest, CanHitRuleDecidesWhetherAPressCounts) {
    auto* t = Place<TileShort>("TileShort", 0, 2, 4.8f, 3);
    // The rule captures this flag by reference, so flipping it further down changes the answer
    // without setting CanHit again.
    bool allow = false;
    std::vector<TileData*> asked;
    t->CanHit = [&](TileData* tile) {
        asked.push_back(tile);
        return allow;
    };
    Press({0, 4, 0});
    EXPECT_FALSE(t->isTapped);
    EXPECT_TRUE(events.empty());
    // The number of calls is left open, because a press may ask the rule more than once; what
    // matters is that it was asked, and about this tile.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), t);
    Release({0, 4, 0});
    allow = true;
    Press({0, 4, 0});
    EXPECT_TRUE(t->isTapped);
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:3", "finished:3"}));
}

// The board's rule: only the lowest untapped tile, or its pair partner, takes a press.
TEST_F(TileTest, UnderTheBoardsRuleTilesAreTakenLowestFirstAndPairsInEitherOrder) {
    std::vector<TileData*> board;
    // The first untapped tile in the vector decides, so the board must be listed lowest first.
    // Once tile 1 is tapped, that is pairA: it matches itself by note_index 2 and pairB through
    // tileDual, while tile 4 matches neither and is refused.
    auto rule = [&board](TileData* tile) {
        for (TileData* f : board)
            if (!f->isTapped) return f->note_index == tile->note_index || f->tileDual == tile;
        return false;
    };
    auto* first = Place<TileShort>("TileShort", -4.05f, 2, 4.8f, 1);
    auto* pairA = Place<TileShort>("TileShort", -4.05f, 8, 4.8f, 2);
    auto* pairB = Place<TileShort>("TileShort", 1.35f, 8, 4.8f, 3);
    auto* last = Place<TileShort>("TileShort", -1.35f, 14, 4.8f, 4);
    pairA->tileDual = pairB;
    pairB->tileDual = pairA;
    board = {first, pairA, pairB, last};
    // The copies of the rule share the one board vector by reference, so a tap on one tile changes
    // what the others are allowed.
    for (TileData* t : board) t->CanHit = rule;

    struct Step {
        TileData* pressed;
        float y;
        bool taken;
    };
    // The order matters, as each step builds on the taps before it. pairB is refused while tile 1
    // is untapped, then taken ahead of pairA, and the last tile is taken only when both partners
    // are done.
    const Step steps[] = {
        {last, 16, false}, {pairB, 10, false}, {first, 4, true}, {last, 16, false},
        {pairB, 10, true}, {pairA, 10, true},  {last, 16, true},
    };
    for (const Step& s : steps) {
        events.clear();
        Press({s.pressed->transform().position().x, s.y, 0});
        Release({s.pressed->transform().position().x, s.y, 0});
        EXPECT_EQ(s.pressed->isTapped, s.taken) << s.pressed->note_index;
        // A short tile finishes with its tap, so a press that counts gives two events and a
        // refused one gives none.
        EXPECT_EQ(events.size(), s.taken ? 2u : 0u) << s.pressed->note_index;
    }
}

TEST_F(TileTest, LongTileHeldToItsTopFinishesOnce) {
    auto* t = Place<TileLong>("TileLong", 0, 2, 14.4f, 7);
    ASSERT_TRUE(t->fill && t->tail && t->anchor && t->scoreTM);
    EXPECT_FLOAT_EQ(t->fill->size().y, 0.001f);
    EXPECT_FLOAT_EQ(t->tail->size().y, 14.4f - 2 - 2.4f);
    EXPECT_TRUE(t->anchor->activeSelf());

    // The finger rests 1 above the tile's bottom: the first fill is 1 + 2.
    std::vector<float> fillSeen;
    // The fill is read inside the event, because Press() also runs a frame and the value
    // afterwards need not be the first one.
    TileData::OnTileTapped.Join([&](TileData*) { fillSeen.push_back(t->fill->size().y); });
    Press({0, 3, 0});
    ASSERT_EQ(fillSeen.size(), 1u);
    EXPECT_NEAR(fillSeen[0], 3, 1e-4);
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:7"}));

    // The board scrolls under the finger; the fill follows it.
    Scroll(5);
    Frame();
    // The finger is now at 3 + 5 = 8, which is 6 above the bottom edge, and the fill runs 2 ahead
    // of it.
    EXPECT_NEAR(t->fill->size().y, 8, 1e-3);
    EXPECT_FALSE(t->isFinish);
    Scroll(7);  // the fill reaches 15, past the top (14.4)
    Frame();
    EXPECT_FALSE(t->isFinish);  // measured this frame, finished on the next
    Frame();
    EXPECT_TRUE(t->isFinish);
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:7", "finished:7"}));
    EXPECT_EQ(t->fill->size(), vk::Vec2(0, 0));
    EXPECT_EQ(t->tail->size(), vk::Vec2(0, 0));
    EXPECT_FALSE(t->anchor->activeSelf());
    EXPECT_FLOAT_EQ(t->sprite->alpha(), 0.2f);
    EXPECT_EQ(t->scoreTM->text(), "+2");
    EXPECT_FLOAT_EQ(t->scoreTM->transform().localPosition.y, 14.4f);
    Frames(5);
    Release({0, 3, 0});
    // The tile had already finished, so letting go afterwards must add no event and must not mark
    // it as released early.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(t->released);
}

TEST_F(TileTest, LongTileReleasedEarlyKeepsItsFillAndNeverFinishes) {
    auto* t = Place<TileLong>("TileLong", 0, 2, 14.4f, 7);
    Press({0, 3, 0});
    Scroll(4);
    Frame();
    float fill = t->fill->size().y;
    EXPECT_NEAR(fill, 7, 1e-3);
    // The finger has not moved on the screen, but after scrolling by 4 its world height is 3 + 4 =
    // 7.
    Release({0, 7, 0});
    EXPECT_TRUE(t->released);
    EXPECT_TRUE(t->isTapped);
    // Enough to carry the fill far past the top at 14.4 if the tile still followed the finger.
    Scroll(20);
    Frames(10);
    EXPECT_FALSE(t->isFinish);
    EXPECT_FLOAT_EQ(t->fill->size().y, fill);
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:7"}));
    EXPECT_EQ(t->scoreTM->text(), "");
}

TEST_F(TileTest, LongTilePressedNearItsTopFinishesOnTheNextFrame) {
    auto* t = Place<TileLong>("TileLong", 0, 2, 9.6f, 2);
    // The press is handled before the frame's steps; the first step after it finishes the tile.
    bool finishedAtTap = true;
    // Samples isFinish at the moment of the tap; once Press() returns, its frame has already
    // finished the tile.
    TileData::OnTileTapped.Join([&](TileData*) { finishedAtTap = t->isFinish; });
    Press({0, 9.7f, 0});  // 7.7 up the tile: 7.7 + 2 >= 9.6
    EXPECT_FALSE(finishedAtTap);
    EXPECT_TRUE(t->isFinish);
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:2", "finished:2"}));
    EXPECT_EQ(t->scoreTM->text(), "+1");
}

TEST_F(TileTest, SecondFingerOnAHeldTileDoesNotReleaseIt) {
    auto* t = Place<TileLong>("TileLong", 0, 2, 14.4f, 7);
    Press({0, 3, 0}, 1);
    Press({0, 5, 0}, 2);
    Release({0, 5, 0}, 2);
    EXPECT_FALSE(t->released);
    // The first fill of 3 plus 12 gives 15, past 14.4. Two frames are needed: one measures the
    // fill, the next finishes the tile.
    Scroll(12);
    Frames(2);
    EXPECT_TRUE(t->isFinish);
    Release({0, 3, 0}, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:7", "finished:7"}));
}

TEST(TileLongPoints, StepsBeyondTheFirstRoundedToEvenAndClamped) {
    struct Case {
        float height;
        int points;
    };
    // The steps are height / 4.8 - 1, rounded with halves going to the even number, then held
    // between 1 and 10. For 12.0 that is 2.5 - 1 = 1.5, giving 2; for 200 it is about 40.7, giving
    // 10.
    const Case cases[] = {
        {4.8f, 1},    // 0 is clamped up
        {14.4f, 2},   // 3 steps
        {12.0f, 2},   // 1.5 rounds to 2
        {16.8f, 2},   // 2.5 rounds to the even 2
        {21.6f, 4},   // 3.5 rounds to the even 4
        {96.0f, 10},  // 20 steps
        {200.0f, 10},
    };
    for (const Case& c : cases) EXPECT_EQ(TileLong::PointsFor(c.height), c.points) << c.height;
}

TEST_F(TileTest, StartTileTapsOnPressAndStartsUpOnReleaseThenHides) {
    auto* t = Place<TileStart>("TileStart", 0, 7.2f, 4.8f, 0);
    Press({0, 9, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:0"}));
    EXPECT_TRUE(t->gameObject()->activeSelf());
    Release({0, 9, 0});
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:0", "startup"}));
    EXPECT_FALSE(t->gameObject()->activeSelf());
}

TEST_F(TileTest, WrongMarkerShowsHalfSeeThroughWithItsAnimation) {
    auto* t = Make<TileWrong>("Normal", "TileWrong");
    t->OnInit({1.35f, 4, 0}, {2.7f, 4.8f}, nullptr, 6, 2);
    EXPECT_FLOAT_EQ(t->sprite->alpha(), 0.5f);
    ASSERT_TRUE(t->animation);
    EXPECT_TRUE(t->animation->isPlaying());
    EXPECT_FALSE(t->isTapped);
    // Long enough for the animation to end, so the scale checked next is the one it leaves behind.
    Frames(30);
    EXPECT_FALSE(t->animation->isPlaying());
    EXPECT_FLOAT_EQ(t->transform().localScale.x, 1);
    // It takes no touches: they go to the board under it.
    Press({1.35f, 6, 0});
    EXPECT_FALSE(t->isTapped);
    EXPECT_TRUE(events.empty());
}

// A long tile reaching over the next tile of its lane, already tapped and
// drawn above it, must not swallow the press meant for the tile under it.
TEST_F(TileTest, PressGoesToTheUntappedTileWhereTilesOverlap) {
    auto* under = Place<TileShort>("TileShort", 0, 8, 4.8f, 2);
    auto* over = Place<TileLong>("TileLong", 0, 2, 9.6f, 1);
    // The long tile covers 2 to 11.6 and the short one 8 to 12.8, so a press at 10 lies in both,
    // and the higher order draws the long tile on top.
    over->sprite->sortingOrder = 20;
    // Set directly instead of by a press, so the event list holds nothing from this tile.
    over->isTapped = true;
    Press({0, 10, 0});
    EXPECT_TRUE(under->isTapped);
    EXPECT_EQ(events, (std::vector<std::string>{"tapped:2", "finished:2"}));
}

TEST_F(TileTest, OverlapPrefersTheTileTheBoardAllows) {
    auto* low = Place<TileShort>("TileShort", 0, 2, 7.2f, 1);
    auto* high = Place<TileShort>("TileShort", 0, 6, 4.8f, 2);
    high->sprite->sortingOrder = 20;
    low->CanHit = [](TileData*) { return true; };
    high->CanHit = [](TileData*) { return false; };
    // At 8 both tiles are under the finger (2 to 9.2 and 6 to 10.8). The higher one is drawn on
    // top but its rule refuses, so the press must pass to the lower one.
    Press({0, 8, 0});
    EXPECT_TRUE(low->isTapped);
    EXPECT_FALSE(high->isTapped);
}

}  // namespace
