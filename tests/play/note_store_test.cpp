// The song's notes in one store: the one-pass reading, the board's grouping
// in one go, and what keeps the records alive.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "play/json_out.hpp"
#include "play/midi_builder.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"
#include "support/test_support.hpp"

using namespace miditest;

namespace {

// Four tracks with chords, overlaps, equal start times across tracks, a track
// too short to merge and notes before the only tempo event.
Bytes Song() {
    MidiBuilder b(96);
    b.Track().Name(0, "Right");
    for (int i = 0; i < 14; ++i) {
        const auto key = static_cast<uint8_t>(60 + i % 5);
        b.On(0, key, 90).On(0, static_cast<uint8_t>(key + 4), 70).On(0, static_cast<uint8_t>(key + 7), 50);
        b.Off(static_cast<uint32_t>(6 + i * 3), key).Off(0, static_cast<uint8_t>(key + 4)).Off(3, static_cast<uint8_t>(key + 7));
    }
    b.Track().Name(0, "Left").TimeSignature(0, 3, 3);
    b.On(0, 36).On(20, 43);
    for (int i = 0; i < 12; ++i) b.Off(10, 36).On(0, 36).Off(4, 43).On(9, 43);
    b.Off(5, 36).Off(0, 43);
    b.Track();
    AddNotes(b, 5, 80);
    b.Track().Tempo(0, 400000).Tempo(30, 900000);
    for (int i = 0; i < 11; ++i) b.On(static_cast<uint32_t>(i ? 17 : 0), 72).Off(24, 72);
    return b.Build();
}

float Tick(uint32_t micros, int division) {
    return static_cast<float>(micros) / 1000000.0f / static_cast<float>(division);
}

}  // namespace

TEST(NoteStore, NotesBeforeTheFirstTempoTakeItsTickLength) {
    // The first tempo comes in the last track, after two tracks of notes.
    Bytes bytes = Song();
    auto midi = MidiToNotes::Midi2Notes(bytes);
    ASSERT_TRUE(midi);
    const float tick = Tick(400000, 96);
    EXPECT_EQ(midi->tickDuration, tick);
    EXPECT_EQ(midi->bpm, 300);  // 150 beats of a quarter in 3/8
    auto file = MidiParser::MidiFile::Parse(bytes);
    ASSERT_TRUE(file);
    ASSERT_EQ(midi->tracks->size(), file->tracks().size());
    // The one pass gives what pairing each track's events gives.
    for (size_t t = 0; t < file->tracks().size(); ++t) {
        SCOPED_TRACE(t);
        const NoteSpan expected = MidiToNotes::Evt2NoteTime(file->tracks()[t].events, tick);
        const NoteSpan& got = *midi->tracks->at(t).notes;
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i]->pitch, expected[i]->pitch);
            EXPECT_EQ(got[i]->timeAppear, expected[i]->timeAppear);
            EXPECT_EQ(got[i]->duration, expected[i]->duration);
            EXPECT_EQ(got[i]->volume, expected[i]->volume);
            EXPECT_EQ(got[i]->totalTick, expected[i]->totalTick);
        }
    }
    EXPECT_EQ(midi->tracks->at(0).notes->at(1)->timeAppear, 0.0f);
    EXPECT_EQ(midi->tracks->at(0).notes->at(3)->timeAppear, 9.0f * tick);
}

TEST(NoteStore, GroupingInOneGoMatchesTheSeparateSteps) {
    Bytes bytes = Song();
    auto midi = MidiToNotes::Midi2Notes(bytes);
    ASSERT_TRUE(midi);
    for (bool midiSound : {true, false}) {
        for (int tickPerTile : {48, 7, 0}) {
            SCOPED_TRACE(testing::Message() << (midiSound ? "midi sound " : "backing ") << tickPerTile);
            NoteList merged = midi->CombieTrack();
            SortNotesByTime(merged);
            NoteGroupList expected = midiSound ? GroupMidiNotes(merged, tickPerTile, midi->tickDuration)
                                               : GroupBackingTrackNotes(merged);
            NoteGroupList got = GroupSongNotes(*midi, tickPerTile, midiSound);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(i);
                const NoteGroup& a = *got[i];
                const NoteGroup& b = *expected[i];
                EXPECT_EQ(a.timeAppearGroup, b.timeAppearGroup);
                EXPECT_EQ(a.mainNote->timeAppear, b.mainNote->timeAppear);
                EXPECT_EQ(a.mainNote->duration, b.mainNote->duration);
                EXPECT_EQ(a.mainNote->totalTick, b.mainNote->totalTick);
                EXPECT_EQ(a.mainNote->pitch, b.mainNote->pitch);
                // Backing groups play the song's own records; the filler main notes are the groups' own.
                EXPECT_EQ(a.mainNote == b.mainNote, !midiSound);
                ASSERT_EQ(a.notes.has_value(), b.notes.has_value());
                if (!a.notes) continue;
                ASSERT_EQ(a.notes->size(), b.notes->size());
                for (size_t k = 0; k < a.notes->size(); ++k) EXPECT_EQ((*a.notes)[k], (*b.notes)[k]);
            }
            if (midiSound && tickPerTile == 48) {
                // A twin shares its group's main note.
                for (size_t i = 1; i < got.size(); ++i) {
                    if (!got[i]->notes->empty()) continue;
                    EXPECT_EQ(got[i]->mainNote, got[i - 1]->mainNote);
                }
            }
        }
    }
}

