#pragma once
// A song's MIDI file as notes with times in seconds.
//
// A song's notes are records in one flat store, shared by everything that
// lists them: the tracks, the merged list, the note groups and their silent
// twins. The records never move, and whatever lists them keeps the store
// alive, so they stay valid for the whole play without a heap block each.
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "play/midi_parser.hpp"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

class JsonOut;

// An input iterator over a list read by index whose elements are made on reading (a handle into
// a song's block): it holds the one it is at, so a loop may bind a reference to it.
template <class List, class Value>
class ReadingIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = const Value*;
    using reference = const Value&;
    ReadingIterator() = default;
    ReadingIterator(const List* list, size_t i) : list_(list), i_(i) { Load(); }
    const Value& operator*() const { return at_; }
    const Value* operator->() const { return &at_; }
    ReadingIterator& operator++() {
        ++i_;
        Load();
        return *this;
    }
    ReadingIterator operator++(int) {
        ReadingIterator old = *this;
        ++*this;
        return old;
    }
    friend bool operator==(const ReadingIterator& a, const ReadingIterator& b) { return a.i_ == b.i_; }

  private:
    void Load() { at_ = list_ && i_ < list_->size() ? (*list_)[i_] : Value(); }
    const List* list_ = nullptr;
    size_t i_ = 0;
    Value at_;
};

struct NoteData {
    uint8_t pitch = 0;
    float timeAppear = 0.0f;  // seconds
    float duration = 0.0f;    // seconds
    float volume = 0.0f;
    int totalTick = 0;

    // A filler note of pitch 60 and full volume, ticks long, with no time yet (-1).
    static std::shared_ptr<NoteData> GetNoteNormal(int ticks, float tickDuration);
    // True when |timeAppear - time| <= tolerance.
    bool IsSameTimeAppear(float time, float tolerance) const;
};

// Notes as separate shared records, for lists made one note at a time.
using NoteList = std::vector<std::shared_ptr<NoteData>>;

// One note that something else keeps alive: the song, a group or a list.
class NoteRef {
  public:
    NoteRef() = default;
    NoteRef(NoteData* note) : note_(note) {}
    NoteData* get() const { return note_; }
    NoteData& operator*() const { return *note_; }
    NoteData* operator->() const { return note_; }
    explicit operator bool() const { return note_ != nullptr; }

    friend bool operator==(NoteRef a, NoteRef b) { return a.note_ == b.note_; }
    friend bool operator==(NoteRef a, const std::shared_ptr<NoteData>& b) { return a.note_ == b.get(); }

  private:
    NoteData* note_ = nullptr;
};

// Notes held elsewhere, listed in an order of their own: a track's notes, a
// group's notes. Copying a span copies no notes.
class NoteSpan {
  public:
    NoteSpan() = default;
    // A list of its own; the span keeps its notes alive.
    NoteSpan(NoteList notes);
    // count records from first on, or the records first[0..count); keep keeps
    // them alive, or is empty when whoever holds the span does.
    // startTicks, when given, holds each record's start tick as the reader
    // met it (saturated to 32 bits): a hint for ordering the notes.
    static NoteSpan Run(NoteData* first, size_t count, std::shared_ptr<const void> keep,
                        const uint32_t* startTicks = nullptr);
    static NoteSpan Refs(NoteData* const* first, size_t count, std::shared_ptr<const void> keep);
    // The records first[0..count) of a block that holds the span and keeps
    // them alive; keeper watches the block. A copy keeps the block alive
    // itself; a moved span stays as it was.
    static NoteSpan Held(NoteData* const* first, size_t count, const std::weak_ptr<const void>* keeper) {
        NoteSpan span;
        span.data_ = const_cast<NoteData**>(first);
        span.size_ = static_cast<uint32_t>(count);
        span.extra_ = keeper;
        return span;
    }

