/*
 * Gathers notes into groups and checks the result in the two modes: chords with a main note each,
 * and one group per note for a backing track. GroupMidiNotes first collects notes that start close
 * together, then stretches each main note to the next group, and last puts a silent twin behind
 * groups that contain a short note. It expects notes in time order, which is why a merged song
 * passes through SortNotesByTime first. Notes are shared pointers, so the tests can tell a shared
 * record from a copy by comparing pointers.
 */
#include "play/note_groups.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "play/midi_builder.hpp"

using namespace miditest;

namespace {

// 480 ticks per quarter note at 120 beats per minute.
const float kTick = 500000.0f / 1000000.0f / 480.0f;

std::shared_ptr<NoteData> Note(float time, int ticks, uint8_t pitch = 60) {
    auto n = std::make_shared<NoteData>();
    n->pitch = pitch;
    n->timeAppear = time;
    n->totalTick = ticks;
    n->duration = static_cast<float>(ticks) * kTick;
    n->volume = 0.5f;
    return n;
}

// Pitches count up from 40, so in these short lists none is 60 and a main note's pitch cannot have
// come from its chord.
NoteList Notes(std::initializer_list<float> times, int ticks = 100) {
    NoteList out;
    uint8_t pitch = 40;
    for (float t : times) out.push_back(Note(t, ticks, pitch++));
    return out;
}

// A group without a note list counts as 0, just like one with an empty list; silent twins
// therefore show up as 0.
std::vector<size_t> Sizes(const NoteGroupList& groups) {
    std::vector<size_t> out;
    for (const auto& g : groups) out.push_back(g->notes ? g->notes->size() : 0);
    return out;
}

}  // namespace

TEST(NoteGroups, ChordWindowGathersNotesFromTheFirstRemainingOne) {
    // 48 ticks are 0.05 s, and four fifths of that is 0.04 s. The boundary cases depend on the
    // exact float, so the factors must stay in this order.
    const float w = kTick * 48.0f * 0.8f;
    EXPECT_NEAR(w, 0.04f, 1e-6f);
    // The window is measured from the first note of a group and does not slide. In the chain of
    // three the last note is 0.7 w after the second but 1.4 w after the first, so it opens a new
    // group. In the last case the window from 2.0 ends at 2.04 and leaves 2.05 outside.
    struct Case {
        const char* name;
        NoteList notes;
        std::vector<size_t> sizes;
    } cases[] = {
        {"30 ms apart share a group", Notes({0.0f, 0.030f}), {2}},
        {"50 ms apart do not", Notes({0.0f, 0.050f}), {1, 1}},
        {"exactly the window joins", Notes({0.0f, w}), {2}},
        {"just past the window", Notes({0.0f, std::nextafter(w, 1.0f)}), {1, 1}},
        {"chain of three", Notes({0.0f, 0.7f * w, 1.4f * w}), {2, 1}},
        {"later in the song", Notes({2.0f, 2.001f, 2.03f, 2.05f, 2.06f}), {3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteGroupList groups = GroupMidiNotes(c.notes, 48, kTick);
        ASSERT_EQ(Sizes(groups), c.sizes);
        // Runs on across the groups, so each note of the input is matched once.
        size_t k = 0;
        for (const auto& g : groups) {
            // The group's notes are the merged list's records, in list order.
            for (const auto& n : *g->notes) EXPECT_EQ(n, c.notes[k++]);
            const float first = g->notes->front()->timeAppear;
            EXPECT_EQ(g->timeAppearGroup, first);
            EXPECT_EQ(g->mainNote->timeAppear, first);
            EXPECT_EQ(g->mainNote->pitch, 60);
            EXPECT_EQ(g->mainNote->volume, 1.0f);
            // The main note is a record of its own, so stretching it leaves the song's notes as
            // they were.
            for (const auto& n : *g->notes) EXPECT_NE(n, g->mainNote);
        }
    }
}

TEST(NoteGroups, MainNotesReachToTheNextGroupRoundingHalvesToEven) {
    // Ticks of 1/1024 s keep every time exact, so the gaps are exactly 100.5 and 101.5 ticks.
    const float tick = 1.0f / 1024.0f;
    NoteList notes = {Note(0.0f, 30), Note(100.5f * tick, 30), Note(202.0f * tick, 30)};
    NoteGroupList groups = GroupMidiNotes(notes, 48, tick);
    // Notes of 30 ticks are not short at 48 ticks per tile: no twins.
    ASSERT_EQ(groups.size(), 3u);
    // Only totalTick is rounded, and ties go to the even number: 100.5 gives 100 and 101.5 gives
    // 102. The duration keeps the fraction. The last group has no successor and gets one tile of
    // 48 ticks.
    struct Expect {
        float duration;
        int ticks;
    } expect[] = {{100.5f * tick, 100}, {101.5f * tick, 102}, {48.0f * tick, 48}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i]->mainNote->duration, expect[i].duration);
        EXPECT_EQ(groups[i]->mainNote->totalTick, expect[i].ticks);
        EXPECT_EQ(groups[i]->notes->front()->totalTick, 30);  // the notes keep their own lengths
    }
}

