#pragma once
// Standard MIDI File reader. Every length and variable-length number is
// checked against the bytes that remain before it is used; a file that does
// not read fails as a whole. Events point into the file's bytes instead of
// copying meta and system-exclusive data.
//
// ReadEvents walks the file once and hands each event to a sink, so a caller
// that only needs notes keeps no event list; MidiFile keeps them all.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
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

    friend class EventCollector;
};

namespace detail {
std::string Failure(const char* what, size_t pos);
std::string TrackTagFailure(uint32_t index, size_t pos);
}  // namespace detail

// A sink that takes note events through a small value of its own, which the
// reader keeps in registers while it reads a track's channel events:
//   auto notes = sink.TakeNotes(); ... notes.On(key, velocity, tick) for a
//   note-on of non-zero velocity, notes.Off(key, tick) for a note-off or a
//   note-on of velocity 0 ...; sink.PutNotes(notes);
// Such a sink gets no Event for channel events, and holds its notes value
// back (PutNotes) whenever it gets an Event or EndTrack.
template <class Sink>
concept NoteSink = requires(Sink& sink, uint8_t key, uint64_t tick) {
    sink.PutNotes(sink.TakeNotes());
    sink.TakeNotes().On(key, key, tick);
    sink.TakeNotes().Off(key, tick);
};

namespace detail {
struct NoNotes {};
template <class Sink>
auto TakeNotes(Sink& sink) {
    if constexpr (NoteSink<Sink>) {
        return sink.TakeNotes();
    } else {
        return NoNotes{};
    }
}
template <class Sink, class Notes>
void PutNotes(Sink& sink, const Notes& notes) {
    if constexpr (NoteSink<Sink>) sink.PutNotes(notes);
}
}  // namespace detail

