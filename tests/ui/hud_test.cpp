// The play screen's HUD: score and perfect combo, star and crown bar, the
// song caption and the still star display, on the real "GamePlay" scene.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../play/gameplay_fixture.hpp"
#include "core/localization.hpp"
#include "core/remote_config.hpp"
#include "platform/gui/gui.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/renderer.hpp"
#include "platform/tween/tween.hpp"
#include "play/tile_bonus.hpp"
#include "ui/gui_score.hpp"
#include "ui/gui_song.hpp"
#include "ui/gui_start_in_game.hpp"
#include "ui/scroll_text.hpp"
#include "ui/star_crown_layout.hpp"

namespace {

// Drives the HUD of the play scene by raising the static tile and game events directly, then reads
// back the session data and the widgets. Taps made at a chosen height relative to the music line
// are judged perfect or not, and the same events feed the score, the combo badge and the star bar.
// The component pointers belong to the board that is loaded, so a test that calls LoadBoard again
// must look up those it goes on to use. The screenshot tests render the scene off screen and count
// pixels by colour, since layout faults do not show in the component state.
class HudTest : public boardtest::PlayTest {
  protected:
    HudTest() {
        score = Find<GUIScore>();
        bar = Find<GUIStartInGame>();
        caption = Find<GUISong>();
    }
    // Both are static and outlive the fixture. A listener left on the event would still hold a
    // reference to the finished test's local vector, and a loaded text table would change the
    // captions of the next test.
    ~HudTest() override {
        GUIStartInGame::OnStarChange.Clear();
        Localization::Reset();
    }
    // Searches the active scene's roots in order and returns the first match, or null when no root
    // has one.
    template <class T>
    T* Find() {
        for (vk::GameObject* root : engine.scenes().activeScene()->GetRootGameObjects())
            if (T* t = root->GetComponentInChildren<T>(true)) return t;
        return nullptr;
    }
    SessionGameData& session() { return hub->sessionData; }
    // Read through score on each call, so it follows the pointer when a test looks score up again
    // after a reload.
    PerfectGroup* badge() const { return score->perfectGroup.get(); }
    std::string ComboText() const { return badge()->combo->text; }
    std::string BadgeWord() const {
        return badge()->status->gameObject()->FindChild("Label")->GetComponent<vk::Text>()->text;
    }

    // A board tile whose bottom is at height y, tapped.
    TileData* TapAt(float y, bool longTile = false) {
        // Both branches are cast to the base type because the conditional operator needs one
        // common type.
        TileData* t = longTile ? static_cast<TileData*>(ctrl->tilePool->GetTileLong())
                               : static_cast<TileData*>(ctrl->tilePool->GetTileShort());
        // The height is the tile's bottom edge and 4.8 its length, so its centre lies at y + 2.4.
        // The tap is raised as an event, without any pointer input.
        t->OnInit({0, y, 0}, {2.7f, 4.8f}, nullptr, 5, 0);
        TileData::OnTileTapped.Raise(t);
        return t;
    }
    float Line() const { return MusicLineY(); }
    // Half a tile below the line puts the tile's centre exactly on it, the middle of the perfect
    // range.
    void Perfect() { TapAt(Line() - 2.4f); }
    // The centre ends up 5.4 above the line, well outside the 2.4 that still counts as perfect.
    void Off() { TapAt(Line() + 3); }

    GUIScore* score = nullptr;
    GUIStartInGame* bar = nullptr;
    GUISong* caption = nullptr;
};

// ---------------------------------------------------------------- judging

TEST(PerfectTest, TheStepBelowTheMusicLineIsPerfectStrictlyInSinglePrecision) {
    // The distance judged is from the tile's centre to the line and must stay under 2.4. For a
    // bottom at 9.9 and a line at 10 it is 9.9 + 2.4 - 10 = 2.3, a perfect; for 10.5 it is 2.9,
    // not one. The edges at -4.8 and 0 around a line at 0 are both outside.
    struct Case {
        float tile, line;
        bool perfect;
    } cases[] = {
        {6, 10, true},      {9.9f, 10, true},  {4, 10, false},
        {10.5f, 10, false}, {10, 10, true},  // in single precision 10 + 2.4f - 10 falls a hair short of 2.4f
        {0, 0, false},      {-4.8f, 0, false}, {-2.4f, 0, true},
        {-4.79f, 0, true},  {0.01f, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUIScore::IsPerfect(c.tile, c.line), c.perfect) << c.tile << " " << c.line;
}

TEST_F(HudTest, PerfectTapsBuildACombothatAnyOtherTapOrAMissEnds) {
    Frame();  // the components start
    ASSERT_NE(score, nullptr);
    // The combos here never pass 3, below the first paying threshold of 5, so each tap is worth
    // exactly one point and the score column simply counts taps.
    score->listCombo = {0, 5, 10};
    score->listScore = {0, 2, 4};
    struct Step {
        char kind;  // p perfect, o other, m miss
        int combo;
        int score;
        // The number shown is one less than the combo: a first perfect shows none, the second X1,
        // the third X2.
        const char* comboText;
        const char* word;
    } steps[] = {
        {'p', 1, 1, "", "PERFECT"}, {'p', 2, 2, "X1", "PERFECT"}, {'p', 3, 3, "X2", "PERFECT"},
        {'o', 0, 4, "", "GOOD"},    {'p', 1, 5, "", "PERFECT"},   {'p', 2, 6, "X1", "PERFECT"},
        {'m', 0, 6, "", "PERFECT"},  // the badge stays as it was
        {'p', 1, 7, "", "PERFECT"},
    };
    int taps = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.kind) + " to " + std::to_string(s.score));
        if (s.kind == 'p') Perfect();
        if (s.kind == 'o') Off();
        if (s.kind == 'm') GamePlayCtrl::OnGameMissTile.Raise();
        // A miss is not a tap, so the comparison adds 0 for it and 1 for the other kinds.
        taps += s.kind != 'm';
        // These checks come before the step's Frame, so they also require the event handlers to
        // update the session and the texts at once, not on the next frame.
        EXPECT_EQ(session().perfectCombo, s.combo);
        EXPECT_EQ(session().score, s.score);
        EXPECT_EQ(session().sessionTapCount, taps);
        EXPECT_EQ(ComboText(), s.comboText);
        EXPECT_EQ(BadgeWord(), s.word);
        EXPECT_EQ(score->scoreTM->text, std::to_string(s.score));
        Frame();
    }
}

