/*
 * Turns MIDI bytes into tracks of events with absolute ticks and checks the outcome, for sound
 * input and for malformed input that must give an error text instead. Sound files are put together
 * with MidiBuilder and go through ParseOk; most malformed ones are spelled out byte by byte and
 * handed straight to MidiFile::Parse. Events are then picked by position, so the order of builder
 * calls decides which event an assertion reads, and the end of track counts as a last event unless
 * NoEndOfTrack was called. Payload bytes are not read from the event itself but through the Data
 * method of the file it came from.
 */
#include "play/midi_parser.hpp"

#include <gtest/gtest.h>

#include "play/midi_builder.hpp"

using namespace miditest;
using MidiParser::EventType;
using MidiParser::MidiFile;

namespace {

// A failed parse is recorded with its error text, and the caller then gets a file without tracks.
// EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one.
MidiFile ParseOk(const Bytes& bytes) {
    std::string error;
    auto file = MidiFile::Parse(bytes, &error);
    EXPECT_TRUE(file) << error;
    // Dereferenced without a check below, so this helper relies on a builder with no tracks giving
    // bytes that parse.
    static const Bytes empty = MidiBuilder().Build();
    return file ? *file : *MidiFile::Parse(empty);
}

}  // namespace

TEST(MidiParser, ReadsEventsWithAbsoluteTicksAndRunningStatus) {
    // The first argument of each call is a delta, so 0, 10, 5, 0, 2, 3 add up to the ticks 0, 10,
    // 15, 15, 17, 20 expected below.
    Bytes bytes = MidiBuilder(96)
                      .Track()
                      .RunningStatus(true)
                      .On(0, 60, 90)
                      .On(10, 64, 80)         // running status: no status byte
                      .On(5, 60, 0)           // velocity 0 delivered as a note-off
                      .Channel(0, 0xC3, {7})  // one data byte
                      .Channel(2, 0xC3, {8})  // running one-byte message
                      .Off(3, 64, 40)
                      .Build();
    MidiFile file = ParseOk(bytes);
    EXPECT_EQ(file.ticksPerQuarterNote(), 96);
    // Sizes are checked with ASSERT because the lines after index into the vector; a failure has
    // to end the test before that.
    ASSERT_EQ(file.tracks().size(), 1u);
    const auto& ev = file.tracks()[0].events;
    ASSERT_EQ(ev.size(), 7u);  // six channel events and the end of track
    struct Expect {
        uint64_t tick;
        EventType type;
        uint8_t d1, d2;
    } expect[] = {
        {0, EventType::NoteOn, 60, 90}, {10, EventType::NoteOn, 64, 80}, {15, EventType::NoteOff, 60, 0},
        {15, EventType::Channel, 7, 0}, {17, EventType::Channel, 8, 0},  {20, EventType::NoteOff, 64, 40},
    };
    for (size_t i = 0; i < std::size(expect); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ev[i].tick, expect[i].tick);
        EXPECT_EQ(ev[i].type, expect[i].type);
        EXPECT_EQ(ev[i].data1, expect[i].d1);
        EXPECT_EQ(ev[i].data2, expect[i].d2);
    }
    // The channel is the low half of the status byte: 0xC3 gives 3.
    EXPECT_EQ(ev[3].channel(), 3);

    // A data byte right after a meta or system-exclusive event continues the last channel status.
    Bytes across =
        MidiBuilder()
            .Track()
            .On(0, 60)
            .Raw({0x00, 0xFF, 0x01, 0x01, 'x', 0x04, 60, 0x00, 0x00, 0xF0, 0x01, 0xF7, 0x00, 62, 9})
            .Build();
    MidiFile keep = ParseOk(across);
    const auto& kept = keep.tracks()[0].events;
    // In order: note-on, text meta event, note-off from the bytes 60 and 0 after a delta of 4,
    // system-exclusive event, note-on from 62 and 9, end of track. Both notes without a status
    // byte reuse the one of the opening note-on.
    ASSERT_EQ(kept.size(), 6u);
    EXPECT_EQ(kept[2].type, EventType::NoteOff);
    EXPECT_EQ(kept[2].tick, 4u);
    EXPECT_EQ(kept[4].type, EventType::NoteOn);
    EXPECT_EQ(kept[4].data1, 62);
    EXPECT_TRUE(ev[6].IsMeta(MidiParser::MetaType::EndOfTrack));
}

