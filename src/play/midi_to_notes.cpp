#include "play/midi_to_notes.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "platform/engine/log.hpp"
#include "play/json_out.hpp"
#include "play/song_blocks.hpp"

namespace {

// A song's records; spans over them keep the store alive.
struct NoteStore {
    std::vector<NoteData> notes;
};

// Room for a song's records in one block, written as they are read.
struct NoteSlot {
    alignas(NoteData) unsigned char bytes[sizeof(NoteData)];
};
static_assert(std::is_trivially_destructible_v<NoteData> && std::is_trivially_copyable_v<NoteData>);

class NoteBlock {
  public:
    explicit NoteBlock(size_t capacity) { Grow(capacity); }
    size_t size() const { return size_; }
    // Each record's start tick, saturated to 32 bits, after the records.
    uint32_t* ticks() { return reinterpret_cast<uint32_t*>(&slots_[capacity_]); }
    NoteData& operator[](size_t i) { return *std::launder(reinterpret_cast<NoteData*>(&slots_[i])); }
    NoteData* data() { return size_ ? &(*this)[0] : nullptr; }
    // Where the next record goes, the end of the room for them, and where the next start tick goes.
    NoteData* end() { return reinterpret_cast<NoteData*>(&slots_[size_]); }
    NoteData* limit() { return reinterpret_cast<NoteData*>(&slots_[capacity_]); }
    uint32_t* ticksEnd() { return ticks() + size_; }
    // Records written up to end by hand.
    void SetEnd(NoteData* end) { size_ = static_cast<size_t>(reinterpret_cast<NoteSlot*>(end) - slots_.get()); }
    void Grow() { Grow(capacity_ * 2); }
    std::shared_ptr<const void> owner() const { return slots_; }