TEST(NoteStore, GroupingInOneGoKeepsOddTimesToTheBit) {
    // A track paired by hand with a tick length that is negative (notes at
    // tick 0 start at -0), zero or NaN still lies in one block; its groups
    // must print as the separate steps' do, signs of zero included.
    auto file = MidiParser::MidiFile::Parse(Song());
    ASSERT_TRUE(file);
    auto json = [](const NoteGroupList& groups) {
        std::string text;
        JsonOut out(text);
        WriteJson(out, groups);
        return text;
    };
    for (float tick : {-0.004f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.003f}) {
        SCOPED_TRACE(tick);
        MidiData midi;
        midi.tickDuration = tick;
        TrackData track;
        track.notes = MidiToNotes::Evt2NoteTime(file->tracks()[0].events, tick);
        midi.AddTrack(std::move(track));
        for (bool midiSound : {true, false}) {
            NoteList merged = midi.CombieTrack();
            SortNotesByTime(merged);
            const std::string expected =
                json(midiSound ? GroupMidiNotes(merged, 48, tick) : GroupBackingTrackNotes(merged));
            EXPECT_EQ(json(GroupSongNotes(midi, 48, midiSound)), expected);
            if (midiSound && tick < 0.0f) {
                EXPECT_NE(expected.find("{\"timeAppearGroup\":-0.0,\"mainNote\":{\"pitch\":60,\"timeAppear\":-0.0,"),
                          std::string::npos);
            }
        }
    }
}

TEST(NoteStore, RecordsLiveAsLongAsAnythingListsThem) {
    // Under ASan a record read after its store went away fails the test.
    NoteGroupList groups, backing;
    NoteList kept;
    NoteSpan track;
    std::shared_ptr<NoteData> main;
    {
        Bytes bytes = Song();
        auto midi = MidiToNotes::Midi2Notes(bytes);
        ASSERT_TRUE(midi);
        groups = GroupSongNotes(*midi, 48, true);
        backing = GroupSongNotes(*midi, 48, false);
        kept = *midi->tracks->at(1).notes;
        track = *midi->tracks->at(0).notes;
        main = groups.back()->mainNote;
    }
    EXPECT_EQ(groups.front()->notes->front()->pitch, 60);
    EXPECT_EQ(backing.back()->mainNote->pitch, 72);
    EXPECT_EQ(kept.front()->pitch, 36);
    EXPECT_EQ(track.back()->pitch, 70);
    groups.clear();
    EXPECT_EQ(main->totalTick, 48);

    // A track of notes added one by one holds them itself.
    TrackData added;
    for (int i = 0; i < 12; ++i) {
        auto note = std::make_shared<NoteData>();
        note->pitch = static_cast<uint8_t>(40 + i);
        note->timeAppear = 1.0f - static_cast<float>(i) * 0.05f;
        added.AddNote(note);
    }
    NoteSpan copy = *added.notes;  // a copy does not stop the track appending to its own list
    added.AddNote(std::make_shared<NoteData>());
    EXPECT_EQ(copy.size(), 12u);
    ASSERT_EQ(added.notes->size(), 13u);
    EXPECT_EQ((*added.notes)[11], copy[11]);
    MidiData byHand;
    byHand.AddTrack(std::move(added));
    NoteGroupList handGroups = GroupSongNotes(byHand, 48, false);
    ASSERT_EQ(handGroups.size(), 13u);
    EXPECT_EQ(handGroups[0]->mainNote->pitch, 0);  // the last added, at time 0
    EXPECT_EQ(handGroups[1]->mainNote->pitch, 51);
}

