/*
 * Converts MIDI bytes to MidiData and checks the tempo figures, the notes paired from note-ons and
 * note-offs, the merged note list and the JSON text. Nearly every test builds a file, runs it
 * through Convert and reads the records of the tracks; a few also watch the log, which reports the
 * tempo of a song that was read and the reason for one that was not. Times and volumes are
 * compared as floats with plain equality, so the expected values have to be computed with the same
 * operations in the same order as the real ones. Notes are held by pointer, which lets a test
 * check that two lists share one record.
 */
#include "play/midi_to_notes.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "play/midi_builder.hpp"
#include "support/test_support.hpp"

using namespace miditest;

namespace {

// An empty result means that the bytes were unreadable or gave unusable tempo figures; the reason
// goes to error when a pointer is passed.
std::optional<MidiData> Convert(const Bytes& bytes, std::string* error = nullptr) {
    return MidiToNotes::Midi2Notes(bytes, error);
}

// Seconds per tick: 500000 at 480 is 0.5 s / 480, about 0.00104 s. The order of the two divisions
// matters, because another order may round differently and the results are compared exactly.
float TickDuration(uint32_t microsPerQuarter, int ticksPerQuarter) {
    return static_cast<float>(microsPerQuarter) / 1000000.0f / static_cast<float>(ticksPerQuarter);
}

}  // namespace