  private:
    void Grow(size_t capacity) {
        capacity = std::max<size_t>(capacity, 1);
        const size_t tickSlots = (capacity * sizeof(uint32_t) + sizeof(NoteSlot) - 1) / sizeof(NoteSlot);
        auto bigger = std::allocate_shared_for_overwrite<NoteSlot[]>(song_blocks::Allocator<NoteSlot>(),
                                                                      capacity + tickSlots);
        if (size_) {
            std::memcpy(bigger.get(), slots_.get(), size_ * sizeof(NoteSlot));
            std::memcpy(&bigger[capacity], ticks(), size_ * sizeof(uint32_t));
        }
        slots_ = std::move(bigger);
        capacity_ = capacity;
    }
    std::shared_ptr<NoteSlot[]> slots_;
    size_t size_ = 0, capacity_ = 0;
};

// A list made by hand: the shared records and where they are.
struct OwnedNotes {
    NoteList shared;
    std::vector<NoteData*> refs;
};

std::string FloatText(float value) {
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::optional<MidiData> Fail(std::string* error, std::string reason) {
    vk::Log::Warn("MIDI file not read: " + reason);
    if (error) *error = std::move(reason);
    return std::nullopt;
}

// From ticks to seconds; a note of no ticks has no duration.
inline void ToSeconds(NoteData& note, float tickDuration) {
    note.timeAppear *= tickDuration;
    note.duration *= tickDuration;
}

// A velocity's volume, worked out once (the same correctly rounded quotient).
struct Volumes {
    float of[256];
    constexpr Volumes() : of() {
        for (int v = 0; v < 256; ++v) of[v] = static_cast<float>(v) / 116.0f;
    }
};
inline constexpr Volumes kVolumes;

// Pending note-ons per key, as a stack a key (the same key struck again
// before its note-off is closed first): the first few of each key in a
// table by key and depth, deeper ones in a list of the key's own. A note-on
// and its note-off touch only their key's entries and count, and whether a
// key is already sounding takes no branch: no chain through memory from one
// note to the next.
class NotePairer {
  public:
    static constexpr uint32_t kInline = 4;  // notes of one key held in the table
    struct Pending {
        uint64_t tick;
        uint32_t velocity;
    };

    NotePairer() { depth_.fill(0); }
    // The reader's, kept from one song to the next with its lists.
    static NotePairer& Kept() {
        thread_local NotePairer pairer;
        return pairer;
    }

    void Reset() {
        // Every key is clear again once each of its notes has ended.
        if (sounding_ == 0) return;
        depth_.fill(0);
        for (auto& deeper : deeper_) deeper.clear();
        sounding_ = 0;
    }
    void On(uint8_t key, uint64_t tick, uint8_t velocity) {
        Open(key, tick, velocity);
        ++sounding_;
    }
    // The note the note-off closes, in ticks: timeAppear and duration hold the
    // start and length as floats, not yet in seconds. False when nothing of
    // this key is sounding.
    bool Off(uint8_t key, uint64_t tick, NoteData& note) {
        Pending on;
        if (!Close(key, on)) return false;
        --sounding_;
        Note(key, tick, on, note);
        return true;
    }

    // The same a key at a time, for a caller that keeps the count itself.
    size_t& sounding() { return sounding_; }
    [[gnu::always_inline]] void Open(uint8_t key, uint64_t tick, uint32_t velocity) {
        const uint32_t d = depth_[key];
        if (d < kInline) [[likely]] {
            table_[key][d] = {tick, velocity};
        } else {
            Deeper(key, {tick, velocity});
        }
        depth_[key] = d + 1;
    }
    [[gnu::always_inline]] bool Close(uint8_t key, Pending& on) {
        uint32_t d = depth_[key];
        if (d == 0) return false;
        --d;
        if (d < kInline) [[likely]] {
            on = table_[key][d];
        } else {
            on = Shallower(key);
        }
        depth_[key] = d;
        return true;
    }
    // Ticks below 2^63 (as every tick of a file is: see ReadEvents) convert
    // as signed numbers, the same floats without the unsigned conversion's test.
    template <bool kBelow2To63 = false>
    [[gnu::always_inline]] static void Note(uint8_t key, uint64_t tick, const Pending& on, NoteData& note) {
        const uint64_t d = tick >= on.tick ? tick - on.tick : 0;
        const auto toFloat = [](uint64_t v) {
            if constexpr (kBelow2To63) {
                return static_cast<float>(static_cast<int64_t>(v));
            } else {
                return static_cast<float>(v);
            }
        };
        note.pitch = key;
        note.duration = toFloat(d);
        // Longer than an int can hold only in a broken file: keep the length positive.
        note.totalTick = d > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(d);
        note.volume = kVolumes.of[on.velocity & 0xFF];
        note.timeAppear = toFloat(on.tick);
    }

  private:
    [[gnu::noinline]] void Deeper(uint8_t key, Pending on) { deeper_[key].push_back(on); }
    [[gnu::noinline]] Pending Shallower(uint8_t key) {
        const Pending on = deeper_[key].back();
        deeper_[key].pop_back();
        return on;
    }

    std::array<uint32_t, 256> depth_;
    std::array<std::array<Pending, kInline>, 256> table_;
    std::array<std::vector<Pending>, 256> deeper_;
    size_t sounding_ = 0;
};

// Everything Midi2Notes needs from one pass over the file: the notes of each
// track straight into the song's store, the first tempo and time signature,
// and each track's last name.
class NoteReader {
  public:
    NoteReader(std::span<const uint8_t> bytes, NoteBlock& notes) : tracks_(Tracks()), bytes_(bytes), notes_(notes) {
        tracks_.clear();
    }

    struct Track {
        size_t first = 0, count = 0;
        uint32_t nameOffset = 0, nameLength = 0;
        bool named = false;
    };

    // What the note events of a track need, as a value the reader keeps in
    // registers: where the next record goes, the pending note-ons.
    struct Notes {
        NotePairer* pairer;
        size_t sounding;
        NoteData* out;
        NoteData* outEnd;
        uint32_t* ticks;
        NoteReader* reader;
        float toSeconds;  // the tick length once known, else 1: records stay in ticks, exactly

        [[gnu::always_inline]] void On(uint8_t key, uint8_t velocity, uint64_t tick) {
            pairer->Open(key, tick, velocity);
            ++sounding;
        }
        [[gnu::always_inline]] void Off(uint8_t key, uint64_t tick) {
            NotePairer::Pending on;
            if (!pairer->Close(key, on)) return;
            --sounding;
            if (out == outEnd) [[unlikely]] {
                const auto grown = reader->Grow(out);
                out = grown.out;
                outEnd = grown.outEnd;
                ticks = grown.ticks;
            }
            NoteData note;
            NotePairer::Note<true>(key, tick, on, note);
            ToSeconds(note, toSeconds);
            new (out++) NoteData(note);
            *ticks++ = on.tick > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(on.tick);
        }
    };
    Notes TakeNotes() {
        Notes notes{&pairer_, pairer_.sounding(), notes_.end(), notes_.limit(),
                    notes_.ticksEnd(), this, secondsKnown_ ? tickDuration_ : 1.0f};
        // Until the count comes back, the table is in an unknown state: a file
        // that fails to read midway leaves it so for the next song's Reset.
        pairer_.sounding() = SIZE_MAX;
        return notes;
    }
    void PutNotes(const Notes& notes) {
        notes_.SetEnd(notes.out);
        pairer_.sounding() = notes.sounding;
    }

    void Header(uint16_t, uint16_t tracks, uint16_t division) {
        ticksPerQuarter_ = division & 0x7FFF;
        // Never reserve more than the bytes could hold (a track chunk is at least 8 bytes).
        tracks_.reserve(std::min<size_t>(tracks, bytes_.size() / 8));
    }
    void BeginTrack() {
        pairer_.Reset();
        tracks_.push_back({});
        tracks_.back().first = notes_.size();
    }
    // Meta and system-exclusive events.
    void Event(const MidiParser::MidiEvent& event) {
        if (event.type == MidiParser::EventType::Meta) Meta(event);
    }
    void EndTrack() { tracks_.back().count = notes_.size() - tracks_.back().first; }

    // Notes read before the tick length was known are still in ticks.
    void FinishSeconds(float tickDuration) {
        if (secondsKnown_) return;
        for (size_t i = 0; i < notes_.size(); ++i) ToSeconds(notes_[i], tickDuration);
        secondsKnown_ = true;
    }

    int ticksPerQuarter_ = 0;
    std::optional<std::span<const uint8_t>> tempo_, signature_;
    std::vector<Track>& tracks_;  // kept from one song to the next

  private:
    struct Room {
        NoteData* out;
        NoteData* outEnd;
        uint32_t* ticks;
    };
    [[gnu::noinline]] Room Grow(NoteData* out) {
        notes_.SetEnd(out);
        notes_.Grow();
        return {notes_.end(), notes_.limit(), notes_.ticksEnd()};
    }
    static std::vector<Track>& Tracks() {
        thread_local std::vector<Track> tracks;
        return tracks;
    }
    [[gnu::noinline]] void Meta(const MidiParser::MidiEvent& event) {
        const auto data = bytes_.subspan(event.dataOffset, event.dataLength);
        switch (event.status) {
            case MidiParser::MetaType::TrackName:
                tracks_.back().named = true;
                tracks_.back().nameOffset = event.dataOffset;
                tracks_.back().nameLength = event.dataLength;
                break;
            case MidiParser::MetaType::TimeSignature:
                if (!signature_) signature_ = data;
                break;
            case MidiParser::MetaType::Tempo:
                if (tempo_) break;
                tempo_ = data;
                // Only the first tempo counts, so from here on notes go straight to seconds.
                if (auto micros = MidiParser::TempoOf(data); micros && *micros && ticksPerQuarter_) {
                    tickDuration_ = static_cast<float>(*micros) / 1000000.0f / static_cast<float>(ticksPerQuarter_);
                    for (size_t i = 0; i < notes_.size(); ++i) ToSeconds(notes_[i], tickDuration_);
                    secondsKnown_ = true;
                }
                break;
            default:
                break;
        }
    }

    std::span<const uint8_t> bytes_;
    NoteBlock& notes_;
    NotePairer& pairer_ = NotePairer::Kept();
    bool secondsKnown_ = false;
    float tickDuration_ = 0.0f;
};

}  // namespace

// ---------------------------------------------------------------- NoteSpan

NoteSpan::NoteSpan(NoteList notes) {
    if (notes.empty()) return;
    auto owned = std::make_shared<OwnedNotes>();
    owned->shared = std::move(notes);
    owned->refs.reserve(owned->shared.size());
    for (const auto& note : owned->shared) owned->refs.push_back(note.get());
    data_ = owned->refs.data();
    size_ = static_cast<uint32_t>(owned->refs.size());
    owned_ = true;
    keep_ = std::move(owned);
}

NoteSpan NoteSpan::Run(NoteData* first, size_t count, std::shared_ptr<const void> keep, const uint32_t* startTicks) {
    NoteSpan span;
    span.data_ = first;
    span.size_ = static_cast<uint32_t>(count);
    span.run_ = true;
    span.keep_ = std::move(keep);
    span.extra_ = startTicks;
    return span;
}

NoteSpan NoteSpan::Refs(NoteData* const* first, size_t count, std::shared_ptr<const void> keep) {
    NoteSpan span;
    span.data_ = const_cast<NoteData**>(first);
    span.size_ = static_cast<uint32_t>(count);
    span.keep_ = std::move(keep);
    return span;
}

NoteSpan& NoteSpan::operator=(const NoteSpan& other) {
    if (this == &other) return *this;
    data_ = other.data_;
    size_ = other.size_;
    run_ = other.run_;
    owned_ = other.owned_;
    keep_ = other.keep_;
    extra_ = other.run_ ? other.extra_ : nullptr;
    // A copy may outlive the block that holds the span.
    if (!keep_ && other.keeper()) keep_ = other.keeper()->lock();
    return *this;
}

NoteRef NoteSpan::at(size_t i) const {
    if (i >= size_) throw std::out_of_range("NoteSpan::at");
    return (*this)[i];
}

std::shared_ptr<NoteData> NoteSpan::Shared(size_t i) const {
    if (!keep_ && keeper()) return std::shared_ptr<NoteData>(keeper()->lock(), (*this)[i].get());
    return std::shared_ptr<NoteData>(keep_, (*this)[i].get());
}

NoteSpan::operator NoteList() const {
    NoteList list;
    list.reserve(size_);
    for (size_t i = 0; i < size_; ++i) list.push_back(Shared(i));
    return list;
}

void NoteSpan::push_back(std::shared_ptr<NoteData> note) {
    // Appending to a list this span alone holds; anything else becomes one first.
    if (!owned_ || keep_.use_count() != 1) {
        NoteList copy = *this;
        copy.push_back(std::move(note));
        *this = NoteSpan(std::move(copy));
        return;
    }
    auto* owned = static_cast<OwnedNotes*>(const_cast<void*>(keep_.get()));
    owned->refs.push_back(note.get());
    owned->shared.push_back(std::move(note));
    data_ = owned->refs.data();
    size_ = static_cast<uint32_t>(owned->refs.size());
}

// ---------------------------------------------------------------- records

std::shared_ptr<NoteData> NoteData::GetNoteNormal(int ticks, float tickDuration) {
    auto note = std::make_shared<NoteData>();
    note->pitch = 60;
    note->volume = 1.0f;
    note->totalTick = ticks;
    note->duration = static_cast<float>(ticks) * tickDuration;
    note->timeAppear = -1.0f;
    return note;
}

bool NoteData::IsSameTimeAppear(float time, float tolerance) const {
    return std::fabs(timeAppear - time) <= tolerance;
}

void TrackData::AddNote(std::shared_ptr<NoteData> note) {
    if (!notes) notes.emplace();
    notes->push_back(std::move(note));
}

void MidiData::AddTrack(TrackData track) {
    if (!tracks) tracks.emplace();
    tracks->push_back(std::move(track));
}

NoteList MidiData::CombieTrack() const {
    NoteList merged;
    if (!tracks) return merged;
    size_t total = 0;
    for (const auto& track : *tracks) {
        if (track.notes && track.notes->size() > 9) total += track.notes->size();
    }
    merged.reserve(total);
    for (const auto& track : *tracks) {
        if (track.notes && track.notes->size() > 9) {
            for (size_t i = 0; i < track.notes->size(); ++i) merged.push_back(track.notes->Shared(i));
        }
    }
    return merged;
}

const TrackData* MidiData::GetMainTrack() const {
    if (!tracks) return nullptr;
    size_t most = 0;
    for (const auto& track : *tracks) {
        if (track.notes) most = std::max(most, track.notes->size());
    }
    for (const auto& track : *tracks) {
        if (track.notes && track.notes->size() >= most) return &track;
    }
    return nullptr;
}

std::string MidiData::ToString() const {
    std::string text;
    {
        JsonOut out(text);
        WriteJson(out, *this);
    }
    return text;
}

// ---------------------------------------------------------------- conversion

std::optional<MidiData> MidiToNotes::Midi2Notes(std::span<const uint8_t> bytes, std::string* error) {
    // A note takes a note-on and a note-off of at least 3 bytes each, so the
    // block is never outgrown: the records are written once and never move.
    // Its pages past the last note are never touched.
    NoteBlock store(bytes.size() / 6 + 1);
    NoteReader reader(bytes, store);
    std::string reason;
    if (!MidiParser::ReadEvents(bytes, reader, &reason)) return Fail(error, reason);

    const int ticksPerQuarter = reader.ticksPerQuarter_;
    if (ticksPerQuarter == 0) return Fail(error, "0 ticks per quarter note");

    uint32_t microsPerQuarter = 500000;
    float beats = 120.0f;
    int dd = 2;

    if (reader.signature_) {
        if (reader.signature_->size() < 2) return Fail(error, "time signature shorter than 2 bytes");
        dd = (*reader.signature_)[1];
    }

    if (reader.tempo_) {
        auto tempo = MidiParser::TempoOf(*reader.tempo_);
        if (!tempo) return Fail(error, "tempo event shorter than 3 bytes");
        if (*tempo == 0) return Fail(error, "tempo of 0");
        microsPerQuarter = *tempo;
        beats = (60000000.0f / static_cast<float>(microsPerQuarter)) * (std::ldexp(1.0f, dd) * 0.25f);
        // A huge power of two in the time signature overflows the figure.
        if (!std::isfinite(beats) || std::nearbyint(beats) >= 2147483648.0f) {
            return Fail(error, "tempo figure out of range");
        }
    }

    vk::Log::Info(FloatText(beats));

    MidiData midi;
    midi.bpm = RoundHalfEvenToInt(beats);
    midi.denominator = dd;
    midi.tickDuration =
        static_cast<float>(microsPerQuarter) / 1000000.0f / static_cast<float>(ticksPerQuarter);
    midi.deltaTicksPerQuarterNote = ticksPerQuarter;
    reader.FinishSeconds(midi.tickDuration);

    midi.tracks.emplace();
    midi.tracks->reserve(reader.tracks_.size());
    NoteData* const base = store.data();
    const std::shared_ptr<const void> keep = store.owner();
    for (const auto& track : reader.tracks_) {
        TrackData data;
        if (track.named) data.trackName = MidiParser::DecodeUtf8(bytes.subspan(track.nameOffset, track.nameLength));
        data.notes = NoteSpan::Run(base + track.first, track.count, keep, store.ticks() + track.first);
        midi.AddTrack(std::move(data));
    }
    return midi;
}

NoteSpan MidiToNotes::Evt2NoteTime(std::span<const MidiParser::MidiEvent> events, float tickDuration) {
    auto store = std::make_shared<NoteStore>();
    NotePairer pairer;
    for (const auto& event : events) {
        if (event.type == MidiParser::EventType::NoteOn) {
            pairer.On(event.data1, event.tick, event.data2);
        } else if (event.type == MidiParser::EventType::NoteOff) {
            NoteData note;
            if (!pairer.Off(event.data1, event.tick, note)) continue;
            ToSeconds(note, tickDuration);
            store->notes.push_back(note);
        }
    }
    NoteData* first = store->notes.data();
    const size_t count = store->notes.size();
    return NoteSpan::Run(first, count, std::move(store));
}

// ---------------------------------------------------------------- JSON

double JsonFloat(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buf[64];
    auto written = std::to_chars(buf, buf + sizeof buf, value);
    double out = 0.0;
    std::from_chars(buf, written.ptr, out);
    return out;
}

nlohmann::ordered_json ToJson(const NoteData& note) {
    nlohmann::ordered_json j;
    j["pitch"] = note.pitch;
    j["timeAppear"] = JsonFloat(note.timeAppear);
    j["duration"] = JsonFloat(note.duration);
    j["volume"] = JsonFloat(note.volume);
    j["totalTick"] = note.totalTick;
    return j;
}

nlohmann::ordered_json ToJson(const TrackData& track) {
    nlohmann::ordered_json j;
    j["trackName"] = track.trackName ? nlohmann::ordered_json(*track.trackName) : nlohmann::ordered_json();
    if (track.notes) {
        auto& notes = j["notes"] = nlohmann::ordered_json::array();
        for (const auto& note : *track.notes) notes.push_back(ToJson(*note));
    } else {
        j["notes"] = nullptr;
    }
    return j;
}

nlohmann::ordered_json ToJson(const MidiData& midi) {
    nlohmann::ordered_json j;
    j["midName"] = midi.midName;
    j["denominator"] = midi.denominator;
    j["bpm"] = midi.bpm;
    j["deltaTicksPerQuarterNote"] = midi.deltaTicksPerQuarterNote;
    j["tickDuration"] = JsonFloat(midi.tickDuration);
    if (midi.tracks) {
        auto& tracks = j["tracks"] = nlohmann::ordered_json::array();
        for (const auto& track : *midi.tracks) tracks.push_back(ToJson(track));
    } else {
        j["tracks"] = nullptr;
    }
    return j;
}

void WriteJson(JsonOut& out, const NoteData& note) {
    out.Raw("{\"pitch\":");
    out.Int(note.pitch);
    out.Raw(",\"timeAppear\":");
    out.Float(note.timeAppear);
    out.Raw(",\"duration\":");
    out.Float(note.duration);
    out.Raw(",\"volume\":");
    out.Float(note.volume);
    out.Raw(",\"totalTick\":");
    out.Int(note.totalTick);
    out.Char('}');
}

void WriteJson(JsonOut& out, const TrackData& track) {
    out.Raw("{\"trackName\":");
    if (track.trackName) {
        out.String(*track.trackName);
    } else {
        out.Null();
    }
    out.Raw(",\"notes\":");
    if (track.notes) {
        out.Char('[');
        for (size_t i = 0; i < track.notes->size(); ++i) {
            if (i) out.Char(',');
            WriteJson(out, *(*track.notes)[i]);
        }
        out.Char(']');
    } else {
        out.Null();
    }
    out.Char('}');
}

void WriteJson(JsonOut& out, const MidiData& midi) {
    out.Raw("{\"midName\":");
    out.String(midi.midName);
    out.Raw(",\"denominator\":");
    out.Int(midi.denominator);
    out.Raw(",\"bpm\":");
    out.Int(midi.bpm);
    out.Raw(",\"deltaTicksPerQuarterNote\":");
    out.Int(midi.deltaTicksPerQuarterNote);
    out.Raw(",\"tickDuration\":");
    out.Float(midi.tickDuration);
    out.Raw(",\"tracks\":");
    if (midi.tracks) {
        out.Char('[');
        for (size_t i = 0; i < midi.tracks->size(); ++i) {
            if (i) out.Char(',');
            WriteJson(out, (*midi.tracks)[i]);
        }
        out.Char(']');
    } else {
        out.Null();
    }
    out.Char('}');
}
