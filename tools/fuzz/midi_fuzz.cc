// libFuzzer target for the MIDI reader and everything built on its output.
// Built by tools/fuzz/run.sh, not by CMake (it needs clang).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "platform/engine/log.hpp"
#include "play/json_out.hpp"
#include "play/midi_parser.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vk::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);

    std::string parseError;
    auto file = MidiParser::MidiFile::Parse(bytes, &parseError);
    if (file) {
        // Touch every byte an event claims, so a bad offset shows up under ASan.
        unsigned sum = 0;
        for (const auto& track : file->tracks()) {
            for (const auto& event : track.events) {
                for (uint8_t b : file->Data(event)) sum += b;
            }
        }
        volatile unsigned sink = sum;
        (void)sink;
    }

    std::string readError;
    auto midi = MidiToNotes::Midi2Notes(bytes, &readError);
    // The one-pass reader must fail where the event list does, for the same
    // reason, and read each track's notes as pairing its events does.
    if (!file) {
        if (midi || readError != parseError) __builtin_trap();
        return 0;
    }
    if (!midi) return 0;
    if (midi->tracks->size() != file->tracks().size()) __builtin_trap();
    for (size_t t = 0; t < file->tracks().size(); ++t) {
        const NoteSpan& got = *(*midi->tracks)[t].notes;
        const NoteSpan want = MidiToNotes::Evt2NoteTime(file->tracks()[t].events, midi->tickDuration);
        if ((*midi->tracks)[t].trackName != file->tracks()[t].name || got.size() != want.size()) __builtin_trap();
        for (size_t i = 0; i < got.size(); ++i) {
            const NoteData& a = *got[i];
            const NoteData& b = *want[i];
            if (a.pitch != b.pitch || a.totalTick != b.totalTick ||
                std::memcmp(&a.timeAppear, &b.timeAppear, sizeof(float)) != 0 ||
                std::memcmp(&a.duration, &b.duration, sizeof(float)) != 0 ||
                std::memcmp(&a.volume, &b.volume, sizeof(float)) != 0)
                __builtin_trap();
        }
    }
    (void)midi->ToString();
    (void)midi->GetMainTrack();
    NoteList notes = midi->CombieTrack();
    SortNotesByTime(notes);
    const int tickPerTile = size > 0 ? static_cast<int8_t>(data[size - 1]) : 48;
    auto groups = GroupMidiNotes(notes, tickPerTile, midi->tickDuration);
    (void)ToJson(groups).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    (void)GroupBackingTrackNotes(notes);

    // The board's one-call grouping must give what the separate steps gave.
    auto fast = GroupSongNotes(*midi, tickPerTile, true);
    if (fast.size() != groups.size()) __builtin_trap();
    for (size_t i = 0; i < fast.size(); ++i) {
        const NoteGroup& a = *fast[i];
        const NoteGroup& b = *groups[i];
        if (a.notes->size() != b.notes->size() || a.mainNote->totalTick != b.mainNote->totalTick) __builtin_trap();
        for (size_t k = 0; k < a.notes->size(); ++k)
            if ((*a.notes)[k] != (*b.notes)[k]) __builtin_trap();
    }
    std::string text;
    {
        JsonOut out(text);
        WriteJson(out, fast);
    }
    (void)GroupSongNotes(*midi, tickPerTile, false);
    return 0;
}