TEST(NoteGroups, SilentTwinFollowsAGroupWithAShortNote) {
    // Short means at most half a tile. For 48 the limit is 24; for 47 it is 23.5, so 23 is short
    // and 24 is not.
    struct Case {
        int tickPerTile;
        int shortest;
        bool twin;
    } cases[] = {{48, 24, true}, {48, 25, false}, {47, 23, true}, {47, 24, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tickPerTile << " ticks per tile, note of " << c.shortest);
        // The short note shares its group with a long one: any short note counts.
        NoteList notes = {Note(0.0f, 200, 60), Note(0.001f, c.shortest, 64), Note(1.0f, 200, 67)};
        NoteGroupList groups = GroupMidiNotes(notes, c.tickPerTile, kTick);
        ASSERT_EQ(groups.size(), c.twin ? 3u : 2u);
        if (!c.twin) continue;
        const auto& twin = groups[1];
        EXPECT_EQ(twin->mainNote, groups[0]->mainNote);  // shared, so the pair always matches
        ASSERT_TRUE(twin->notes.has_value());
        // Empty but present, unlike backing-track groups, which have no list at all.
        EXPECT_TRUE(twin->notes->empty());
        EXPECT_EQ(twin->timeAppearGroup, groups[0]->mainNote->timeAppear);
        // Twins come after the lengths, so the twin is as long as its group.
        EXPECT_EQ(twin->mainNote->totalTick, RoundHalfEvenToInt(1.0f / kTick));
        EXPECT_EQ(groups[2]->notes->front(), notes[2]);
    }
}

TEST(NoteGroups, TwinsNeverFollowTheLastGroup) {
    // Short, long, short, short (last): twins after the first and the third only.
    NoteList notes = {Note(0.0f, 10), Note(1.0f, 100), Note(2.0f, 10), Note(3.0f, 10)};
    NoteGroupList groups = GroupMidiNotes(notes, 48, kTick);
    // The zeros at positions 1 and 4 are the twins. The last note is short too, but nothing comes
    // after its group.
    ASSERT_EQ(Sizes(groups), (std::vector<size_t>{1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(groups[1]->mainNote, groups[0]->mainNote);
    EXPECT_EQ(groups[4]->mainNote, groups[3]->mainNote);
    EXPECT_EQ(groups[5]->notes->front(), notes[3]);

    // One gathered group: it keeps one step and gets no twin.
    NoteGroupList one = GroupMidiNotes(Notes({0.5f, 0.51f}, 5), 48, kTick);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->mainNote->totalTick, 48);
    EXPECT_EQ(one[0]->mainNote->duration, 48.0f * kTick);
    EXPECT_EQ(one[0]->mainNote->timeAppear, 0.5f);
}

TEST(NoteGroups, TickPerTileOfZeroOrLessIsTakenAs48) {
    EXPECT_EQ(TickPerTileOrDefault(30), 30);
    for (int tpt : {0, -5}) {
        SCOPED_TRACE(tpt);
        EXPECT_EQ(TickPerTileOrDefault(tpt), 48);
        // 0.039 s lies inside the window of 48 ticks; 24-tick notes are short at 48.
        NoteList notes = {Note(0.0f, 24), Note(0.039f, 24), Note(1.0f, 24)};
        NoteGroupList groups = GroupMidiNotes(notes, tpt, kTick);
        // A window computed from 0 or -5 ticks would have split the first two notes.
        ASSERT_EQ(Sizes(groups), (std::vector<size_t>{2, 0, 1}));
        EXPECT_EQ(groups[2]->mainNote->totalTick, 48);
    }
}

TEST(NoteGroups, EmptyInputGivesNoGroups) {
    EXPECT_TRUE(GroupMidiNotes({}, 48, kTick).empty());
    EXPECT_TRUE(GroupBackingTrackNotes({}).empty());
}

// Here the main note is the song's own record, with its length unchanged. Notes at the same time
// stay apart, and the group time is 0 even for the note at 2 s.
TEST(NoteGroups, BackingTrackModeMakesOneGroupPerNote) {
    NoteList notes = {Note(0.0f, 10), Note(0.0f, 20), Note(0.01f, 30), Note(2.0f, 40)};
    NoteGroupList groups = GroupBackingTrackNotes(notes);
    ASSERT_EQ(groups.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i]->mainNote, notes[i]);
        EXPECT_FALSE(groups[i]->notes.has_value());
        EXPECT_EQ(groups[i]->timeAppearGroup, 0.0f);
        EXPECT_EQ(groups[i]->mainNote->totalTick, static_cast<int>(i + 1) * 10);
    }
}

