#pragma once
// Note groups: one falling tile each.
//
// A song's groups, their filler main notes and its sorted notes live in one
// block that the list of groups holds; a group's notes are a run of the
// sorted notes. Nothing in the block is counted per group: a group or note
// taken out of the list as a shared record keeps the whole block alive.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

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
    GroupNotes& operator=(GroupNotes&& other) noexcept {
        if (this != &other) {
            reset();
            bits_ = other.bits_;
            other.bits_ = 0;
        }
        return *this;
    }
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
    // Inline, so that a song's block makes and frees its borrowed notes
    // without a call each.
    void reset() {
        if (owned()) Free();
        bits_ = 0;
    }

  private:
    void Free();
    // The span's address, its lowest bit set when the span is the group's own.
    NoteSpan* span() const { return reinterpret_cast<NoteSpan*>(bits_ & ~uintptr_t{1}); }
    bool owned() const { return bits_ & 1; }
    uintptr_t bits_ = 0;
};

// A group's main note: a record of the song's block, which the block keeps
// alive, or a shared record set by hand. A copy holds its record itself, so it
// may outlive the block.
class MainNote {
  public:
    MainNote() = default;
    MainNote(std::nullptr_t) {}
    MainNote(std::shared_ptr<NoteData> note) : note_(note.get()), own_(std::move(note)) {}
    MainNote(const MainNote& other) { *this = other; }
    MainNote(MainNote&& other) noexcept { *this = std::move(other); }
    MainNote& operator=(const MainNote& other);
    // Inline, so that a song's block fills its groups without a call each.
    MainNote& operator=(MainNote&& other) noexcept {
        // A moved main note stays as it was: moving is how a block fills its own groups.
        if (this == &other) return *this;
        note_ = other.note_;
        keeper_ = other.keeper_;
        own_ = std::move(other.own_);
        other.note_ = nullptr;
        other.keeper_ = nullptr;
        return *this;
    }
    MainNote& operator=(std::shared_ptr<NoteData> note) {
        note_ = note.get();
        keeper_ = nullptr;
        own_ = std::move(note);
        return *this;
    }
    // A record of a block that keeper watches.
    static MainNote Held(NoteData* note, const std::weak_ptr<const void>* keeper) {
        MainNote main;
        main.note_ = note;
        main.keeper_ = keeper;
        return main;
    }

    NoteData* get() const { return note_; }
    NoteData& operator*() const { return *note_; }
    NoteData* operator->() const { return note_; }
    explicit operator bool() const { return note_ != nullptr; }
    // The record as a shared one, keeping its block alive.
    std::shared_ptr<NoteData> shared() const;
    operator std::shared_ptr<NoteData>() const { return shared(); }

    friend bool operator==(const MainNote& a, const MainNote& b) { return a.note_ == b.note_; }
    friend bool operator==(const MainNote& a, const std::shared_ptr<NoteData>& b) { return a.note_ == b.get(); }
    friend bool operator==(const MainNote& a, std::nullptr_t) { return a.note_ == nullptr; }

  private:
    NoteData* note_ = nullptr;
    const std::weak_ptr<const void>* keeper_ = nullptr;  // set when own_ is empty and the block holds the note
    std::shared_ptr<NoteData> own_;
};

struct NoteGroup {
    float timeAppearGroup = 0.0f;  // seconds
    MainNote mainNote;             // sets the tile's time and length
    GroupNotes notes;              // sounded on a tap; absent with a backing track

    // As NoteGroup(false).
    NoteGroup() = default;
    explicit NoteGroup(bool needNewListNotes);
    void AddMainNote(std::shared_ptr<NoteData> note);
    // A group that sounds nothing, sharing mainNote with the group it follows.
    static std::shared_ptr<NoteGroup> CloneSilence(std::shared_ptr<NoteData> mainNote);
};

class NoteGroupList;

// One group of a list, as long as the list stays as it is; null for an empty
// entry. As a shared record it keeps whatever holds the group alive.
class GroupRef {
  public:
    GroupRef() = default;
    NoteGroup* get() const { return group_; }
    NoteGroup& operator*() const { return *group_; }
    NoteGroup* operator->() const { return group_; }
    explicit operator bool() const { return group_ != nullptr; }
    std::shared_ptr<NoteGroup> shared() const {
        return group_ ? std::shared_ptr<NoteGroup>(*keep_, group_) : nullptr;
    }
    operator std::shared_ptr<NoteGroup>() const { return shared(); }

    friend bool operator==(const GroupRef& a, const GroupRef& b) { return a.group_ == b.group_; }
    friend bool operator==(const GroupRef& a, const std::shared_ptr<NoteGroup>& b) { return a.group_ == b.get(); }
    friend bool operator==(const GroupRef& a, std::nullptr_t) { return a.group_ == nullptr; }

  private:
    friend class NoteGroupList;
    GroupRef(NoteGroup* group, const std::shared_ptr<const void>* keep) : group_(group), keep_(keep) {}
    NoteGroup* group_ = nullptr;
    const std::shared_ptr<const void>* keep_ = nullptr;
};

// A song's groups in play order. A list that GroupSongNotes builds is one
// block; groups added one by one are held one by one.
class NoteGroupList {
  public:
    NoteGroupList() = default;
    NoteGroupList(std::initializer_list<std::shared_ptr<NoteGroup>> groups);

    size_t size() const { return entries_.empty() ? blockCount_ : entries_.size(); }
    bool empty() const { return size() == 0; }
    GroupRef operator[](size_t i) const {
        if (entries_.empty()) {
            return {reinterpret_cast<NoteGroup*>(reinterpret_cast<std::byte*>(blockFirst_) + i * blockStride_),
                    &block_};
        }
        const Entry& e = entries_[i];
        return e.group ? GroupRef(e.group, &keeps_[e.keep]) : GroupRef();
    }
    GroupRef at(size_t i) const;  // throws std::out_of_range past the end
    GroupRef front() const { return (*this)[0]; }
    GroupRef back() const { return (*this)[size() - 1]; }

    void push_back(std::shared_ptr<NoteGroup> group);
    void push_back(const GroupRef& group);
    void push_back(std::nullptr_t);
    void pop_back();
    void clear();

    using iterator = ReadingIterator<NoteGroupList, GroupRef>;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    // The same groups in the same order.
    friend bool operator==(const NoteGroupList& a, const NoteGroupList& b);

    // count groups stride bytes apart from first on, in a block that keep holds.
    static NoteGroupList Block(std::shared_ptr<const void> keep, NoteGroup* first, size_t count, size_t stride);

  private:
    // Block lists become lists of entries when changed.
    void Unpack();
    uint32_t Keep(const std::shared_ptr<const void>& keep);

    struct Entry {
        NoteGroup* group;
        uint32_t keep;  // index into keeps_
    };
    std::shared_ptr<const void> block_;
    NoteGroup* blockFirst_ = nullptr;
    size_t blockCount_ = 0, blockStride_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::shared_ptr<const void>> keeps_;
};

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