TEST(MidiParser, MetaAndSysExDataAndTrackNames) {
    Bytes bytes = MidiBuilder()
                      .Track()
                      .Name(0, "first")
                      .SysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                      .Tempo(4, 0x07A120)
                      .Name(0, "second")  // the last name counts
                      .Track()
                      .Tempo(0, 250000)
                      .Track()
                      .Raw({0x00, 0xFF, 0x03, 0x03, 'a', 0xFF, 'b'})  // not UTF-8
                      .Build();
    MidiFile file = ParseOk(bytes);
    ASSERT_EQ(file.tracks().size(), 3u);
    EXPECT_EQ(file.tracks()[0].name, "second");
    EXPECT_FALSE(file.tracks()[1].name.has_value());
    // The byte 0xFF becomes U+FFFD, which is EF BF BD in UTF-8. The literal is split because a b
    // straight after \xBD would be read as one more hex digit of the escape.
    EXPECT_EQ(file.tracks()[2].name,
              "a\xEF\xBF\xBD"
              "b");

    // Index 1, since the track name is an event too. Data leaves out the length byte but keeps the
    // closing 0xF7.
    const auto& sysex = file.tracks()[0].events[1];
    EXPECT_EQ(sysex.type, EventType::SysEx);
    auto data = file.Data(sysex);
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{0x7E, 0x7F, 0x09, 0x01, 0xF7}));

    // Tracks in file order, even though the second track's tempo comes earlier in time.
    auto tempos = file.MetaEvents(MidiParser::MetaType::Tempo);
    // The entries point at events rather than hold copies, so they are used while file is still
    // alive.
    ASSERT_EQ(tempos.size(), 2u);
    EXPECT_EQ(MidiParser::TempoOf(file.Data(*tempos[0])), 500000u);
    EXPECT_EQ(tempos[0]->tick, 4u);
    EXPECT_EQ(MidiParser::TempoOf(file.Data(*tempos[1])), 250000u);
    EXPECT_EQ(file.Data(file.tracks()[0].events[0]).size(), 5u);
    // A channel event has no data of its own.
    EXPECT_TRUE(file.Data(MidiParser::MidiEvent{}).empty());
}

TEST(MidiParser, DivisionTopBitIsIgnoredAndEndOfTrackEndsReading) {
    // Bytes after the end-of-track event are not read, even when they would not parse.
    Bytes bytes = MidiBuilder(0x81E0).Track().On(0, 60).Raw({0x00, 0xFF, 0x2F, 0x00, 0xF4, 0xF4}).Build();
    MidiFile file = ParseOk(bytes);
    // 0x81E0 without its top bit is 0x01E0, or 480.
    EXPECT_EQ(file.ticksPerQuarterNote(), 0x01E0);
    EXPECT_EQ(file.tracks()[0].events.size(), 2u);

    // A track without an end-of-track event ends with its chunk.
    Bytes openBytes = MidiBuilder().Track().On(0, 60).Off(5, 60).NoEndOfTrack().Track().Build();
    MidiFile open = ParseOk(openBytes);
    ASSERT_EQ(open.tracks().size(), 2u);
    EXPECT_EQ(open.tracks()[0].events.size(), 2u);
    EXPECT_TRUE(open.tracks()[1].events.empty());
}

