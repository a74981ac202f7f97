#pragma once
// Standard MIDI File reader. Every length and variable-length number is
// checked against the bytes that remain before it is used; a file that does
// not read fails as a whole. Events point into the file's bytes instead of
// copying meta and system-exclusive data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MidiParser {

enum class EventType : uint8_t {
    NoteOff,  // also a note-on with velocity 0
    NoteOn,
    Channel,  // every other channel message
    Meta,
    SysEx,
};

namespace MetaType {
inline constexpr uint8_t TrackName = 0x03;  // sequence/track name
inline constexpr uint8_t EndOfTrack = 0x2F;
inline constexpr uint8_t Tempo = 0x51;
inline constexpr uint8_t TimeSignature = 0x58;
}  // namespace MetaType

struct MidiEvent {
    uint64_t tick = 0;  // absolute, from the start of its track
    EventType type = EventType::Channel;
    uint8_t status = 0;       // channel events: status byte; meta: its type; sysex: F0 or F7
    uint8_t data1 = 0;        // note events: the key
    uint8_t data2 = 0;        // note events: the velocity
    uint32_t dataOffset = 0;  // meta and sysex: their data bytes within the file
    uint32_t dataLength = 0;

    bool IsMeta(uint8_t metaType) const { return type == EventType::Meta && status == metaType; }
    uint8_t channel() const { return status & 0x0F; }
};

struct MidiTrack {
    std::optional<std::string> name;  // the last track-name event, as UTF-8
    std::vector<MidiEvent> events;    // file order
};

class MidiFile {
  public:
    // Reads the whole file; nothing on failure, with the reason in *error.
    // The file keeps a view of the bytes, which must outlive it.
    static std::optional<MidiFile> Parse(std::span<const uint8_t> bytes, std::string* error = nullptr);

    uint16_t format() const { return format_; }
    // The low 15 bits of the header's division word.
    int ticksPerQuarterNote() const { return division_ & 0x7FFF; }
    uint16_t division() const { return division_; }
    const std::vector<MidiTrack>& tracks() const { return tracks_; }

    // The data bytes of a meta or system-exclusive event of this file.
    std::span<const uint8_t> Data(const MidiEvent& event) const;
    // Every meta event of one type: tracks in file order, each track's in file order.
    std::vector<const MidiEvent*> MetaEvents(uint8_t metaType) const;

  private:
    std::span<const uint8_t> bytes_;
    uint16_t format_ = 0;
    uint16_t division_ = 0;
    std::vector<MidiTrack> tracks_;

    friend class Reader;
};

// Microseconds per quarter note of a tempo event's data; nothing when it has fewer than 3 bytes.
std::optional<uint32_t> TempoOf(std::span<const uint8_t> data);

// Bytes as UTF-8 text; each byte that does not start a well-formed sequence becomes U+FFFD.
std::string DecodeUtf8(std::span<const uint8_t> bytes);

}  // namespace MidiParser