TEST(NoteStore, SortKeepsEqualTimesInOrderAndOrdersSigns) {
    NoteList notes;
    const float times[] = {0.5f, -1.0f, 0.0f, -0.0f, 0.5f, std::numeric_limits<float>::infinity(), -2.5f, 0.0f};
    for (size_t i = 0; i < std::size(times); ++i) {
        auto n = std::make_shared<NoteData>();
        n->timeAppear = times[i];
        n->totalTick = static_cast<int>(i);
        notes.push_back(n);
    }
    SortNotesByTime(notes);
    std::vector<int> order;
    for (const auto& n : notes) order.push_back(n->totalTick);
    // -0 and +0 are the same time, so they keep their order.
    EXPECT_EQ(order, (std::vector<int>{6, 1, 2, 3, 7, 0, 4, 5}));
}

TEST(NoteStore, WrittenJsonIsTheTreesJson) {
    Bytes bytes = Song();
    auto midi = MidiToNotes::Midi2Notes(bytes);
    ASSERT_TRUE(midi);
    midi->tracks->at(2).trackName = std::string("bad \xFF name \x01");
    auto replaced = [](const nlohmann::ordered_json& tree) {
        return nlohmann::ordered_json::parse(tree.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    };
    EXPECT_EQ(nlohmann::ordered_json::parse(midi->ToString()), replaced(ToJson(*midi)));
    for (bool midiSound : {true, false}) {
        NoteGroupList groups = GroupSongNotes(*midi, 48, midiSound);
        groups.push_back(nullptr);
        std::string text;
        {
            JsonOut out(text);
            WriteJson(out, groups);
        }
        groups.pop_back();
        auto expected = ToJson(groups);
        expected.push_back(nullptr);
        EXPECT_EQ(nlohmann::ordered_json::parse(text), replaced(expected));
    }
}

TEST(NoteStore, GroupingInOneGoOrdersByTimeWhateverTheStartTicksSay) {
    // The start ticks the reader keeps order the notes only while they agree
    // with the times: records changed after reading, and ticks past 2^23
    // (where two ticks may round to one time), must group as the separate steps do.
    auto json = [](const NoteGroupList& groups) {
        std::string text;
        JsonOut out(text);
        WriteJson(out, groups);
        return text;
    };
    MidiBuilder late(96);
    late.Track().Tempo(0, 500000);
    for (int i = 0; i < 12; ++i) late.On(i == 6 ? 9000000u : 5u, static_cast<uint8_t>(60 + i)).Off(7, static_cast<uint8_t>(60 + i));
    late.Track();
    AddNotes(late, 12, 64);
    const Bytes lateSong = late.Build();
    // Two tracks playing in turn and one note far later: all the others share
    // one bucket of the tick sort, out of order across the tracks.
    MidiBuilder bunched(96);
    bunched.Track().Tempo(0, 500000);
    for (int i = 0; i < 200; ++i) bunched.On(i ? 1u : 0u, 60).Off(1, 60);
    bunched.On(4000000, 61).Off(1, 61);
    bunched.Track();
    for (int i = 0; i < 200; ++i) bunched.On(1, 62).Off(1, 62);
    const Bytes bunchedSong = bunched.Build();
    const Bytes song = Song();
    struct Case {
        const char* name;
        const Bytes* bytes;
        std::function<void(MidiData&)> change;
    } cases[] = {
        {"as read", &song, [](MidiData&) {}},
        {"a note moved to the front", &song, [](MidiData& m) { m.tracks->at(1).notes->back()->timeAppear = -1.0f; }},
        {"two notes swapped in time", &song,
         [](MidiData& m) { std::swap(m.tracks->at(0).notes->at(2)->timeAppear, m.tracks->at(0).notes->at(9)->timeAppear); }},
        {"a note moved a little, still in order", &song,
         [](MidiData& m) { m.tracks->at(0).notes->at(3)->timeAppear += 1e-3f; }},
        {"the tick length changed", &song, [](MidiData& m) { m.tickDuration *= 2.0f; }},
        {"a note made short", &song, [](MidiData& m) { m.tracks->at(1).notes->at(4)->totalTick = 1; }},
        {"a start past 2^23 ticks", &lateSong, [](MidiData&) {}},
        {"ticks bunched under one far note", &bunchedSong, [](MidiData&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto midi = MidiToNotes::Midi2Notes(*c.bytes);
        ASSERT_TRUE(midi);
        c.change(*midi);
        for (bool midiSound : {true, false}) {
            NoteList merged = midi->CombieTrack();
            SortNotesByTime(merged);
            const std::string expected =
                json(midiSound ? GroupMidiNotes(merged, 48, midi->tickDuration) : GroupBackingTrackNotes(merged));
            EXPECT_EQ(json(GroupSongNotes(*midi, 48, midiSound)), expected);
        }
    }
}