TEST(MidiToNotes, TempoAndTimeSignature) {
    // The beat is the note named by the signature, so bpm is 60000000 / tempo * 2^power / 4. For
    // 500000 that is 120 with power 2, 240 with power 3 and 60 with power 1. Without a tempo event
    // the result stays 120 whatever the power, even 200, and without a signature the power counts
    // as 2. The denominator field keeps the power itself, so 6/8 gives 3 and not 8.
    struct Case {
        const char* name;
        std::optional<uint32_t> tempo;
        std::optional<uint8_t> power;
        int bpm;
        int denominator;
        // The log shows the figure before rounding: 62.5 is logged where bpm is 62.
        const char* logged;
    } cases[] = {
        {"no tempo", {}, {}, 120, 2, "INFO 120"},
        {"no tempo in 6/8", {}, 3, 120, 3, "INFO 120"},
        {"no tempo, huge power", {}, 200, 120, 200, "INFO 120"},
        {"500000 without a signature", 500000, {}, 120, 2, "INFO 120"},
        {"500000 in 6/8", 500000, 3, 240, 3, "INFO 240"},
        {"500000 in 2/2", 500000, 1, 60, 1, "INFO 60"},
        {"62.5 rounds to even", 960000, {}, 62, 2, "INFO 62.5"},
        {"187.5 rounds to even", 320000, 2, 188, 2, "INFO 187.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiBuilder b(480);
        b.Track();
        if (c.power) b.TimeSignature(0, 6, *c.power);
        if (c.tempo) b.Tempo(0, *c.tempo);
        AddNotes(b, 2);
        Bytes bytes = b.Build();
        // Has to exist before the conversion, whose log line it collects.
        vktest::LogCapture log;
        auto midi = Convert(bytes);
        ASSERT_TRUE(midi);
        EXPECT_EQ(midi->bpm, c.bpm);
        EXPECT_EQ(midi->denominator, c.denominator);
        EXPECT_EQ(midi->deltaTicksPerQuarterNote, 480);
        // The tick length follows from tempo and division alone. In 6/8 the bpm doubles to 240
        // while a tick stays as long as before.
        EXPECT_EQ(midi->tickDuration, TickDuration(c.tempo.value_or(500000), 480));
        // Comparing the whole list also shows that nothing else was logged.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.logged});
        EXPECT_EQ(midi->midName, "");
    }
}

TEST(MidiToNotes, OnlyTheFirstTempoAndSignatureInTrackOrderCount) {
    // The second track's tempo and signature come earlier in time but later in the file.
    Bytes bytes = MidiBuilder(96)
                      .Track()
                      .TimeSignature(100, 2, 1)
                      .Tempo(100, 500000)
                      .Track()
                      .TimeSignature(0, 6, 3)
                      .Tempo(0, 250000)
                      .On(0, 60)
                      .Off(96, 60)
                      .Build();
    auto midi = Convert(bytes);
    ASSERT_TRUE(midi);
    // 120 * 2 / 4 from the first track. Had the events at tick 0 counted, the result would be 240
    // * 8 / 4 = 480.
    EXPECT_EQ(midi->bpm, 60);
    EXPECT_EQ(midi->denominator, 1);
    EXPECT_EQ(midi->tickDuration, TickDuration(500000, 96));
    // Later tempos do not change note times either.
    const auto& note = *midi->tracks->at(1).notes->at(0);
    // The note spans ticks 0 to 96 in the track with tempo 250000, yet lasts 0.5 s and not 0.25 s.
    EXPECT_EQ(note.duration, 96.0f * TickDuration(500000, 96));
}

TEST(MidiToNotes, UnusableTempoFiguresFailLikeUnreadableFiles) {
    // Each case leads to a figure that cannot be used. Division 0x8000 loses its top bit and
    // leaves 0 ticks. 2^128 is beyond the largest float, and 2^127 becomes so once multiplied by
    // 60000000 / 4. Power 40 stays finite, but 120 * 2^40 / 4 is about 3.3e13, far above INT_MAX.
    // A huge power matters only together with a tempo event, as the no-tempo case with power 200
    // in the test above shows.
    struct Case {
        const char* name;
        std::function<void(MidiBuilder&)> build;
        uint16_t division;
    } cases[] = {
        {"0 ticks per quarter note", [](MidiBuilder&) {}, 0},
        {"time-code division with 0 low bits", [](MidiBuilder&) {}, 0x8000},
        {"tempo of 0", [](MidiBuilder& b) { b.Tempo(0, 0); }, 480},
        {"power 128 makes the figure infinite",
         [](MidiBuilder& b) { b.TimeSignature(0, 4, 128).Tempo(0, 500000); }, 480},
        {"power 127 at tempo 1 overflows", [](MidiBuilder& b) { b.TimeSignature(0, 4, 127).Tempo(0, 1); },
         480},
        {"figure beyond an int", [](MidiBuilder& b) { b.TimeSignature(0, 4, 40).Tempo(0, 500000); }, 480},
        {"one-byte time signature", [](MidiBuilder& b) { b.Meta(0, 0x58, {4}); }, 480},
        {"two-byte tempo",
         [](MidiBuilder& b) {
             // A tempo takes three bytes, and this event has two.
             b.Meta(0, 0x51, {0x07, 0xA1});
         },
         480},
        {"unreadable file",
         [](MidiBuilder& b) {
             // A delta of 0, then a data byte with no earlier channel status to continue, which
             // the parser rejects.
             b.Raw({0x00, 0x3C});
         },
         480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiBuilder b(c.division);
        b.Track();
        c.build(b);
        AddNotes(b, 12);
        Bytes bytes = b.Build();
        vktest::LogCapture log;
        std::string error;
        EXPECT_FALSE(Convert(bytes, &error));
        EXPECT_FALSE(error.empty());
        // The warning carries the same text the caller receives and appears once.
        EXPECT_EQ(log.Count("WARN MIDI file not read: " + error), 1);
        // The tempo line is left out for a song that was refused.
        EXPECT_EQ(log.Count("INFO"), 0);
    }

    // Only the first signature is read, so a short later one is harmless.
    Bytes later = MidiBuilder().Track().TimeSignature(0, 4, 2).Meta(0, 0x58, {4}).Build();
    EXPECT_TRUE(Convert(later));
}

TEST(MidiToNotes, PairsNotesPerKey) {
    // What a case expects of one note: the tick of its note-on, its length in ticks and the
    // velocity of the note-on. The velocity of the note-off plays no part.
    struct Note {
        uint8_t pitch;
        uint64_t onTick;
        uint64_t ticks;
        uint8_t velocity;
    };
    // Pairing works like one stack per key within a track: a note-off closes the newest open
    // note-on of its pitch, whatever the channel. Notes are listed when they close, so a long note
    // comes after a shorter one that began later.
    struct Case {
        const char* name;
        std::function<void(MidiBuilder&)> events;
        std::vector<Note> notes;
    } cases[] = {
        {"same tick", [](MidiBuilder& b) { b.On(0, 60, 100).Off(0, 60); }, {{60, 0, 0, 100}}},
        {"last in, first out",
         [](MidiBuilder& b) { b.On(0, 60, 90).On(10, 60, 91).Off(10, 60).Off(10, 60); },
         {{60, 10, 10, 91}, {60, 0, 30, 90}}},
        {"struck six times before any ends",
         [](MidiBuilder& b) {
             // Note-ons fall on ticks 0 to 5 and note-offs on 6 and 7, which close velocities 6
             // and 5. The strike at tick 8 is closed at 9, and the offs at 10 to 13 then close the
             // four older ones with velocities 4, 3, 2 and 1, the last after 13 ticks.
             b.On(0, 60, 1).On(1, 60, 2).On(1, 60, 3).On(1, 60, 4).On(1, 60, 5).On(1, 60, 6);
             b.Off(1, 60).Off(1, 60).On(1, 60, 7).Off(1, 60).Off(1, 60).Off(1, 60).Off(1, 60).Off(1, 60);
         },
         {{60, 5, 1, 6}, {60, 4, 3, 5}, {60, 8, 1, 7}, {60, 3, 7, 4}, {60, 2, 9, 3}, {60, 1, 11, 2}, {60, 0, 13, 1}}},
        {"velocity 0 ends the note", [](MidiBuilder& b) { b.On(0, 62, 80).On(7, 62, 0); }, {{62, 0, 7, 80}}},
        {"channels share a key",
         [](MidiBuilder& b) { b.On(0, 64, 70, 0).Off(12, 64, 64, 9); },
         {{64, 0, 12, 70}}},
        {"unclosed note gives nothing",
         [](MidiBuilder& b) { b.On(0, 65).On(5, 66).Off(5, 66); },
         {{66, 5, 5, 100}}},
        {"stray note-offs are skipped",
         [](MidiBuilder& b) { b.Off(0, 67).On(3, 67, 50).Off(4, 67).Off(1, 67); },
         {{67, 3, 4, 50}}},
        {"listed in note-off order",
         [](MidiBuilder& b) { b.On(0, 60, 10).On(5, 72, 127).Off(5, 72).Off(10, 60); },
         {{72, 5, 5, 127}, {60, 0, 20, 10}}},
        {"other events are ignored",
         [](MidiBuilder& b) {
             // The ignored events still move time on: the controller's delta of 1 and the
             // note-off's 2 make 3 ticks. Key pressure on 60 does not end the note.
             b.On(0, 60, 116)
                 .Channel(1, 0xB0, {64, 127})
                 .Channel(0, 0xE0, {0, 64})
                 .Channel(0, 0xA0, {60, 5})
                 .Channel(0, 0xC0, {3})
                 .Meta(0, 0x01, {'x'})
                 .SysEx(0, {0xF7})
                 .Off(2, 60);
         },
         {{60, 0, 3, 116}}},
    };
    // None of the cases sets a tempo, so the default of 500000 applies.
    const float td = TickDuration(500000, 480);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiBuilder b(480);
        b.Track();
        c.events(b);
        Bytes bytes = b.Build();
        auto midi = Convert(bytes);
        ASSERT_TRUE(midi);
        const NoteList& notes = *midi->tracks->at(0).notes;
        ASSERT_EQ(notes.size(), c.notes.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            const Note& e = c.notes[i];
            EXPECT_EQ(notes[i]->pitch, e.pitch);
            // Start and length are each one product of a tick count and the tick length, not a
            // running sum, so no rounding error builds up along a track.
            EXPECT_EQ(notes[i]->timeAppear, static_cast<float>(e.onTick) * td);
            EXPECT_EQ(notes[i]->duration, e.ticks ? static_cast<float>(e.ticks) * td : 0.0f);
            EXPECT_EQ(notes[i]->totalTick, static_cast<int>(e.ticks));
            // Velocity 116 is full volume. Higher ones are not capped: 127 gives about 1.09.
            EXPECT_EQ(notes[i]->volume, static_cast<float>(e.velocity) / 116.0f);
        }
    }
}

// The first track keeps an open note-on and the second a stray note-off. Both note lists exist and
// are empty.
TEST(MidiToNotes, PairingStaysInsideOneTrack) {
    Bytes bytes = MidiBuilder().Track().On(0, 60).Track().Off(10, 60).Build();
    auto midi = Convert(bytes);
    ASSERT_TRUE(midi);
    ASSERT_EQ(midi->tracks->size(), 2u);
    EXPECT_TRUE(midi->tracks->at(0).notes->empty());
    EXPECT_TRUE(midi->tracks->at(1).notes->empty());
}

TEST(MidiToNotes, NoNoteIsLeftPendingForTheNextSong) {
    // Songs are read one after another; whatever the last one left sounding,
    // read or not, a note-off of the next pairs only with its own note-ons.
    struct Case {
        const char* name;
        Bytes before;
        bool reads;
    } cases[] = {
        {"left sounding", MidiBuilder().Track().On(0, 60).On(0, 60).On(0, 61).Build(), true},
        {"left sounding six deep",
         MidiBuilder().Track().On(0, 60).On(0, 60).On(0, 60).On(0, 60).On(0, 60).On(0, 60).On(0, 61).Build(), true},
        {"failing after note-ons",
         MidiBuilder().Track().On(0, 60).On(0, 60).On(0, 61).Raw({0, 0xF4}).Build(), false},
        {"failing after note-ons on the careful path",
         MidiBuilder().Track().On(0, 60).On(0, 61).Raw({0x81, 0x80, 0x80, 0x80, 0x00}).Build(), false},
    };
    // Only the strike at tick 10 that ends at 14 belongs to this song. A 60 or 61 left over from
    // the song before would pair with one of the two opening note-offs and show up as a second
    // note.
    const Bytes next = MidiBuilder().Track().Off(10, 60).Off(0, 61).On(0, 61, 50).Off(4, 61).Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure the first song ends the way its case says; otherwise the second conversion
        // would test nothing.
        EXPECT_EQ(Convert(c.before).has_value(), c.reads);
        auto midi = Convert(next);
        ASSERT_TRUE(midi);
        const NoteSpan& notes = *midi->tracks->at(0).notes;
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0]->pitch, 61);
        EXPECT_EQ(notes[0]->totalTick, 4);
        EXPECT_EQ(notes[0]->volume, 50.0f / 116.0f);
    }
}