TEST_F(HudTest, ThePerfectBonusIsThatOfTheHighestThresholdReached) {
    Frame();
    struct Case {
        const char* name;
        std::vector<int> combo, points;
        // In the ascending case combos 1 to 4 earn nothing, 5 to 9 earn 2 and 10 onwards earn 4.
        // With a points entry missing for threshold 10, combos 10 and 11 keep the 2 of the
        // threshold before it.
        std::vector<int> bonusAt;  // bonus for combos 1, 2, ...
    } cases[] = {
        {"ascending", {0, 5, 10}, {0, 2, 4}, {0, 0, 0, 0, 2, 2, 2, 2, 2, 4, 4, 4}},
        {"index 0 is never read", {5}, {9}, {0, 0, 0, 0, 0, 0}},
        {"fewer points than thresholds", {0, 5, 10}, {0, 2}, {0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2}},
        {"no lists", {}, {}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score->listCombo = c.combo;
        score->listScore = c.points;
        for (std::size_t i = 0; i < c.bonusAt.size(); ++i) {
            // The bonus is worked out from the session's combo, so setting it here reaches any
            // combo without tapping up to it.
            session().perfectCombo = static_cast<int>(i) + 1;
            EXPECT_EQ(score->GetPerfectBonus(), c.bonusAt[i]) << "combo " << i + 1;
        }
    }
    // Each perfect tap scores 1 + the bonus of the combo it makes.
    score->listCombo = {0, 2, 3};
    // The three taps make combos 1, 2 and 3 with bonuses 0, 10 and 100, for a total of 113.
    score->listScore = {0, 10, 100};
    // The loop above leaves a combo of 3 behind. Without this reset the first tap would make combo
    // 4 and already earn 100.
    session() = {};
    for (int i = 0; i < 3; ++i) Perfect();
    EXPECT_EQ(session().score, 1 + 11 + 101);
}

TEST_F(HudTest, TheListsAreTheConfigurationsCopiedAtStart) {
    auto* configGo = vk::CreateObject("RemoteConfig", servicesRoot);
    auto* config = configGo->AddComponent<RemoteConfigService>();
    // The first list holds the combo thresholds and the second the points for each, matched by
    // index.
    config->remoteConfig.conditionPerfectScore = {{0, 2}, {0, 7}};
    // Set before the first Frame, because the score component copies the lists when it starts.
    RemoteConfigService::Instance = config;
    Frame();
    EXPECT_EQ(score->listCombo, (std::vector<int>{0, 2}));
    EXPECT_EQ(score->listScore, (std::vector<int>{0, 7}));
    // A configuration replaced mid-play leaves the play's lists as they were.
    config->remoteConfig = RemoteConfig{};
    config->remoteConfig.conditionPerfectScore = {{0}, {}};
    Perfect();
    Perfect();
    // Combo 1 scores 1 and combo 2 scores 1 + 7. Had the emptied lists been picked up, the total
    // would be 2.
    EXPECT_EQ(session().score, 1 + 8);
    // The static pointer would otherwise dangle once the component is destroyed with its scene.
    // The checks above are EXPECTs, which do not return early, so this line is reached even when
    // one fails.
    RemoteConfigService::Instance = nullptr;
}

TEST_F(HudTest, StartAndBonusTilesAndAnUnreadyBoardScoreNothing) {
    Frame();
    StartSong(boardtest::EvenSong(10, 1, 0.5f));
    auto* start = ctrl->tilePool->GetTileStart();
    auto* bonus = ctrl->tilePool->GetTileBonus();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(bonus, nullptr);
    TileData::OnTileTapped.Raise(start);
    TileData::OnTileTapped.Raise(bonus);
    // A null tile is a valid argument for both events: the score ignores it, while the star bar's
    // tests use it as a plain tap.
    TileData::OnTileTapped.Raise(nullptr);
    TileData::OnTileFinished.Raise(nullptr);
    EXPECT_EQ(session().score, 0);
    EXPECT_EQ(session().sessionTapCount, 0);
    EXPECT_EQ(session().perfectCombo, 0);
    EXPECT_FALSE(badge()->status->gameObject()->activeSelf());  // not shown before the first judged tap

    score->gamePlayCtrl = nullptr;  // no board: taps are not judged
    // The same call would count as a perfect with a board present, so a tap count of 0 shows that
    // the missing board alone stops the judging.
    Perfect();
    EXPECT_EQ(session().sessionTapCount, 0);
}

TEST_F(HudTest, AFinishedLongTileAddsOnePointPerStepBeyondTheFirst) {
    Frame();
    // In short-tile lengths of 4.8 these are 1, 3, 5 and nearly 21 steps. The 3 and 5 step tiles
    // earn 2 and 4, a single step still earns 1, and the longest earns 10, not the 19 or more that
    // plain counting would give.
    const std::pair<float, int> heights[] = {{4.8f, 1}, {14.4f, 2}, {24, 4}, {100, 10}};
    for (auto [h, points] : heights) {
        SCOPED_TRACE(h);
        auto* tile = ctrl->tilePool->GetTileLong();
        tile->OnInit({0, 50, 0}, {2.7f, h}, nullptr, 5, 0);
        int before = session().score;
        TileData::OnTileFinished.Raise(tile);
        EXPECT_EQ(session().score - before, points);
    }
    TileData::OnTileFinished.Raise(ctrl->tilePool->GetTileShort());  // a short tile's finish is no bonus
    // The sum of the four long tiles, 1 + 2 + 4 + 10, so the short tile's finish added nothing.
    EXPECT_EQ(session().score, 17);
    session().score = 12345;
    score->RefreshScore();
    EXPECT_EQ(score->scoreTM->text, "12345");  // plain digits
}

TEST_F(HudTest, TheBadgeAndComboFadeHalfASecondAfterTheirPunchAndAMissClearsTheCombo) {
    Frame();
    Perfect();
    Perfect();
    auto* group = badge()->status.get();
    auto* combo = badge()->combo.get();
    EXPECT_TRUE(group->gameObject()->activeSelf());
    Frames(9);  // the 0.15 s punch
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // At 60 frames a second the 39 frames so far make 0.65 s, the punch plus the hold, so the fade
    // is only about to begin.
    Frames(30);  // and almost 0.5 s more
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(combo->color.a, 1);
    // About 0.27 s into the fade. The bounds are wide because only a partly faded badge is needed,
    // not an exact point on the curve.
    Frames(16);
    EXPECT_LT(group->alpha, 0.9f);
    EXPECT_GT(group->alpha, 0.1f);
    // The group's alpha and the combo's own colour are separate values, and they must fall
    // together or one would linger after the other.
    EXPECT_NEAR(combo->color.a, group->alpha, 1e-3);
    GamePlayCtrl::OnGameMissTile.Raise();
    EXPECT_EQ(combo->text, "");  // at once, in the middle of the fade
    Frames(30);
    EXPECT_NEAR(group->alpha, 0, 1e-3);
    // The next tap shows it again at full alpha.
    Perfect();
    // Read before another frame runs, so the tap itself has to restore the alpha and not leave it
    // to a tween.
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(score->scoreTM->transform().localScale.x, 1);
}

TEST_F(HudTest, TapsReuseTheirTweensAndTheTweensDieWithTheHud) {
    Frame();
    for (int i = 0; i < 4; ++i) {
        Perfect();
        Frame();
    }
    // The count after a few taps is the baseline. If each tap added tweens of its own, fifty more
    // taps at one frame apart would pile up far beyond it.
    int warm = vk::Tweens::PlayingCount();
    for (int i = 0; i < 50; ++i) {
        Perfect();
        Frame();
    }
    EXPECT_LE(vk::Tweens::PlayingCount(), warm);
    vk::DestroyImmediate(score->gameObject());
    vk::DestroyImmediate(badge()->gameObject());
    Frames(80);
    EXPECT_EQ(vk::Tweens::PlayingCount(), 0);
}

// ---------------------------------------------------------------- the star bar

TEST_F(HudTest, ThresholdsComeFromTheNumberOfGroups) {
    // The entries after the leading 0 are a third, two thirds, one, one and a half, two and three
    // times the number of groups, rounded down. For 7 groups that gives 2, 4, 7, 10, 14 and 21,
    // and entry k is the tap count that reaches level k.
    const std::pair<int, std::vector<int>> cases[] = {
        {100, {0, 33, 66, 100, 150, 200, 300}},
        {7, {0, 2, 4, 7, 10, 14, 21}},
        {0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [n, thresholds] : cases) {
        // The handler is called directly, so the test does not depend on the bar having joined the
        // event yet.
        bar->HandleNoteParsed(boardtest::EvenSong(n, 1, 0.1f));
        EXPECT_EQ(bar->starThresholds, thresholds) << n;
    }
}

TEST_F(HudTest, EveryTapCountsAndTheLevelRisesOneStepAtATime) {
    Frame();
    std::vector<int> events;
    GUIStartInGame::OnStarChange.Join([&](int level) { events.push_back(level); });
    GamePlayCtrl::OnNoteParsed.Raise(boardtest::EvenSong(100, 1, 0.1f));
    EXPECT_FLOAT_EQ(bar->currentPercent->fillAmount(), 0);
    std::vector<int> reachedAt;
    float fill = 0;
    // Runs 20 taps past the last threshold of 300, to show that the level stops at 6 and the fill
    // at 1.
    for (int tap = 1; tap <= 320; ++tap) {
        int before = bar->starLevel;
        // Only the first tap carries a tile, the start tile, which scores nothing but does count
        // here. The bar needs the event alone, so null serves for the rest.
        TileData::OnTileTapped.Raise(tap == 1 ? static_cast<TileData*>(ctrl->tilePool->GetTileStart())
                                              : nullptr);
        if (bar->starLevel != before) {
            reachedAt.push_back(tap);
            EXPECT_EQ(session().star, bar->starLevel);
            // Level n lights marker n - 1. Levels 1 to 3 are stars and 4 to 6 crowns, and both
            // active sprites are taken from the first marker.
            EXPECT_EQ(
                bar->listStepBox[bar->starLevel - 1]->icon->sprite,
                bar->starLevel > 3 ? bar->listStepBox[0]->crownActive : bar->listStepBox[0]->starActive);
            // At a level-up the fill is close to, not exactly, level / 6.
            EXPECT_NEAR(bar->currentPercent->fillAmount(), bar->starLevel / 6.0f, 0.02f);
        }
        // The fill may stand still between taps but must never fall back, not even where one
        // level's stretch hands over to the next.
        EXPECT_GE(bar->currentPercent->fillAmount(), fill);
        fill = bar->currentPercent->fillAmount();
    }
    EXPECT_EQ(reachedAt, (std::vector<int>{33, 66, 100, 150, 200, 300}));
    EXPECT_EQ(events, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bar->tappedTiles, 320);
    EXPECT_FLOAT_EQ(bar->currentPercent->fillAmount(), 1);
}

TEST_F(HudTest, SongsOfFewGroupsStillRiseOnePerTapWithTheBarWithinBounds) {
    Frame();
    for (int n : {0, 1, 2}) {
        SCOPED_TRACE(n);
        // A fresh board starts the count and the level at zero. The old bar goes with the old
        // scene, hence the new lookup and the Frame that starts it.
        LoadBoard();
        bar = Find<GUIStartInGame>();
        Frame();
        GamePlayCtrl::OnNoteParsed.Raise(boardtest::EvenSong(n, 1, 0.1f));
        for (int tap = 1; tap <= 12; ++tap) {
            TileData::OnTileTapped.Raise(nullptr);
            float f = bar->currentPercent->fillAmount();
            // With 1 group the thresholds are 0, 0, 0, 1, 1, 2, 3. Neighbours that are equal leave
            // a stretch of zero length, where a plain division for the progress would give
            // infinity or NaN.
            EXPECT_TRUE(std::isfinite(bar->progress));
            EXPECT_GE(f, 0);
            EXPECT_LE(f, 1);
        }
        // Six taps are enough even for N = 2, whose thresholds 0, 1, 2, 3, 4 and 6 are each met by
        // the tap of the same number. The other six taps check that nothing overruns.
        EXPECT_EQ(bar->starLevel, 6);
        EXPECT_FLOAT_EQ(bar->currentPercent->fillAmount(), 1);
    }
    // N = 0: all seven thresholds are 0, one level a tap.
    LoadBoard();
    bar = Find<GUIStartInGame>();
    Frame();
    GamePlayCtrl::OnNoteParsed.Raise({});
    for (int tap = 1; tap <= 6; ++tap) {
        TileData::OnTileTapped.Raise(nullptr);
        EXPECT_EQ(bar->starLevel, tap);
    }
}

TEST_F(HudTest, TapsBeforeTheSongIsReadAndLevelsBeyondTheMarkersAreIgnored) {
    Frame();
    std::vector<int> events;
    GUIStartInGame::OnStarChange.Join([&](int level) { events.push_back(level); });
    TileData::OnTileTapped.Raise(nullptr);
    // Without a parsed song there are no thresholds to compare with, so an early tap is dropped
    // and not saved up for later.
    EXPECT_EQ(bar->tappedTiles, 0);
    EXPECT_EQ(bar->starLevel, 0);
    // Levels 3 to 6 now have no marker to light, yet their events must still be raised. Three
    // groups put the last threshold at 9, so 20 taps reach them all.
    bar->listStepBox.resize(2);  // a bar with fewer markers than levels
    GamePlayCtrl::OnNoteParsed.Raise(boardtest::EvenSong(3, 1, 0.1f));
    for (int tap = 0; tap < 20; ++tap) TileData::OnTileTapped.Raise(nullptr);
    EXPECT_EQ(events, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(HudTest, TheLevelsIconsPopInOneAfterAnotherAndFade) {
    Frame();
    vk::GameObject* display = bar->starVS->gameObject();
    EXPECT_FALSE(display->activeSelf());  // hidden until the first level
    // Icons 0 to 2 are the stars and 3 to 5 the crowns, so level n brings in icon n - 1 last.
    auto icon = [&](int k) { return bar->start_crowns[k].get(); };
    bar->UpdateStar(2);
    EXPECT_TRUE(display->activeSelf());
    EXPECT_EQ(bar->starVS->state(), 1);
    EXPECT_TRUE(icon(0)->gameObject()->activeSelf());
    EXPECT_TRUE(icon(1)->gameObject()->activeSelf());
    EXPECT_FALSE(icon(2)->gameObject()->activeSelf());
    for (int k = 3; k < 6; ++k) EXPECT_FALSE(icon(k)->gameObject()->activeSelf());
    // One animation for each icon shown.
    EXPECT_EQ(bar->crownTweens.size(), 2u);
    EXPECT_FLOAT_EQ(icon(0)->transform().localScale.x, 0);
    // After 10 frames, 0.17 s, the first icon is nearly full size while the second, started 0.15 s
    // later, has barely begun.
    Frames(10);
    EXPECT_GT(icon(0)->transform().localScale.x, 0.9f);
    EXPECT_LT(icon(1)->transform().localScale.x, icon(0)->transform().localScale.x);  // 0.15 s behind
    Frames(30);
    EXPECT_FLOAT_EQ(icon(1)->transform().localScale.x, 1);
    Frames(120);
    EXPECT_LT(icon(0)->color.a, 0.05f);

    // A new level completes the running animations first.
    bar->UpdateStar(5);
    // Level 5 is shown as two crowns without the stars, so icons 3 and 4 appear and the stars of
    // level 2 are hidden.
    EXPECT_EQ(bar->crownTweens.size(), 2u);
    EXPECT_TRUE(icon(3)->gameObject()->activeSelf());
    EXPECT_TRUE(icon(4)->gameObject()->activeSelf());
    EXPECT_FALSE(icon(0)->gameObject()->activeSelf());
    bar->UpdateStar(6);
    EXPECT_EQ(bar->crownTweens.size(), 3u);
    // Completing the animation of level 5 runs its fade to the end, so the crown that stays on
    // must be brought back to full alpha.
    EXPECT_FLOAT_EQ(icon(3)->color.a, 1);
    // There is no seventh icon: a level past the last hides the whole display.
    bar->UpdateStar(7);
    EXPECT_FALSE(display->activeSelf());
}

TEST(StarCrownLayoutTest, ShowsStarsUpToThreeThenCrowns) {
    // This test has no fixture, so it makes its own engine, and makes it first because the objects
    // below are created in it.
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    auto lit = std::make_shared<vk::Sprite>();
    auto unlit = std::make_shared<vk::Sprite>();
    auto* root = vk::CreateObject("Stars");
    auto* layout = root->AddComponent<StarCrownLayout>();
    auto row = [&](const char* name, int icons) {
        auto* go = vk::CreateObject(name, root);
        auto* state = go->AddComponent<StarCrowState>();
        state->sActive = lit;
        state->sInactive = unlit;
        for (int i = 0; i < icons; ++i)
            state->rdr.emplace_back(vk::CreateObject("Icon", go)->AddComponent<vk::Image>());
        return state;
    };
    layout->starBar = row("StarBar", 3);
    layout->crownBar = row("CrownBar", 3);
    auto litCount = [&](StarCrowState* s) {
        int n = 0;
        // Compares the sprite pointers, so both rows must share the same two sprite objects.
        for (auto& i : s->rdr) n += i->sprite == lit;
        return n;
    };
    struct Case {
        int level;
        bool crowns;
        // Above level 3 the count starts over on the crown row: level 5 lights 5 - 3 = 2 crowns.
        int lit;
    } cases[] = {{0, false, 0}, {2, false, 2}, {3, false, 3}, {4, true, 1}, {5, true, 2}, {6, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Hidden before each level, so that finding the root active proves ShowStar turned it on.
        layout->HideStarBar();
        layout->ShowStar(c.level);
        EXPECT_TRUE(root->activeSelf());
        EXPECT_EQ(layout->crownBar->gameObject()->activeSelf(), c.crowns);
        EXPECT_EQ(layout->starBar->gameObject()->activeSelf(), !c.crowns);
        EXPECT_EQ(litCount(c.crowns ? layout->crownBar.get() : layout->starBar.get()), c.lit);
    }
    // A state above the number of icons lights all three and must not index past the row.
    layout->starBar->ShowState(9);
    EXPECT_EQ(litCount(layout->starBar.get()), 3);
    layout->HideStarBar();
    EXPECT_FALSE(root->activeSelf());
}

// ---------------------------------------------------------------- the caption

TEST_F(HudTest, TheCaptionNamesTheSongAndTheBestScoreUntilTheStartTileIsReleased) {
    Frame();  // the hub takes its place
    auto song = std::make_shared<SongDataModel>(9, "Twinkle", "Traditional", "free", 0, "hot", "", "");
    struct Case {
        const char* name;
        // Only {0} is filled in. A text without it is shown as it stands, and an unknown {1} stays
        // in the text.
        std::string songLine, bestLine;  // in the table; empty: none
        int best;                        // -1: no stored result
        std::string shownName, shownBest;
    } cases[] = {
        {"defaults, no result", "", "", -1, "SONG: Twinkle", "BEST: 0"},
        {"defaults, a result", "", "", 420, "SONG: Twinkle", "BEST: 420"},
        {"table texts", "Titre : {0}", "Record : {0}", 7, "Titre : Twinkle", "Record : 7"},
        {"a text without its placeholder", "Now playing", "Best {0} {1}", 7, "Now playing", "Best 7 {1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the table of the case before, so that cases without texts fall back to the
        // defaults.
        Localization::Reset();
        if (!c.songLine.empty()) {
            // The table is tab separated with a header naming the language. Row 19 holds the song
            // line and row 17 the best line.
            ASSERT_TRUE(Localization::Init("KEY\tEnglish\n19\t" + c.songLine + "\n17\t" + c.bestLine + "\n",
                                           "English"));
        }
        // New user data for each case, so no stored result carries over. The case with -1 then has
        // none at all and must show 0.
        profile->user_data = std::make_unique<UserDataModel>();
        if (c.best >= 0) {
            UserDataSong played;
            played.id = 9;
            played.score = c.best;
            profile->user_data->song_data = std::vector<UserDataSong>{played};
        }
        hub->sessionData.song = song;
        // The song, the stored result and the texts are all in place before the load, so the new
        // caption finds them when it starts.
        LoadBoard();
        caption = Find<GUISong>();
        ASSERT_NE(caption, nullptr);
        Frames(3);
        EXPECT_EQ(caption->songNameScroll->text(), c.shownName);
        EXPECT_EQ(caption->songNameUI->text, c.shownName);
        EXPECT_EQ(caption->highScoreUI->text, c.shownBest);
        EXPECT_TRUE(caption->bg->activeSelf());
    }
    StartSong(boardtest::EvenSong(10, 1, 0.5f));
    EXPECT_TRUE(caption->gameObject()->activeSelf());
    ReleaseStartTile();
    EXPECT_FALSE(caption->gameObject()->activeSelf());
    // Counts the listeners after several reloads, so it also shows that the captions of the
    // earlier boards left the event.
    EXPECT_EQ(TileData::OnTileStartUp.Count(), 1u);  // only the board's own listener is left
}

// ---------------------------------------------------------------- what the player sees

std::filesystem::path ArtifactDir() {
    // The pictures go beside the test program, found through Linux's /proc link, or into the
    // working directory when the link can't be read. A failure to create the directory is not
    // reported here.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

struct Px {
    int r, g, b;
};

class HudScreenshot : public HudTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(HudScreenshot, ShowsScoreComboBarAndDiamondsReadablyAtEverySize) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    auto [w, h] = GetParam();
    // Screen, canvas and art scale are set before LoadBoard so that the board is built for this
    // size. The art is drawn at full scale for a height of 1920 and at half for 960.
    vk::Display::SetSize(w, h);
    vk::Canvas::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    vk::ProceduralArt::SetResolutionScale(static_cast<float>(h) / 1920.0f);
    LoadBoard();
    auto renderer = vk::Renderer::CreateOffscreen(w, h);
    ASSERT_NE(renderer, nullptr);
    vk::Sprites::InstallPass(*renderer);
    vk::GuiLayer gui(*renderer);
    hub->sessionData.song =
        std::make_shared<SongDataModel>(9, "Twinkle", "Traditional", "free", 0, "hot", "", "");
    StartSong(boardtest::EvenSong(12, 1, 0.3f));
    ReleaseStartTile();
    score = Find<GUIScore>();
    bar = Find<GUIStartInGame>();
    for (int i = 0; i < 5; ++i) Perfect();
    hub->sessionData.score = 1234;
    score->RefreshScore();
    // Null taps move the bar but are not judged, so the score text stays at 1234. With the five
    // perfects they make at least 12 taps, past the 8 needed for level 2.
    for (int i = 0; i < 7; ++i) TileData::OnTileTapped.Raise(nullptr);  // 12 groups: level 2 at 8 taps
    ASSERT_GE(bar->starLevel, 2);
    hub->sessionData.collectedDiamonds = 1;
    auto* bonus = ctrl->bonusController;
    bonus->bonusChance = 1;
    // Together with the chance of 1 this makes the next check place a bonus tile, so the diamond
    // count does not depend on luck.
    bonus->tilesSinceBonus = 49;
    bonus->CheckBonusTile(ctrl->activeTiles.at(0), 20, 0);
    ASSERT_TRUE(bonus->IsActiveTileBonus());
    bonus->tileBonus()->OnTileTap({0, 0, 0});  // the second diamond of the play
    EXPECT_EQ(bonus->collectDiamondText->text, "2");
    score->perfectGroup->UpdateStatus(true, 1234, true);  // a long run: four digits
    // A third of a second: long enough for the level's icons to pop in, and short of the 0.65 s
    // after which the badge starts to fade.
    Frames(20);
    renderer->RenderFrame();
    SDL_Surface* shot = renderer->ReadPixels();
    ASSERT_NE(shot, nullptr);
    renderer->SavePNG(
        (ArtifactDir() / ("hud_" + std::to_string(w) + "x" + std::to_string(h) + ".png")).string());
    auto at = [&](float fx, float fy) {
        int x = static_cast<int>(fx * static_cast<float>(w)),
            y = static_cast<int>(fy * static_cast<float>(h));
        const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
        Uint32 v = 0;
        // Rows are found by pitch, which may be larger than the width, and the raw pixel is
        // decoded through the surface's own format, so no channel order is assumed.
        std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
        return Px{r, g, b};
    };
    // Counts pixels of a box (fractions of the screen) that pass a test.
    auto count = [&](float x0, float y0, float x1, float y1, auto test) {
        int n = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x)
                n += test(at(static_cast<float>(x) / w, static_cast<float>(y) / h));
        return n;
    };
    auto paper = [](Px p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    auto gold = [](Px p) { return p.r > 200 && p.g > 140 && p.g < 210 && p.b < 120; };
    auto cyan = [](Px p) { return p.b > 180 && p.g > 160 && p.r < 120; };
    auto dark = [](Px p) { return p.r + p.g + p.b < 330; };
    // The pixel minimums are meant for 540x960 and grow with the screen: 400 becomes about 178 at
    // 360x640 and 1600 at 1080x1920.
    const float area = static_cast<float>(w * h) / (540.0f * 960.0f);
    // The bar: a dark glass panel at the top with its gold fill and lit markers.
    EXPECT_TRUE(dark(at(0.5f, 0.052f)) || gold(at(0.5f, 0.052f)));
    EXPECT_GT(count(0.12f, 0.035f, 0.9f, 0.07f, gold), 150 * area);
    // The score: light digits on dark glass, under the bar.
    EXPECT_GT(count(0.33f, 0.1f, 0.67f, 0.17f, paper), 400 * area);
    EXPECT_GT(count(0.33f, 0.1f, 0.67f, 0.17f, dark), 2000 * area);
    // The badge with the combo.
    EXPECT_GT(count(0.3f, 0.19f, 0.6f, 0.235f, gold), 150 * area);
    // Its combo starts clear of the word and ends inside the badge (520 wide on the 1080 canvas, round ends).
    auto light = [](Px p) { return p.b > 200 && p.g > 170 && p.r < 160; };
    // The start values lie outside the picture, so the first matching column replaces them.
    int wordEnd = -1, comboStart = w, comboEnd = -1;
    for (int x = 0; x < w; ++x)
        for (int y = static_cast<int>(0.19f * h); y < static_cast<int>(0.235f * h); ++y) {
            Px p = at(static_cast<float>(x) / w, static_cast<float>(y) / h);
            if (gold(p)) wordEnd = std::max(wordEnd, x);
            if (light(p)) comboStart = std::min(comboStart, x), comboEnd = std::max(comboEnd, x);
        }
    // Screen pixels in one unit of the 1080-wide canvas, so the limits below hold at each size.
    // The right limit of 780 units is pixel 390 on a 540-wide screen.
    const float px = static_cast<float>(w) / 1080.0f;
    EXPECT_GT(comboStart - wordEnd, 12 * px) << "PERFECT ends at " << wordEnd << ", X1234 starts at " << comboStart;
    EXPECT_LT(comboEnd, static_cast<int>((540 + 260 - 20) * px)) << "X1234 runs into the badge's round end";
    // The diamonds, top right.
    EXPECT_GT(count(0.76f, 0.1f, 0.97f, 0.16f, cyan), 60 * area);
    EXPECT_GT(count(0.76f, 0.1f, 0.97f, 0.16f, paper), 40 * area);  // its count
    // The level's stars pop over the board.
    EXPECT_GT(count(0.2f, 0.27f, 0.8f, 0.4f, gold), 2000 * area);
    SDL_FreeSurface(shot);
    // These settings are static and would otherwise carry this size over into the next test.
    vk::Display::SetSize(540, 960);
    vk::Canvas::SetScreenSize({540, 960});
    vk::ProceduralArt::SetResolutionScale(0);
}

TEST_F(HudTest, BeforeTheStartTheCaptionShowsTheSongAndTheBestOverTheBoard) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    Frame();
    vk::Canvas::SetScreenSize({540, 960});
    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    vk::Sprites::InstallPass(*renderer);
    vk::GuiLayer gui(*renderer);
    hub->sessionData.song = std::make_shared<SongDataModel>(
        9, "A Thousand Years Of Waltzing Rain Over The River", "Traditional", "free", 0, "hot", "", "");
    UserDataSong played;
    played.id = 9;
    played.score = 318;
    profile->user_data->song_data = std::vector<UserDataSong>{played};
    // The board is loaded again so that its caption is built from the long name and the stored
    // result set above.
    LoadBoard();
    StartSong(boardtest::EvenSong(12, 1, 0.3f));
    Frames(30);
    caption = Find<GUISong>();
    ASSERT_TRUE(caption->songNameScroll->isScrolling);  // too long for its box: it runs round
    renderer->RenderFrame();
    SDL_Surface* shot = renderer->ReadPixels();
    ASSERT_NE(shot, nullptr);
    renderer->SavePNG((ArtifactDir() / "hud_caption.png").string());
    auto at = [&](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
        Uint32 v = 0;
        std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
        return Px{r, g, b};
    };
    auto count = [&](int x0, int y0, int x1, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x, y));
        return n;
    };
    // The caption's glass panel (440 x 125 around (270, 420)) with a light name line and a blue best line.
    EXPECT_GT(count(60, 365, 480, 475, [](Px p) { return p.r + p.g + p.b < 330; }), 20000);
    EXPECT_GT(count(60, 385, 480, 420, [](Px p) { return p.r > 200 && p.g > 200 && p.b > 200; }), 300);
    EXPECT_GT(count(150, 430, 390, 465, [](Px p) { return p.b > 200 && p.r < 160; }), 150);
    // The running name is clipped to its box: the panel's margin left of it stays bare glass.
    EXPECT_EQ(count(54, 385, 70, 420, [](Px p) { return p.r > 150; }), 0);
    SDL_FreeSurface(shot);
}

// A name that fits (after stepping its size down) stands centred over the centred best line.
TEST_F(HudTest, TheCaptionsNameStandsCentredOverItsBestLine) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    Frame();
    vk::Canvas::SetScreenSize({540, 960});
    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    vk::Sprites::InstallPass(*renderer);
    vk::GuiLayer gui(*renderer);
    struct Case {
        const char* file;
        std::string song;
        // The short name may keep 56. The longer one must come out at 54 or less, which shows that
        // it was stepped down, while 34 is the floor for both.
        int largestSize;  // the size the name may keep at most
    } cases[] = {
        {"hud_caption_short.png", "Ode", 56},
        {"hud_caption_stepped_down.png", "Twinkle Twinkle Little Star", 54},  // the first song a player meets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        hub->sessionData.song = std::make_shared<SongDataModel>(9, c.song, "Traditional", "free", 0, "hot", "", "");
        LoadBoard();
        StartSong(boardtest::EvenSong(12, 1, 0.3f));
        Frames(30);
        caption = Find<GUISong>();
        ASSERT_NE(caption, nullptr);
        EXPECT_FALSE(caption->songNameScroll->isScrolling);
        EXPECT_LE(caption->songNameUI->fontSize, c.largestSize);
        EXPECT_GE(caption->songNameUI->fontSize, 34);
        // One renderer draws both cases, with a new board loaded in between.
        renderer->Invalidate();
        renderer->RenderFrame();
        SDL_Surface* shot = renderer->ReadPixels();
        ASSERT_NE(shot, nullptr);
        renderer->SavePNG((ArtifactDir() / c.file).string());
        auto at = [&](int x, int y) {
            const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
            Uint32 v = 0;
            std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
            Uint8 r, g, b, a;
            SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
            return Px{r, g, b};
        };
        // The first and last inked columns of a line inside the panel (50..490).
        auto span = [&](int y0, int y1, auto ink) {
            // A line without ink returns 540 and -1, which the ASSERT_LT checks below catch before
            // any middle is worked out.
            int first = 540, last = -1;
            for (int y = y0; y < y1; ++y)
                for (int x = 50; x < 490; ++x)
                    if (ink(at(x, y))) first = std::min(first, x), last = std::max(last, x);
            return std::pair{first, last};
        };
        // The two rows of text are told apart by height as well as colour: the name is near white,
        // the best line blue.
        auto [nameFrom, nameTo] = span(380, 420, [](Px p) { return p.r > 200 && p.g > 200 && p.b > 200; });
        auto [bestFrom, bestTo] = span(432, 466, [](Px p) { return p.b > 200 && p.r < 160; });
        ASSERT_LT(nameFrom, nameTo);
        ASSERT_LT(bestFrom, bestTo);
        // Both about the panel's middle (x 270), within the glyphs' own side bearings.
        EXPECT_NEAR((nameFrom + nameTo) / 2.0, 270, 4) << "name inked from " << nameFrom << " to " << nameTo;
        EXPECT_NEAR((bestFrom + bestTo) / 2.0, 270, 4) << "best inked from " << bestFrom << " to " << bestTo;
        // The whole name shows, clear of the panel's 48-unit margins.
        EXPECT_GE(nameFrom, 50 + 24);
        // At 540 pixels for 1080 units the 48-unit margin is 24 pixels, so the name must stay
        // within columns 74 to 466.
        EXPECT_LE(nameTo, 490 - 24);
        SDL_FreeSurface(shot);
    }
}

// All three sizes have the same 9:16 shape, so the boxes given as fractions of the screen cover
// the same parts of the HUD in each.
INSTANTIATE_TEST_SUITE_P(Sizes, HudScreenshot,
                         ::testing::Values(std::pair{540, 960}, std::pair{360, 640}, std::pair{1080, 1920}));

}  // namespace
