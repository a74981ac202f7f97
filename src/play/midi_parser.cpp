#include "play/midi_parser.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace MidiParser {

// Reads forward over [pos, end) of the file; every read checks what remains first.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : data_(bytes.data()), end_(bytes.size()) {}

    bool Parse(MidiFile& file) {
        file.bytes_ = std::span<const uint8_t>(data_, end_);
        if (end_ > std::numeric_limits<uint32_t>::max()) return Fail("file too large");
        if (!ReadHeader(file)) return false;
        for (uint32_t i = 0; i < declaredTracks_; ++i) {
            if (!ReadTrack(file, i)) return false;
        }
        return true;
    }

    const std::string& error() const { return error_; }

  private:
    const uint8_t* data_;
    size_t pos_ = 0;
    size_t end_;  // end of the current chunk while inside one, else of the file
    uint32_t declaredTracks_ = 0;
    std::string error_;

    size_t Remaining() const { return end_ - pos_; }

    bool Fail(const char* what) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s at byte %zu", what, pos_);
        error_ = buf;
        return false;
    }
    bool Truncated() { return Fail("truncated data"); }

    bool U8(uint8_t& out) {
        if (Remaining() < 1) return Truncated();
        out = data_[pos_++];
        return true;
    }
    bool U16(uint16_t& out) {
        if (Remaining() < 2) return Truncated();
        out = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
        pos_ += 2;
        return true;
    }
    bool U32(uint32_t& out) {
        if (Remaining() < 4) return Truncated();
        out = static_cast<uint32_t>(data_[pos_]) << 24 | static_cast<uint32_t>(data_[pos_ + 1]) << 16 |
              static_cast<uint32_t>(data_[pos_ + 2]) << 8 | static_cast<uint32_t>(data_[pos_ + 3]);
        pos_ += 4;
        return true;
    }
    bool Tag(const char* tag) {
        if (Remaining() < 4) return Truncated();
        bool same = std::memcmp(data_ + pos_, tag, 4) == 0;
        if (same) pos_ += 4;
        return same;
    }
    // At most four bytes, so the value fits in 28 bits.
    bool VarLen(uint32_t& out) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!U8(b)) return false;
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) {
                out = value;
                return true;
            }
        }
        return Fail("variable-length number longer than four bytes");
    }
    bool DataByte(uint8_t& out) {
        if (!U8(out)) return false;
        if (out & 0x80) {
            --pos_;
            return Fail("status byte where a data byte belongs");
        }
        return true;
    }

    bool ReadHeader(MidiFile& file) {
        if (Remaining() < 4 || !Tag("MThd")) return Fail("not a MIDI file (no \"MThd\" header)");
        uint32_t length = 0;
        if (!U32(length)) return false;
        if (length < 6) return Fail("header chunk shorter than 6 bytes");
        if (length > Remaining()) return Truncated();
        size_t headerEnd = pos_ + length;
        uint16_t tracks = 0;
        U16(file.format_);
        U16(tracks);
        U16(file.division_);
        declaredTracks_ = tracks;
        pos_ = headerEnd;
        // Never reserve more than the bytes could hold (a track chunk is at least 8 bytes).
        file.tracks_.reserve(std::min<size_t>(tracks, Remaining() / 8));
        return true;
    }

    bool ReadTrack(MidiFile& file, uint32_t index) {
        if (Remaining() < 8) return Truncated();
        if (!Tag("MTrk")) {
            char what[64];
            std::snprintf(what, sizeof what, "track chunk %u does not start with \"MTrk\"", index + 1);
            return Fail(what);
        }
        uint32_t length = 0;
        if (!U32(length)) return false;
        if (length > Remaining()) return Truncated();
        const size_t fileEnd = end_;
        const size_t chunkEnd = pos_ + length;
        end_ = chunkEnd;

        MidiTrack& track = file.tracks_.emplace_back();
        track.events.reserve(length / 4);
        uint64_t tick = 0;
        uint8_t running = 0;
        while (pos_ < end_) {
            uint32_t delta = 0;
            if (!VarLen(delta)) return false;
            if (tick > std::numeric_limits<uint64_t>::max() - delta) return Fail("track time overflows");
            tick += delta;

            MidiEvent event;
            event.tick = tick;
            uint8_t first = 0;
            bool haveFirst = false;
            uint8_t status = 0;
            if (!U8(status)) return false;
            if (!(status & 0x80)) {
                if (!running) {
                    --pos_;
                    return Fail("data byte without a running status");
                }
                first = status;
                haveFirst = true;
                status = running;
            }

            if (status < 0xF0) {
                running = status;
                event.status = status;
                const uint8_t kind = status & 0xF0;
                if (!haveFirst && !DataByte(first)) return false;
                event.data1 = first;
                if (kind != 0xC0 && kind != 0xD0 && !DataByte(event.data2)) return false;
                if (kind == 0x90) {
                    event.type = event.data2 ? EventType::NoteOn : EventType::NoteOff;
                } else if (kind == 0x80) {
                    event.type = EventType::NoteOff;
                } else {
                    event.type = EventType::Channel;
                }
            } else if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                // Some writers rely on the running status outliving meta and system-exclusive
                // events; keeping it changes nothing for files that restate their status.
                event.type = status == 0xFF ? EventType::Meta : EventType::SysEx;
                event.status = status;
                if (status == 0xFF && !U8(event.status)) return false;
                uint32_t length = 0;
                if (!VarLen(length)) return false;
                if (length > Remaining()) return Truncated();
                event.dataOffset = static_cast<uint32_t>(pos_);
                event.dataLength = length;
                pos_ += length;
            } else {
                --pos_;
                return Fail("unexpected status byte");
            }

            track.events.push_back(event);
            if (event.type == EventType::Meta && event.status == MetaType::TrackName) {
                track.name = DecodeUtf8(file.Data(event));
            }
            if (event.IsMeta(MetaType::EndOfTrack)) break;
        }
        pos_ = chunkEnd;
        end_ = fileEnd;
        return true;
    }
};

std::optional<MidiFile> MidiFile::Parse(std::span<const uint8_t> bytes, std::string* error) {
    MidiFile file;
    Reader reader(bytes);
    if (!reader.Parse(file)) {
        if (error) *error = reader.error();
        return std::nullopt;
    }
    return file;
}

std::span<const uint8_t> MidiFile::Data(const MidiEvent& event) const {
    if (event.type != EventType::Meta && event.type != EventType::SysEx) return {};
    if (event.dataOffset > bytes_.size() || event.dataLength > bytes_.size() - event.dataOffset) return {};
    return bytes_.subspan(event.dataOffset, event.dataLength);
}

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
            ++i;
        }
    }
    return out;
}

}  // namespace MidiParser
