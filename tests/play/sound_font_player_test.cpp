/*
 * Plays note groups through the player's sixteen voices on the null audio output, and checks which
 * clips sound, at what volume and speed, and from which frame. Raising OnNoteParsed fills the
 * player's clip table by pitch; PlayGroupNotes or a raised OnTileTapped then starts voices from
 * that table, so a song has to be announced before its notes can be heard. The output moves on
 * when a test pulls frames from the mixer. The events and the controller instance are static,
 * which is why the fixture clears the instance again and one test counts the listeners.
 */
#include "play/sound_font_player.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/audio/audio.hpp"
#include "platform/engine/random.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_data.hpp"
#include "play/tile_kinds.hpp"
#include "support/test_support.hpp"

namespace {

std::shared_ptr<NoteData> Note(uint8_t pitch, float time, float volume = 0.8f) {
    auto n = std::make_shared<NoteData>();
    n->pitch = pitch;
    n->timeAppear = time;
    n->volume = volume;
    n->totalTick = 48;
    return n;
}

// The list is set even when it is empty, which makes a silent twin. A NoteGroup built directly
// with false stands for the other case, a group with no list.
std::shared_ptr<NoteGroup> Group(float time, NoteList notes) {
    auto g = std::make_shared<NoteGroup>(true);
    g->timeAppearGroup = time;
    g->notes = std::move(notes);
    return g;
}

// First output frame that is not silent, or -1.
int FirstSound(const std::vector<float>& stereo) {
    // Left and right samples alternate, so frame i has its left sample at 2 * i. Only the left one
    // is looked at, and the result counts frames, not floats.
    for (std::size_t i = 0; i < stereo.size() / 2; ++i)
        if (stereo[2 * i] != 0.0f) return static_cast<int>(i);
    return -1;
}

class SoundFontPlayerTest : public vktest::EngineTest {
  protected:
    SoundFontPlayerTest() {
        vk::AudioSystem::Stop();
        vk::AudioSystem::StartNull();
        player = vk::CreateObject("SoundFontPlayer")->AddComponent<SoundFontPlayer>();
        ctrl = vk::CreateObject("GamePlay")->AddComponent<GamePlayCtrl>();
        // Set by hand so that the player can read the loop speed from this controller. The pointer
        // is static and outlives the fixture, so the destructor resets it.
        GamePlayCtrl::instance = ctrl;
    }
    ~SoundFontPlayerTest() override {
        GamePlayCtrl::instance = nullptr;
        vk::AudioSystem::Stop();
    }
    // Mixes the next frames into a zeroed stereo buffer, two floats to a frame. Each call
    // continues where the last one ended, so the frame numbers in a test count from its latest
    // pull.
    std::vector<float> Pull(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
        EXPECT_TRUE(vk::AudioSystem::Mix(out.data(), frames));
        return out;
    }
    int PlayingCount() const {
        int n = 0;
        for (auto* v : player->aus) n += v->isPlaying() ? 1 : 0;
        return n;
    }
    SoundFontPlayer* player = nullptr;
    GamePlayCtrl* ctrl = nullptr;
};

TEST_F(SoundFontPlayerTest, BuildsSixteenIdleVoicesAsNamedChildren) {
    ASSERT_EQ(player->aus.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(player->gameObject()->GetChild(i)->name, std::to_string(i));
        EXPECT_EQ(player->aus[i]->gameObject(), player->gameObject()->GetChild(i));
        EXPECT_FALSE(player->aus[i]->isPlaying());
        EXPECT_FALSE(player->aus[i]->loop());
    }
    Frame();
    EXPECT_EQ(PlayingCount(), 0);  // no voice starts by itself
}

TEST_F(SoundFontPlayerTest, LoadsEachPitchOncePerSongAndDropsTheLastSong) {
    NoteGroupList song{Group(0, {Note(60, 0), Note(64, 0)}), Group(1, {Note(60, 1)}),
                       Group(2, {})};                   // a silent twin
    auto backing = std::make_shared<NoteGroup>(false);  // no notes list at all
    song.push_back(backing);
    GamePlayCtrl::OnNoteParsed.Raise(song);
    // Three notes but two pitches: 60 appears in both groups and gets one entry. The empty group
    // and the group without a list add nothing.
    EXPECT_EQ(player->dic_clip.size(), 2u);
    ASSERT_TRUE(player->dic_clip.at(60));
    auto first = player->dic_clip.at(60);

    // Key 5 has no sample: an empty entry, and no line about it.
    GamePlayCtrl::OnNoteParsed.Raise({Group(0, {Note(5, 0), Note(72, 0)})});
    // The table holds 5 and 72 now; 60 and 64 went with the song before.
    EXPECT_EQ(player->dic_clip.size(), 2u);
    EXPECT_FALSE(player->dic_clip.contains(60));
    EXPECT_TRUE(player->dic_clip.contains(5));
    EXPECT_FALSE(player->dic_clip.at(5));
    EXPECT_TRUE(player->dic_clip.at(72));
    EXPECT_TRUE(log.Lines().empty());

    // A pitch the next song shares keeps its clip rather than being read again.
    auto shared = player->dic_clip.at(72);
    GamePlayCtrl::OnNoteParsed.Raise({Group(0, {Note(72, 0), Note(60, 0)})});
    EXPECT_EQ(player->dic_clip.at(72), shared);
    ASSERT_TRUE(player->dic_clip.at(60));
    EXPECT_EQ(player->dic_clip.size(), 2u);
}

// A new play screen's player finds the last song's samples decoded.
TEST_F(SoundFontPlayerTest, ANewPlayersSongTakesTheLastSongsClips) {
    GamePlayCtrl::OnNoteParsed.Raise({Group(0, {Note(60, 0), Note(64, 0)})});
    auto sixty = player->dic_clip.at(60);
    ASSERT_TRUE(sixty);
    auto* next = vk::CreateObject("NextPlayer")->AddComponent<SoundFontPlayer>();
    // Called directly because the fixture's player listens to OnNoteParsed as well, and raising
    // the event would load this song into both.
    next->LoadNoteClips({Group(0, {Note(60, 0), Note(67, 0)})});
    EXPECT_EQ(next->dic_clip.at(60), sixty);
    ASSERT_TRUE(next->dic_clip.at(67));
    EXPECT_NE(next->dic_clip.at(67), sixty);
}

TEST_F(SoundFontPlayerTest, SilentCasesPlayNothing) {
    // Pitch 5 gets an entry without a clip and 61 gets no entry, so the first two cases take
    // different ways to silence.
    GamePlayCtrl::OnNoteParsed.Raise({Group(0, {Note(5, 0), Note(60, 0)})});
    struct Case {
        const char* name;
        std::shared_ptr<NoteGroup> group;
    } cases[] = {
        {"pitch without a sample", Group(0, {Note(5, 0)})},
        {"pitch not in the song", Group(0, {Note(61, 0)})},
        {"silent twin", Group(0, {})},
        {"backing-track group", std::make_shared<NoteGroup>(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->PlayGroupNotes(*c.group);
        EXPECT_EQ(PlayingCount(), 0);
        // Looks at the output as well as the voice states: 480 frames are 10 ms at 48 kHz.
        EXPECT_EQ(FirstSound(Pull(480)), -1);
    }
}

TEST_F(SoundFontPlayerTest, OffsetsAreCompressedByTheLoopSpeed) {
    ctrl->speedAddToLoop = 2.0f;
    GamePlayCtrl::OnNoteParsed.Raise({Group(10, {Note(60, 10, 0.5f), Note(67, 10.2f, 0.25f)})});
    // The group played is not the object that was announced: the song supplies the clips, while
    // the start offset and volume come from the group passed in.
    player->PlayGroupNotes(*Group(10, {Note(60, 10, 0.5f)}));
    ASSERT_EQ(PlayingCount(), 1);
    EXPECT_EQ(FirstSound(Pull(64)), 0);  // offset 0: at once
    EXPECT_FLOAT_EQ(player->aus[0]->volume(), 0.5f);
    EXPECT_FLOAT_EQ(player->aus[0]->pitch(), 2.0f);
    // Frees voice 0 so that the next note lands on it again and the checks below can keep looking
    // at index 0.
    player->aus[0]->Stop();

    // 0.2 s into the group at twice the speed: after 0.1 s (4800 frames).
    player->PlayGroupNotes(*Group(10, {Note(67, 10.2f, 0.25f)}));
    // A voice waiting for its start already counts as playing, though its first 4800 frames are
    // silent.
    ASSERT_TRUE(player->aus[0]->isPlaying());
    EXPECT_FLOAT_EQ(player->aus[0]->pitch(), 2.0f);
    EXPECT_FLOAT_EQ(player->aus[0]->volume(), 0.25f);
    EXPECT_EQ(player->aus[0]->clip(), player->dic_clip.at(67));
    // One frame of slack, since 10.2f is not exactly 10.2 and the offset may round to either side.
    EXPECT_NEAR(FirstSound(Pull(6000)), 4800, 1);
}

TEST_F(SoundFontPlayerTest, ASeventeenthNoteCutsARandomVoice) {
    NoteList notes;
    // Pitches 40 to 56. The first sixteen fill the voices, and 56 is the one too many.
    for (int k = 0; k < 17; ++k) notes.push_back(Note(static_cast<uint8_t>(40 + k), 0));
    GamePlayCtrl::OnNoteParsed.Raise({Group(0, notes)});
    std::set<int> cut;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        // With all voices free, the sixteen notes take them in order, so voice i holds pitch 40 +
        // i before the cut.
        for (auto* v : player->aus) v->Stop();
        player->PlayGroupNotes(*Group(0, NoteList(notes.begin(), notes.begin() + 16)));
        ASSERT_EQ(PlayingCount(), 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(player->aus[i]->clip(), player->dic_clip.at(40 + i));

        // Draws the number the player is about to draw, then seeds again so that it gets the same
        // one. This holds only while the player's first draw for the extra note is Range(0, 16).
        vk::Random::Seed(seed);
        int expected = vk::Random::Range(0, 16);
        vk::Random::Seed(seed);
        player->PlayGroupNotes(*Group(0, {notes[16]}));
        EXPECT_EQ(PlayingCount(), 16);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(player->aus[i]->clip(), player->dic_clip.at(i == expected ? 56 : 40 + i)) << i;
        cut.insert(expected);
    }
    EXPECT_GT(cut.size(), 1u);  // not always the same voice
}

TEST_F(SoundFontPlayerTest, ATileTapSoundsItsGroupAndNothingWithoutOne) {
    GamePlayCtrl::OnNoteParsed.Raise({Group(0, {Note(60, 0), Note(64, 0)})});
    auto* tile = vk::CreateObject("tile")->AddComponent<TileData>();
    TileData::OnTileTapped.Raise(tile);  // no group, as on the start tile
    EXPECT_EQ(PlayingCount(), 0);
    tile->noteData = Group(0, {Note(60, 0), Note(64, 0)});
    TileData::OnTileTapped.Raise(tile);
    EXPECT_EQ(PlayingCount(), 2);
    EXPECT_EQ(player->aus[0]->clip(), player->dic_clip.at(60));
    EXPECT_EQ(player->aus[1]->clip(), player->dic_clip.at(64));
}

TEST_F(SoundFontPlayerTest, LeavesTheEventsWhenDestroyed) {
    // Counted while the fixture's player is joined, so its destruction must lower each count by
    // exactly one. A listener left behind would be called on a destroyed component.
    auto parsed = GamePlayCtrl::OnNoteParsed.Count();
    auto tapped = TileData::OnTileTapped.Count();
    vk::DestroyImmediate(player->gameObject());
    Frame();
    EXPECT_EQ(GamePlayCtrl::OnNoteParsed.Count(), parsed - 1);
    EXPECT_EQ(TileData::OnTileTapped.Count(), tapped - 1);
}

TEST_F(SoundFontPlayerTest, TheBonusTilesTapLeavesItsNeighboursNotesToTheNeighbour) {
    auto group = Group(0, {Note(60, 0)});
    GamePlayCtrl::OnNoteParsed.Raise({group});
    auto* bonus = vk::CreateObject("Bonus")->AddComponent<TileBonus>();
    // Both tiles hold the same group. If the bonus tile sounded it too, tapping the two would play
    // its notes twice.
    bonus->noteData = group;
    TileData::OnTileTapped.Raise(bonus);
    EXPECT_EQ(PlayingCount(), 0);
    auto* tile = vk::CreateObject("Tile")->AddComponent<TileShort>();
    tile->noteData = group;
    TileData::OnTileTapped.Raise(tile);
    EXPECT_EQ(PlayingCount(), 1);
}

}  // namespace
