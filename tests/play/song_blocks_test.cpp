// Large song blocks kept for the next song, and songs read one after another
// on reused storage.
#include <gtest/gtest.h>

#include "play/midi_builder.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"
#include "play/song_blocks.hpp"

using namespace miditest;

namespace {

class SongBlocksTest : public ::testing::Test {
  protected:
    void SetUp() override { song_blocks::Release(); }
    void TearDown() override { song_blocks::Release(); }
};

TEST_F(SongBlocksTest, ALargeBlockGoesToTheNextTakeThatFitsAndSmallOnesToTheHeap) {
    if (!song_blocks::Keeps()) GTEST_SKIP() << "blocks are not kept under AddressSanitizer";
    const size_t big = 4 * song_blocks::kMinBytes;
    void* a = song_blocks::Take(big);
    song_blocks::Give(a, big);
    EXPECT_EQ(song_blocks::KeptBytes(), big);
    // Less than half of it: not worth the waste.
    void* small = song_blocks::Take(big / 2 - 1);
    EXPECT_NE(small, a);
    song_blocks::Give(small, big / 2 - 1);
    // A little smaller takes the kept one.
    void* b = song_blocks::Take(big - 100);
    EXPECT_EQ(b, a);
    // Given back with the size it was taken for, it is kept at its own size.
    song_blocks::Give(b, big - 100);
    EXPECT_EQ(song_blocks::KeptBytes(), big + big / 2 - 1);

    void* tiny = song_blocks::Take(100);
    song_blocks::Give(tiny, 100);
    EXPECT_EQ(song_blocks::KeptBytes(), big + big / 2 - 1);
}

TEST_F(SongBlocksTest, KeptBlocksNeverPassTheCapOldestFreedFirst) {
    if (!song_blocks::Keeps()) GTEST_SKIP() << "blocks are not kept under AddressSanitizer";
    const size_t size = song_blocks::kMaxKeptBytes / 3 + 1;
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(song_blocks::Take(size));
    for (void* b : blocks) song_blocks::Give(b, size);
    EXPECT_EQ(song_blocks::KeptBytes(), 2 * size);
    // The two newest are the ones kept.
    void* x = song_blocks::Take(size);
    void* y = song_blocks::Take(size);
    EXPECT_TRUE((x == blocks[2] && y == blocks[3]) || (x == blocks[3] && y == blocks[2]));
    song_blocks::Give(x, size);
    song_blocks::Give(y, size);
}

// Two long songs of different shapes, read and grouped in turn, each on the
// other's freed storage, read the same as the first time.
TEST_F(SongBlocksTest, SongsReadInTurnOnReusedStorageStayTheirOwn) {
    auto song = [](int tracks, int notes, uint8_t key) {
        MidiBuilder b(96);
        b.Track().Tempo(0, 500000);
        for (int t = 0; t < tracks; ++t) {
            b.Track().Name(0, "Track " + std::to_string(t));
            for (int i = 0; i < notes; ++i) {
                b.On(static_cast<uint32_t>(i % 3), static_cast<uint8_t>(key + i % 12), 90);
                b.Off(static_cast<uint32_t>(5 + i % 7), static_cast<uint8_t>(key + i % 12));
            }
        }
        return b.Build();
    };
    // Each large enough that its records take a kept block.
    const Bytes first = song(5, 12000, 40), second = song(2, 24000, 70);
    auto read = [](const Bytes& bytes) {
        auto midi = MidiToNotes::Midi2Notes(bytes);
        EXPECT_TRUE(midi);
        NoteGroupList groups = GroupSongNotes(*midi, 48, true);
        std::string text = midi->ToString();
        for (const auto& g : groups) text += std::to_string(g->timeAppearGroup) + "," + std::to_string(g->notes->size()) + ";";
        return std::make_pair(midi->tracks->size(), text);
    };
    const auto a = read(first), b = read(second);
    EXPECT_EQ(a.first, 6u);
    EXPECT_EQ(b.first, 3u);
    if (song_blocks::Keeps()) {
        EXPECT_GT(song_blocks::KeptBytes(), 0u);
    }
    EXPECT_EQ(read(first), a);
    EXPECT_EQ(read(second), b);
    EXPECT_EQ(read(first), a);
}

}  // namespace