TEST(MidiToNotes, LengthBeyondAnIntIsKeptPositive) {
    MidiBuilder b(480);
    b.Track().On(0, 60);
    // Eight deltas add up to 2147483640, just under INT_MAX; the ninth brings the length to
    // 2415919095. totalTick stops at INT_MAX, while the duration is taken from the full count.
    for (int i = 0; i < 9; ++i) b.Channel(0x0FFFFFFF, 0xB0, {7, 100});
    b.Off(0, 60);
    Bytes bytes = b.Build();
    auto midi = Convert(bytes);
    ASSERT_TRUE(midi);
    const NoteData& note = *midi->tracks->at(0).notes->at(0);
    EXPECT_EQ(note.totalTick, INT_MAX);
    EXPECT_EQ(note.duration, static_cast<float>(9ull * 0x0FFFFFFF) * midi->tickDuration);
}

TEST(MidiToNotes, CombieTrackKeepsTracksOfTenOrMoreNotes) {
    MidiBuilder b(480);
    AddNotes(b.Track(), 9, 20);
    AddNotes(b.Track().Name(0, "Lead"), 10, 40);
    b.Track().Tempo(0, 500000);
    AddNotes(b.Track(), 12, 60);
    AddNotes(b.Track(), 12, 80);
    Bytes bytes = b.Build();
    auto midi = Convert(bytes);
    ASSERT_TRUE(midi);
    const auto& tracks = *midi->tracks;
    ASSERT_EQ(tracks.size(), 5u);  // every track gets a record, also one without notes
    EXPECT_EQ(tracks[1].trackName, "Lead");
    EXPECT_FALSE(tracks[0].trackName.has_value());
    EXPECT_TRUE(tracks[2].notes.has_value());
    EXPECT_TRUE(tracks[2].notes->empty());

    NoteList merged = midi->CombieTrack();
    // 10 + 12 + 12: the track of 9 notes and the one with only a tempo are left out.
    ASSERT_EQ(merged.size(), 34u);
    // The merged list holds the tracks' own records, track by track.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(merged[i], tracks[1].notes->at(i));
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(merged[10 + i], tracks[3].notes->at(i));
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(merged[22 + i], tracks[4].notes->at(i));

    // The track with the most notes. Tracks 3 and 4 tie at 12 and the earlier one is chosen. The
    // pointer leads into the song's own track list, so it must not outlive the song.
    EXPECT_EQ(midi->GetMainTrack(), &tracks[3]);

    // A song whose tracks all have 9 notes or fewer merges into nothing.
    MidiBuilder few(480);
    AddNotes(few.Track(), 9);
    Bytes fewBytes = few.Build();
    auto small = Convert(fewBytes);
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->CombieTrack().empty());
    // A default MidiData has no track list at all, which is a different state from an empty one.
    EXPECT_EQ(MidiData{}.GetMainTrack(), nullptr);
    EXPECT_TRUE(MidiData{}.CombieTrack().empty());
}