TEST(NoteGroups, SortIsStableByTime) {
    // Enough notes that an unstable sort would reorder equal times.
    NoteList notes;
    for (int i = 0; i < 300; ++i) {
        // The times cycle through 0, 0.5 and 1 s, so 100 notes share each of them.
        auto n = Note(static_cast<float>((i * 7) % 3) * 0.5f, 10);
        n->totalTick = i;  // the merged order
        notes.push_back(n);
    }
    SortNotesByTime(notes);
    for (size_t i = 1; i < notes.size(); ++i) {
        ASSERT_LE(notes[i - 1]->timeAppear, notes[i]->timeAppear);
        if (notes[i - 1]->timeAppear == notes[i]->timeAppear) {
            // totalTick holds the original position here, so it has to rise strictly among notes
            // of equal time.
            ASSERT_LT(notes[i - 1]->totalTick, notes[i]->totalTick) << i;
        }
    }
}

TEST(NoteGroups, GroupsKeepTheirNotesAfterTheSongDataIsGone) {
    NoteGroupList groups;
    {
        MidiBuilder b(480);
        b.Track();
        // Twelve notes are enough for CombieTrack, which drops tracks of fewer than ten. Starts
        // lie at least 50 ticks apart while the window is 38.4, so each note forms its own group:
        // 12 groups and 11 twins.
        for (int i = 0; i < 12; ++i) {
            const auto key = static_cast<uint8_t>(60 + i);
            b.On(40, key).Off(static_cast<uint32_t>(10 + i), key);
        }
        Bytes bytes = b.Build();
        auto midi = MidiToNotes::Midi2Notes(bytes);
        ASSERT_TRUE(midi);
        NoteList merged = midi->CombieTrack();
        SortNotesByTime(merged);
        // The song and the merged list end with this block; from then on the groups' shared
        // pointers are what keeps the notes alive.
        groups = GroupMidiNotes(merged, 48, midi->tickDuration);
    }
    // Notes of 10 to 21 ticks are short: every group but the last has a twin.
    ASSERT_EQ(groups.size(), 23u);
    EXPECT_EQ(groups[0]->notes->front()->pitch, 60);
    EXPECT_EQ(groups[0]->notes->front()->totalTick, 10);
    EXPECT_EQ(groups[1]->mainNote->totalTick, groups[0]->mainNote->totalTick);
    EXPECT_EQ(groups[22]->notes->front()->pitch, 71);
}

TEST(NoteGroups, GroupsAsJson) {
    // The 10-tick note is short, but its group is the last one and gets no twin, so the list has
    // two entries after the next line.
    NoteGroupList groups = GroupMidiNotes(Notes({0.0f}, 10), 48, kTick);
    groups.push_back(GroupBackingTrackNotes(Notes({1.0f}))[0]);
    auto j = ToJson(groups);
    ASSERT_EQ(j.size(), 2u);
    std::vector<std::string> keys;
    for (auto& [k, v] : j[0].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"timeAppearGroup", "mainNote", "notes"}));
    EXPECT_EQ(j[0]["notes"].size(), 1u);
    EXPECT_EQ(j[0]["mainNote"]["totalTick"], 48);
    EXPECT_TRUE(j[1]["notes"].is_null());
}