TEST(MidiParser, LargeDeltasAddUpWithoutWrapping) {
    MidiBuilder b;
    b.Track().On(0, 60);
    // 0x0FFFFFFF is the largest delta four bytes can hold. Sixteen of them still fit in 32 bits,
    // the seventeenth does not, and twenty make 5368709100. Event 0 is the note, so event 20
    // carries the full sum.
    for (int i = 0; i < 20; ++i) b.Channel(0x0FFFFFFF, 0xB0, {7, 1});
    Bytes bytes = b.Build();
    MidiFile file = ParseOk(bytes);
    EXPECT_EQ(file.tracks()[0].events[20].tick, 20ull * 0x0FFFFFFF);
}

TEST(MidiParser, DecodesUtf8AndReplacesWhatIsNot) {
    // Replacement goes byte by byte, not once per bad sequence: the two bytes C0 AF give two
    // U+FFFD, the four bytes F4 90 80 80 give four.
    struct Case {
        Bytes in;
        std::string out;
    } cases[] = {
        {{'h', 0xC3, 0xA9}, "h\xC3\xA9"},
        {{0xE2, 0x82, 0xAC}, "\xE2\x82\xAC"},
        {{0xF0, 0x9F, 0x8E, 0xB9}, "\xF0\x9F\x8E\xB9"},
        {{0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // overlong
        {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {{0xE2, 0x82}, "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // cut short at the end
        {{0xF4, 0x90, 0x80, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(MidiParser::DecodeUtf8(c.in), c.out);
}

// Each case is exactly as long as its bytes, so a read past the end shows under ASan.
TEST(MidiParser, MalformedFilesFailCleanly) {
    const Bytes good = MidiBuilder().Track().On(0, 60).Off(10, 60).Build();
    // Wraps a body in a valid header, for one track at 480 ticks, and a chunk whose length matches
    // the body. The error must then come from the events themselves. No end of track is added.
    auto withTrack = [](const Bytes& body) {
        Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
        PutU32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        // Only a part of the message, so the wording around it may change without breaking the
        // case.
        const char* error;
    } cases[] = {
        {"empty", {}, "MThd"},
        {"not MThd", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}, "MThd"},
        {"header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "truncated"},
        {"header length under 6", {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 1, 0, 0}, "shorter than 6"},
        {"header length past the end",
         {'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 96},
         "truncated"},
        {"bad chunk",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'M', 'T', 'r', 'x', 0, 0, 0, 0},
         "MTrk"},
        {"fewer tracks than declared",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0},
         "truncated"},
        {"chunk header cut short",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0},
         "truncated"},
        {"chunk longer than the file",
         {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 9, 0},
         "truncated"},
        {"five-byte delta", withTrack({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}), "four bytes"},
        {"five-byte meta length", withTrack({0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01}), "four bytes"},
        {"delta cut short", withTrack({0x00, 0x90, 60, 100, 0x81}), "truncated"},
        {"note cut short", withTrack({0x00, 0x90, 60}), "truncated"},
        {"no status", withTrack({0x00, 60, 100}), "running status"},
        {"meta length past the chunk", withTrack({0x00, 0xFF, 0x03, 0x05, 'a', 'b'}), "truncated"},
        {"meta type cut short", withTrack({0x00, 0xFF}), "truncated"},
        {"sysex length past the chunk", withTrack({0x00, 0xF0, 0x10, 0x01}), "truncated"},
        {"system common status", withTrack({0x00, 0xF2, 0x00, 0x00}), "unexpected status"},
        {"status byte as data", withTrack({0x00, 0x90, 60, 0x90}), "data byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> exact(c.bytes);
        // Spare capacity belongs to the same allocation and could hide a read just past the last
        // byte.
        exact.shrink_to_fit();
        std::string error;
        EXPECT_FALSE(MidiFile::Parse(exact, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    // Every cut of a good file fails: its last chunk always claims more than remains.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        cut.shrink_to_fit();
        // The error argument may be left out.
        EXPECT_FALSE(MidiFile::Parse(cut));
    }
    // Without this the loop would prove little, because a file that is bad as a whole would fail
    // at every cut as well.
    EXPECT_TRUE(MidiFile::Parse(good));
}