TEST(MidiToNotes, ToStringIsTheRecordAsJson) {
    Bytes bytes = MidiBuilder(96).Track().Name(0, "Piano").On(0, 61, 58).Off(48, 61).Track().Build();
    auto midi = Convert(bytes);
    ASSERT_TRUE(midi);
    // ordered_json keeps the keys as written; the plain json type would sort them and the order
    // check below would mean nothing.
    auto j = nlohmann::ordered_json::parse(midi->ToString());

    std::vector<std::string> keys;
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"midName", "denominator", "bpm", "deltaTicksPerQuarterNote",
                                              "tickDuration", "tracks"}));
    EXPECT_EQ(j["bpm"], 120);
    EXPECT_EQ(j["denominator"], 2);
    EXPECT_EQ(j["deltaTicksPerQuarterNote"], 96);
    // The parser yields a double. Casting it back gives the exact float, as the shortest form is
    // long enough to identify it.
    EXPECT_EQ(static_cast<float>(j["tickDuration"].get<double>()), midi->tickDuration);
    // The float's shortest form, not the digits of its widened double.
    EXPECT_NE(midi->ToString().find("\"tickDuration\":0.0052083335"), std::string::npos);
    ASSERT_EQ(j["tracks"].size(), 2u);
    EXPECT_EQ(j["tracks"][0]["trackName"], "Piano");
    EXPECT_TRUE(j["tracks"][1]["trackName"].is_null());
    const auto& note = j["tracks"][0]["notes"][0];
    keys.clear();
    for (auto& [k, v] : note.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"pitch", "timeAppear", "duration", "volume", "totalTick"}));
    EXPECT_EQ(note["pitch"], 61);
    EXPECT_EQ(note["totalTick"], 48);
    EXPECT_EQ(static_cast<float>(note["volume"].get<double>()), 58.0f / 116.0f);

    // Text that is not UTF-8 is replaced, not thrown on.
    MidiData raw;
    // 0xFF cannot occur in UTF-8, and nlohmann's dump throws on such text by default.
    raw.AddTrack(TrackData{std::string("\xFF"), std::nullopt});
    std::string text;
    EXPECT_NO_THROW(text = raw.ToString());
    auto back = nlohmann::json::parse(text);
    EXPECT_EQ(back["tracks"][0]["trackName"], "\xEF\xBF\xBD");
    EXPECT_TRUE(back["tracks"][0]["notes"].is_null());
    // Missing lists become null, not empty arrays, both for the tracks of a song and for the notes
    // of a track.
    EXPECT_TRUE(nlohmann::json::parse(MidiData{}.ToString())["tracks"].is_null());
}

// Converting a float outside the range of int, or a NaN, is undefined in C++, so these inputs need
// results of their own: the nearest limit, or 0 for NaN. Ties go to the even neighbour, so 1.5 and
// 2.5 both give 2.
TEST(MidiToNotes, RoundHalfEvenToIntSaturates) {
    struct Case {
        float in;
        int out;
    } cases[] = {
        {0.5f, 0},        {1.5f, 2},         {2.5f, 2},
        {-0.5f, 0},       {-1.5f, -2},       {2.4999998f, 2},
        {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEvenToInt(c.in), c.out) << c.in;
}
