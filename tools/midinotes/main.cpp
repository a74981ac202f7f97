// midinotes FILE [--groups TICKS_PER_TILE --midi-sound|--backing]
// Prints a MIDI file's notes as JSON and, with --groups, its tile groups.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: midinotes FILE [--groups TICKS_PER_TILE --midi-sound|--backing]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) return Usage();
    const std::string path = argv[1];
    bool groups = false;
    bool midiSound = false;
    int tickPerTile = 0;
    if (argc == 5) {
        if (std::strcmp(argv[2], "--groups") != 0) return Usage();
        const char* text = argv[3];
        const char* end = text + std::strlen(text);
        auto parsed = std::from_chars(text, end, tickPerTile);
        if (parsed.ec != std::errc() || parsed.ptr != end) return Usage();
        if (std::strcmp(argv[4], "--midi-sound") == 0) {
            midiSound = true;
        } else if (std::strcmp(argv[4], "--backing") != 0) {
            return Usage();
        }
        groups = true;
    }

    // The JSON goes to stdout; keep the log's own lines off stderr.
    vk::Log::SetQuiet(true);

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "midinotes: %s: cannot open file\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "midinotes: %s: cannot read file\n", path.c_str());
        return 1;
    }

    std::string error;
    auto midi = MidiToNotes::Midi2Notes(bytes, &error);
    if (!midi) {
        std::fprintf(stderr, "midinotes: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    std::printf("%s\n", midi->ToString().c_str());

    if (groups) {
        NoteList notes = midi->CombieTrack();
        SortNotesByTime(notes);
        NoteGroupList list = midiSound ? GroupMidiNotes(notes, tickPerTile, midi->tickDuration)
                                       : GroupBackingTrackNotes(notes);
        std::printf(
            "%s\n",
            ToJson(list).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    }
    return 0;
}
