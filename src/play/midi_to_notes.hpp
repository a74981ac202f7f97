#pragma once
// A song's MIDI file as notes with times in seconds.
//
// Notes are shared: the merged list, the note groups and their silent twins
// hold the same records for the whole play, so they live in shared_ptr and
// never inside a vector that may grow.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "play/midi_parser.hpp"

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

using NoteList = std::vector<std::shared_ptr<NoteData>>;

struct TrackData {
    std::optional<std::string> trackName;
    std::optional<NoteList> notes;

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
    // the reason goes to *error.
    static std::optional<MidiData> Midi2Notes(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // One track's notes, in the order of their note-offs.
    static NoteList Evt2NoteTime(std::span<const MidiParser::MidiEvent> events, float tickDuration);
};

// A float as the JSON number with its shortest decimal form.
double JsonFloat(float value);
nlohmann::ordered_json ToJson(const NoteData& note);
nlohmann::ordered_json ToJson(const TrackData& track);
nlohmann::ordered_json ToJson(const MidiData& midi);

// Round half to even, saturated to the int range (NaN gives 0).
int RoundHalfEvenToInt(float value);