    NoteSpan(const NoteSpan& other) { *this = other; }
    NoteSpan(NoteSpan&& other) noexcept { *this = std::move(other); }
    NoteSpan& operator=(const NoteSpan& other);
    // A moved span stays as it was: moving is how a block fills its own spans.
    NoteSpan& operator=(NoteSpan&& other) noexcept {
        if (this == &other) return *this;
        data_ = other.data_;
        size_ = other.size_;
        run_ = other.run_;
        owned_ = other.owned_;
        keep_ = std::move(other.keep_);
        extra_ = other.extra_;
        other.extra_ = nullptr;
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    NoteRef operator[](size_t i) const {
        return run_ ? static_cast<NoteData*>(data_) + i : static_cast<NoteData* const*>(data_)[i];
    }
    NoteRef at(size_t i) const;  // throws std::out_of_range past the end, as a vector does
    NoteRef front() const { return (*this)[0]; }
    NoteRef back() const { return (*this)[size_ - 1]; }

    using iterator = ReadingIterator<NoteSpan, NoteRef>;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size_}; }

    // The first record when the records lie side by side, else null.
    NoteData* run() const { return run_ ? static_cast<NoteData*>(data_) : nullptr; }
    // The run's start ticks (see Run), or null.
    const uint32_t* startTicks() const { return run_ ? static_cast<const uint32_t*>(extra_) : nullptr; }
    // What keeps the notes alive; empty when the span's holder does.
    const std::shared_ptr<const void>& owner() const { return keep_; }
    // Note i as a shared record that keeps owner() alive.
    std::shared_ptr<NoteData> Shared(size_t i) const;
    // The notes as shared records.
    operator NoteList() const;
    // Appends a note, kept alive by the span from then on.
    void push_back(std::shared_ptr<NoteData> note);

  private:
    void* data_ = nullptr;  // NoteData records (a run) or pointers to them
    uint32_t size_ = 0;
    bool run_ = false;
    bool owned_ = false;  // keep_ is this span's own list
    const std::weak_ptr<const void>* keeper() const {
        return run_ ? nullptr : static_cast<const std::weak_ptr<const void>*>(extra_);
    }
    std::shared_ptr<const void> keep_;
    // A run's start ticks, or else the holding block's watcher when keep_ is empty.
    const void* extra_ = nullptr;
};

struct TrackData {
    std::optional<std::string> trackName;
    std::optional<NoteSpan> notes;

    void AddNote(std::shared_ptr<NoteData> note);
};

struct MidiData {
    std::string midName;
    int denominator = 2;
    int bpm = 0;
    int deltaTicksPerQuarterNote = 0;
    float tickDuration = 0.0f;  // seconds per tick
    std::optional<std::vector<TrackData>> tracks;

    void AddTrack(TrackData track);
    // The notes of every track that holds 10 or more, track by track, unsorted.
    NoteList CombieTrack() const;
    // The first track with the largest note count; null when there is none.
    const TrackData* GetMainTrack() const;
    // The record as JSON, keys being the field names.
    std::string ToString() const;
};

class MidiToNotes {
  public:
    // Nothing when the file does not read or its tempo figures are unusable;
    // the reason goes to *error. Reads the bytes once, keeping no events.
    static std::optional<MidiData> Midi2Notes(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // One track's notes, in the order of their note-offs.
    static NoteSpan Evt2NoteTime(std::span<const MidiParser::MidiEvent> events, float tickDuration);
};

// A float as the JSON number with its shortest decimal form.
double JsonFloat(float value);
nlohmann::ordered_json ToJson(const NoteData& note);
nlohmann::ordered_json ToJson(const TrackData& track);
nlohmann::ordered_json ToJson(const MidiData& midi);

// The same JSON as ToJson gives, written straight out.
void WriteJson(JsonOut& out, const NoteData& note);
void WriteJson(JsonOut& out, const TrackData& track);
void WriteJson(JsonOut& out, const MidiData& midi);

// Round half to even, saturated to the int range (NaN gives 0). Inline: the
// groups round once per tile.
inline int RoundHalfEvenToInt(float value) {
    if (std::isnan(value)) return 0;
    // Floats this far out are whole numbers, so rounding cannot cross the bounds.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value < -2147483648.0f) return INT_MIN;
#if defined(__SSE__)
    // Rounds in the current mode, as nearbyint does, without the library call.
    return _mm_cvtss_si32(_mm_set_ss(value));
#else
    return static_cast<int>(std::nearbyint(value));
#endif
}
