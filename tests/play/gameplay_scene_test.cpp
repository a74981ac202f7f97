// The "GamePlay" scene with a built-in song, as the player would get it.
#include "gameplay_fixture.hpp"
#include "platform/data/resources.hpp"
#include "play/sound_font_player.hpp"

namespace {

using boardtest::BoardTest;

TEST_F(BoardTest, TheTutorialSongPlaysItselfIntoItsSecondLoop) {
    auto midi = vk::LoadResourceBytes("Songs/9TwinkleTwinkleLittleStarTraditional.mid");
    ASSERT_TRUE(midi);
    ctrl->autoPlay = true;
    ASSERT_TRUE(ctrl->OnInitMidiFile(*midi, 48, true));  // piano only: tiles sound their own notes
    const int groups = static_cast<int>(ctrl->list_group_notes.size());
    ASSERT_GE(groups, 50);
    auto* piano = vk::GameObject::Find("SoundFontPlayer")->GetComponent<SoundFontPlayer>();
    EXPECT_FALSE(piano->dic_clip.empty());  // loaded before the play starts
    ctrl->OnGamePlayStart();
    ASSERT_EQ(ctrl->gameState, GameState::Playing);

    int misses = 0;
    auto token = GamePlayCtrl::OnGameMissTile.Join([&] { ++misses; });
    bool sounded = false;
    int frames = 0;
    // The last group's tile passing the bottom tapped starts the second loop.
    ASSERT_TRUE(RunUntil(
        [&] {
            ++frames;
            for (auto* v : piano->aus) sounded = sounded || v->isPlaying();
            return ctrl->speedAddToLoop > 1.0f;
        },
        7200));
    GamePlayCtrl::OnGameMissTile.Leave(token);
    EXPECT_FLOAT_EQ(ctrl->speedAddToLoop, 1.2f);
    EXPECT_EQ(ctrl->nextGroupIndex, 0);
    EXPECT_EQ(misses, 0);
    EXPECT_TRUE(sounded);
    EXPECT_LT(frames, 7200);
    // The second loop spawns from group 0 again.
    Frame();
    ASSERT_FALSE(ctrl->activeTiles.empty());
    EXPECT_EQ(ctrl->activeTiles.front()->note_index, 0);
}

}  // namespace