// Reads the whole file in one pass. The sink gets
//   Header(format, declaredTracks, division), then for each track
//   BeginTrack(), Event(const MidiEvent&) for each of its events, EndTrack().
// False when the file does not read, with the reason in *error; the sink may
// have seen part of the file by then.
template <class Sink>
bool ReadEvents(std::span<const uint8_t> bytes, Sink& sink, std::string* error = nullptr) {
    const uint8_t* const data = bytes.data();
    const size_t size = bytes.size();
    size_t pos = 0;
    size_t end = size;  // end of the current chunk while inside one
    auto fail = [&](const char* what) {
        if (error) *error = detail::Failure(what, pos);
        return false;
    };
    auto truncated = [&] { return fail("truncated data"); };
    auto u32 = [&](uint32_t& out) {
        out = static_cast<uint32_t>(data[pos]) << 24 | static_cast<uint32_t>(data[pos + 1]) << 16 |
              static_cast<uint32_t>(data[pos + 2]) << 8 | static_cast<uint32_t>(data[pos + 3]);
        pos += 4;
    };
    // At most four bytes, so the value fits in 28 bits.
    auto varLen = [&](uint32_t& out) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos >= end) return truncated();
            const uint8_t b = data[pos++];
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) {
                out = value;
                return true;
            }
        }
        return fail("variable-length number longer than four bytes");
    };
    auto dataByte = [&](uint8_t& out) {
        if (pos >= end) return truncated();
        out = data[pos];
        if (out & 0x80) return fail("status byte where a data byte belongs");
        ++pos;
        return true;
    };

    if (size > std::numeric_limits<uint32_t>::max()) return fail("file too large");
    if (size < 4 || std::memcmp(data, "MThd", 4) != 0) return fail("not a MIDI file (no \"MThd\" header)");
    pos = 4;
    if (end - pos < 4) return truncated();
    uint32_t headerLength = 0;
    u32(headerLength);
    if (headerLength < 6) return fail("header chunk shorter than 6 bytes");
    if (headerLength > end - pos) return truncated();
    const uint16_t format = static_cast<uint16_t>(data[pos] << 8 | data[pos + 1]);
    const uint16_t declared = static_cast<uint16_t>(data[pos + 2] << 8 | data[pos + 3]);
    const uint16_t division = static_cast<uint16_t>(data[pos + 4] << 8 | data[pos + 5]);
    pos += headerLength;
    sink.Header(format, declared, division);

    for (uint32_t index = 0; index < declared; ++index) {
        if (end - pos < 8) return truncated();
        if (std::memcmp(data + pos, "MTrk", 4) != 0) {
            if (error) *error = detail::TrackTagFailure(index, pos);
            return false;
        }
        pos += 4;
        uint32_t length = 0;
        u32(length);
        if (length > end - pos) return truncated();
        const size_t chunkEnd = pos + length;
        end = chunkEnd;

        sink.BeginTrack();
        [[maybe_unused]] auto notes = detail::TakeNotes(sink);
        MidiEvent event;
        uint64_t tick = 0;
        uint8_t running = 0;
        while (pos < end) {
            if constexpr (NoteSink<Sink>) {
                // Channel events with a delta of one or two bytes while all of an event's
                // bytes lie within the chunk, without a check a byte at a time. Anything
                // else, or anything wrong, goes the careful way below from its first byte.
                // (A track's time cannot overflow here: a file of at most 2^32 bytes holds
                // fewer than 2^31 events of deltas below 2^28.)
                const uint8_t* p = data + pos;
                const uint8_t* const last = data + end;
                while (last - p >= 5) {  // the most an event here reads is p[4]
                    const uint8_t* const at = p;
                    uint32_t delta = *p++;
                    if (delta & 0x80) {
                        if (*p & 0x80) {
                            p = at;
                            break;
                        }
                        delta = (delta & 0x7F) << 7 | *p++;
                    }
                    uint32_t status = *p;
                    if (status & 0x80) {
                        if (status >= 0xF0) {
                            p = at;
                            break;
                        }
                        ++p;
                    } else if (running) {
                        status = running;
                    } else {
                        p = at;
                        break;
                    }
                    const uint32_t kind = status >> 4;
                    const uint32_t key = p[0];
                    if (kind <= 0x9) {
                        const uint32_t velocity = p[1];
                        if ((key | velocity) & 0x80) {
                            p = at;
                            break;
                        }
                        p += 2;
                        tick += delta;
                        if (kind == 0x9 && velocity) {
                            notes.On(static_cast<uint8_t>(key), static_cast<uint8_t>(velocity), tick);
                        } else {
                            notes.Off(static_cast<uint8_t>(key), tick);
                        }
                    } else {
                        // Program change and channel pressure have one data byte.
                        const uint32_t size = kind - 0xC < 2 ? 1 : 2;
                        if ((key | (size == 2 ? p[1] : 0)) & 0x80) {
                            p = at;
                            break;
                        }
                        p += size;
                        tick += delta;
                    }
                    running = static_cast<uint8_t>(status);
                }
                pos = static_cast<size_t>(p - data);
                if (pos >= end) break;
            }
            uint32_t delta = 0;
            // Most deltas are one byte.
            if (data[pos] < 0x80) {
                delta = data[pos++];
            } else if (!varLen(delta)) {
                return false;
            }
            if (tick > std::numeric_limits<uint64_t>::max() - delta) return fail("track time overflows");
            tick += delta;
            event.tick = tick;

            if (pos >= end) return truncated();
            uint8_t status = data[pos++];
            uint8_t first = 0;
            bool haveFirst = false;
            if (!(status & 0x80)) {
                if (!running) {
                    --pos;
                    return fail("data byte without a running status");
                }
                first = status;
                haveFirst = true;
                status = running;
            }

            if (status < 0xF0) {
                running = status;
                event.status = status;
                const uint8_t kind = status & 0xF0;
                if (!haveFirst && !dataByte(first)) return false;
                event.data1 = first;
                event.data2 = 0;
                if (kind != 0xC0 && kind != 0xD0 && !dataByte(event.data2)) return false;
                if (kind == 0x90) {
                    event.type = event.data2 ? EventType::NoteOn : EventType::NoteOff;
                } else if (kind == 0x80) {
                    event.type = EventType::NoteOff;
                } else {
                    event.type = EventType::Channel;
                }
                event.dataOffset = 0;
                event.dataLength = 0;
                if constexpr (NoteSink<Sink>) {
                    if (event.type == EventType::NoteOn) {
                        notes.On(event.data1, event.data2, tick);
                    } else if (event.type == EventType::NoteOff) {
                        notes.Off(event.data1, tick);
                    }
                } else {
                    sink.Event(event);
                }
            } else if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                // Some writers rely on the running status outliving meta and system-exclusive
                // events; keeping it changes nothing for files that restate their status.
                event.type = status == 0xFF ? EventType::Meta : EventType::SysEx;
                event.status = status;
                event.data1 = 0;
                event.data2 = 0;
                if (status == 0xFF) {
                    if (pos >= end) return truncated();
                    event.status = data[pos++];
                }
                uint32_t dataLength = 0;
                if (!varLen(dataLength)) return false;
                if (dataLength > end - pos) return truncated();
                event.dataOffset = static_cast<uint32_t>(pos);
                event.dataLength = dataLength;
                pos += dataLength;
                detail::PutNotes(sink, notes);
                sink.Event(event);
                notes = detail::TakeNotes(sink);
                if (event.IsMeta(MetaType::EndOfTrack)) break;
            } else {
                --pos;
                return fail("unexpected status byte");
            }
        }
        detail::PutNotes(sink, notes);
        sink.EndTrack();
        pos = chunkEnd;
        end = size;
    }
    return true;
}

// Microseconds per quarter note of a tempo event's data; nothing when it has fewer than 3 bytes.
std::optional<uint32_t> TempoOf(std::span<const uint8_t> data);

// Bytes as UTF-8 text; each byte that does not start a well-formed sequence becomes U+FFFD.
std::string DecodeUtf8(std::span<const uint8_t> bytes);

}  // namespace MidiParser
