/*
 * Builds the event list of a MidiFile and decodes tempo and text data. Parse hands an
 * EventCollector to ReadEvents, which drives it through Header and then BeginTrack, Event and
 * EndTrack for each track. Events keep only offsets, so Data finds their bytes again in the buffer
 * given to Parse.
 */
#include "play/midi_parser.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace MidiParser {

namespace detail {

std::string Failure(const char* what, size_t pos) {
    char buf[128];
    // snprintf cuts a text that is too long for the buffer and still terminates it.
    std::snprintf(buf, sizeof buf, "%s at byte %zu", what, pos);
    return buf;
}

std::string TrackTagFailure(uint32_t index, size_t pos) {
    char what[64];
    // The message counts tracks from 1, so index 0 reads as track chunk 1.
    std::snprintf(what, sizeof what, "track chunk %u does not start with \"MTrk\"", index + 1);
    return Failure(what, pos);
}

}  // namespace detail

// Keeps every event, track by track.
class EventCollector {
  public:
    explicit EventCollector(MidiFile& file) : file_(file) {}

    void Header(uint16_t format, uint16_t tracks, uint16_t division) {
        file_.format_ = format;
        file_.division_ = division;
        // Never reserve more than the bytes could hold (a track chunk is at least 8 bytes).
        file_.tracks_.reserve(std::min<size_t>(tracks, file_.bytes_.size() / 8));
    }
    void BeginTrack() {
        // Adding a track may move the earlier ones, so the pointer is taken afresh for each track.
        track_ = &file_.tracks_.emplace_back();
        name_ = 0;
    }
    void Event(const MidiEvent& event) {
        track_->events.push_back(event);
        // The size after the push is the event's index + 1, which leaves 0 to mean no name. A
        // later name replaces an earlier one, and only the last is decoded, in EndTrack.
        if (event.IsMeta(MetaType::TrackName)) name_ = track_->events.size();
    }
    void EndTrack() {
        if (name_) track_->name = DecodeUtf8(file_.Data(track_->events[name_ - 1]));
    }

  private:
    MidiFile& file_;
    MidiTrack* track_ = nullptr;
    size_t name_ = 0;  // index + 1 of the last track-name event
};

std::optional<MidiFile> MidiFile::Parse(std::span<const uint8_t> bytes, std::string* error) {
    MidiFile file;
    file.bytes_ = bytes;
    EventCollector collector(file);
    if (!ReadEvents(bytes, collector, error)) return std::nullopt;
    return file;
}

std::span<const uint8_t> MidiFile::Data(const MidiEvent& event) const {
    if (event.type != EventType::Meta && event.type != EventType::SysEx) return {};
    // Comparing with the bytes left after the offset avoids a sum that could wrap: in 100 bytes at
    // offset 96, a length of 4 passes and 5 does not.
    if (event.dataOffset > bytes_.size() || event.dataLength > bytes_.size() - event.dataOffset) return {};
    return bytes_.subspan(event.dataOffset, event.dataLength);
}

// The pointers lead into this file's own event lists and are good only as long as those lists are.
std::vector<const MidiEvent*> MidiFile::MetaEvents(uint8_t metaType) const {
    std::vector<const MidiEvent*> found;
    for (const auto& track : tracks_) {
        for (const auto& event : track.events) {
            if (event.IsMeta(metaType)) found.push_back(&event);
        }
    }
    return found;
}

std::optional<uint32_t> TempoOf(std::span<const uint8_t> data) {
    if (data.size() < 3) return std::nullopt;
    // The first byte is the highest: 07 A1 20 gives 500000. Bytes after the third are ignored.
    return static_cast<uint32_t>(data[0]) << 16 | static_cast<uint32_t>(data[1]) << 8 | data[2];
}

std::string DecodeUtf8(std::span<const uint8_t> bytes) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const uint8_t b = bytes[i];
        // Stays 0 for a byte that cannot start a sequence: 80 to C1 and F5 to FF.
        size_t len = 0;
        uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b < 0x80) {
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;  // no overlong forms
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        }
        // A sequence cut short by the end fails here, before the loop could read past the bytes.
        bool ok = len > 0 && n - i >= len;
        for (size_t k = 1; ok && k < len; ++k) {
            const uint8_t c = bytes[i + k];
            ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
            i += len;
        } else {
            out += kReplacement;
            // Only one byte is skipped, so good text after it survives: E2 82 41 gives two
            // replacement characters, then "A".
            ++i;
        }
    }
    return out;
}

}  // namespace MidiParser
