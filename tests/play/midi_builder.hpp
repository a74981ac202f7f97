/*
 * Assembles a Standard MIDI File in memory through chained calls. Track() has to come first,
 * because events are appended to the last track started; Build() then adds the headers and
 * lengths. Delta times are in ticks since the previous event of the same track. Values are written
 * without range checks, so tests can also make malformed files.
 */
#pragma once
// Builds small Standard MIDI Files byte by byte for the tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace miditest {

using Bytes = std::vector<uint8_t>;

// Writes seven bits per byte, highest group first, with the top bit set on all but the last byte:
// 480 becomes 0x83 0x60. The loop runs at least once, so 0 still gives one byte, and five groups
// are enough for 32 bits.
inline void PutVarLen(Bytes& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n > 1) out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// Most significant byte first, as MIDI files store their numbers.
inline void PutU32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

class MidiBuilder {
  public:
    explicit MidiBuilder(uint16_t division = 480, uint16_t format = 1)
        : division_(division), format_(format) {}

    // Starts a new track; events go to the last one started.
    MidiBuilder& Track() {
        tracks_.emplace_back();
        // Running status does not carry over between tracks. Zero is no status byte, so the first
        // channel event of a track always writes its own.
        running_ = 0;
        return *this;
    }
    // With running status on, a status byte equal to the last one is left out.
    MidiBuilder& RunningStatus(bool on) {
        useRunning_ = on;
        return *this;
    }
    MidiBuilder& On(uint32_t delta, uint8_t key, uint8_t velocity = 100, uint8_t channel = 0) {
        return Channel(delta, static_cast<uint8_t>(0x90 | channel), {key, velocity});
    }
    MidiBuilder& Off(uint32_t delta, uint8_t key, uint8_t velocity = 64, uint8_t channel = 0) {
        return Channel(delta, static_cast<uint8_t>(0x80 | channel), {key, velocity});
    }
    // The status is remembered even while running status is off, so turning it on midway lets the
    // next equal event leave its byte out. The number of data bytes is not checked against the
    // status.
    MidiBuilder& Channel(uint32_t delta, uint8_t status, std::initializer_list<uint8_t> data) {
        Bytes& t = tracks_.back();
        PutVarLen(t, delta);
        if (!useRunning_ || status != running_) t.push_back(status);
        running_ = status;
        t.insert(t.end(), data);
        return *this;
    }
    MidiBuilder& Meta(uint32_t delta, uint8_t type, const Bytes& data) {
        Bytes& t = tracks_.back();
        PutVarLen(t, delta);
        t.push_back(0xFF);
        t.push_back(type);
        PutVarLen(t, static_cast<uint32_t>(data.size()));
        t.insert(t.end(), data.begin(), data.end());
        // A meta event ends running status, so the next channel event must write its status byte
        // again.
        running_ = 0;
        return *this;
    }
    // The tempo takes three bytes, so bits above the 24th are lost. 500000, which is 120 beats per
    // minute, becomes 07 A1 20.
    MidiBuilder& Tempo(uint32_t delta, uint32_t microsPerQuarter) {
        return Meta(delta, 0x51,
                    {static_cast<uint8_t>(microsPerQuarter >> 16),
                     static_cast<uint8_t>(microsPerQuarter >> 8), static_cast<uint8_t>(microsPerQuarter)});
    }
    // The denominator is given as a power of two: 6/8 is numerator 6 and power 3.
    MidiBuilder& TimeSignature(uint32_t delta, uint8_t numerator, uint8_t power) {
        return Meta(delta, 0x58, {numerator, power, 24, 8});
    }
    MidiBuilder& Name(uint32_t delta, const std::string& name) {
        return Meta(delta, 0x03, Bytes(name.begin(), name.end()));
    }
    // The length covers data only and no closing 0xF7 is added, so the caller includes one if it
    // is wanted.
    MidiBuilder& SysEx(uint32_t delta, const Bytes& data) {
        Bytes& t = tracks_.back();
        PutVarLen(t, delta);
        t.push_back(0xF0);
        PutVarLen(t, static_cast<uint32_t>(data.size()));
        t.insert(t.end(), data.begin(), data.end());
        running_ = 0;
        return *this;
    }
    // Bytes written into the track as they stand.
    MidiBuilder& Raw(const Bytes& bytes) {
        // The remembered status is left alone, so a status byte written here does not count for
        // the running status of the next event.
        tracks_.back().insert(tracks_.back().end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Leaves the end-of-track event out of every track.
    MidiBuilder& NoEndOfTrack() {
        endOfTrack_ = false;
        return *this;
    }

    Bytes Build() const {
        Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
        auto put16 = [&](uint16_t v) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        };
        put16(format_);
        put16(static_cast<uint16_t>(tracks_.size()));
        put16(division_);
        // Works on a copy of each track, so Build() can be called again, or after more events,
        // without doubling the end event.
        for (Bytes t : tracks_) {
            if (endOfTrack_) t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
            out.insert(out.end(), {'M', 'T', 'r', 'k'});
            // Taken after the end-of-track event is added, because the chunk length includes it.
            PutU32(out, static_cast<uint32_t>(t.size()));
            out.insert(out.end(), t.begin(), t.end());
        }
        return out;
    }

  private:
    uint16_t division_;
    uint16_t format_;
    std::vector<Bytes> tracks_;
    // Last channel status written to the current track, or 0 when the next event must write its
    // own.
    uint8_t running_ = 0;
    bool useRunning_ = false;
    bool endOfTrack_ = true;
};

// A track of n notes of one tick each, one after another.
inline MidiBuilder& AddNotes(MidiBuilder& b, int n, uint8_t firstKey = 60) {
    for (int i = 0; i < n; ++i) {
        // The key is released one tick after it is pressed and the next press has delta 0, so note
        // i lasts from tick i to i + 1. From key 60, up to 68 notes stay within the MIDI range.
        b.On(0, static_cast<uint8_t>(firstKey + i)).Off(1, static_cast<uint8_t>(firstKey + i));
    }
    return b;
}

}  // namespace miditest
