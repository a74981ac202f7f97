#pragma once
// Note groups: one falling tile each.
//
// A song's groups live side by side in one block, their filler main notes in
// another, and a group's notes are a run of the song's sorted notes: building
// them takes a few blocks per song, not one per group or note.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "play/midi_to_notes.hpp"

// A group's notes, or none (with a backing track), used as an optional.
// They are kept out of line so that a group stays small: a song's groups
// point at spans in their own block, a group made alone owns its span.
class GroupNotes {
  public:
    GroupNotes() = default;
    GroupNotes(std::nullopt_t) {}
    GroupNotes(const GroupNotes& other) { *this = other; }
    GroupNotes(GroupNotes&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
    GroupNotes& operator=(const GroupNotes& other);
    GroupNotes& operator=(GroupNotes&& other) noexcept;
    ~GroupNotes() { reset(); }

    // Notes of the group's own.
    GroupNotes& operator=(NoteSpan span);
    GroupNotes& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    NoteSpan& emplace();
    // Notes that outlive the group, held by whoever holds the group.
    static GroupNotes Borrowed(NoteSpan* span);

    bool has_value() const { return bits_ != 0; }
    explicit operator bool() const { return bits_ != 0; }
    const NoteSpan& operator*() const { return *span(); }
    const NoteSpan* operator->() const { return span(); }
    void reset();

  private:
    // The span's address, its lowest bit set when the span is the group's own.
    NoteSpan* span() const { return reinterpret_cast<NoteSpan*>(bits_ & ~uintptr_t{1}); }
    bool owned() const { return bits_ & 1; }
    uintptr_t bits_ = 0;
};

struct NoteGroup {
    float timeAppearGroup = 0.0f;        // seconds
    std::shared_ptr<NoteData> mainNote;  // sets the tile's time and length
    GroupNotes notes;                    // sounded on a tap; absent with a backing track

    // As NoteGroup(false).
    NoteGroup() = default;
    explicit NoteGroup(bool needNewListNotes);
    void AddMainNote(std::shared_ptr<NoteData> note);
    // A group that sounds nothing, sharing mainNote with the group it follows.
    static std::shared_ptr<NoteGroup> CloneSilence(std::shared_ptr<NoteData> mainNote);
};

using NoteGroupList = std::vector<std::shared_ptr<NoteGroup>>;

inline constexpr int kDefaultTickPerTile = 48;
// A song entry without a usable value plays at the default step.
int TickPerTileOrDefault(int tickPerTile);

// Earliest first; notes with equal times keep their merged order.
void SortNotesByTime(NoteList& notes);

// Songs without a backing track: chords gathered within 0.8 of a tile step,
// filler main notes reaching to the next group, a silent twin after each
// group with a short note (never after the last). Notes must be sorted.
NoteGroupList GroupMidiNotes(const NoteList& sortedNotes, int tickPerTile, float tickDuration);

// Songs with a backing track: one group per note, the note as its main note.
NoteGroupList GroupBackingTrackNotes(const NoteList& sortedNotes);

// A song's groups as the board builds them: its merged notes (CombieTrack)
// sorted by time (SortNotesByTime), then grouped for MIDI sound or a backing
// track, the same as those three steps give, without a record per note.
NoteGroupList GroupSongNotes(const MidiData& midi, int tickPerTile, bool midiSound);

nlohmann::ordered_json ToJson(const NoteGroup& group);
nlohmann::ordered_json ToJson(const NoteGroupList& groups);

// The same JSON as ToJson gives, written straight out.
void WriteJson(JsonOut& out, const NoteGroup& group);
void WriteJson(JsonOut& out, const NoteGroupList& groups);
