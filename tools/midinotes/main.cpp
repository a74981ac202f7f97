// midinotes FILE [--groups TICKS_PER_TILE --midi-sound|--backing]
// Prints a MIDI file's notes as JSON and, with --groups, its tile groups.
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "play/json_out.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"

namespace {

// Returns the exit status for a bad command line, so main can return the call directly; failures
// on the input or output exit with 1 instead.
int Usage() {
    std::fprintf(stderr, "usage: midinotes FILE [--groups TICKS_PER_TILE --midi-sound|--backing]\n");
    return 2;
}

// The whole file in one read when its size is known; pipes are read to the end.
bool ReadAll(std::FILE* in, std::vector<uint8_t>& bytes) {
    struct stat info {};
    // Only a regular file has a size worth trusting as a byte count; anything else, or a failed
    // fstat, goes straight to the chunk loop.
    if (fstat(fileno(in), &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, in);
            if (n == 0) break;
            got += n;
        }
        // If the file shrank after fstat, this drops the zero-filled tail that was never read.
        bytes.resize(got);
        if (std::ferror(in)) return false;
        // One byte past the expected size tells a finished file from a longer one. A file that
        // reports size 0 but has content is also caught here and read on in chunks.
        const int more = std::fgetc(in);
        if (more == EOF) return !std::ferror(in);
        bytes.push_back(static_cast<uint8_t>(more));  // the file grew while being read: take the rest below
    }
    char chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    return !std::ferror(in);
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
        // from_chars stops at the first character it can't use, so "48x" parses as 48 with ptr
        // short of end and is refused. Zero and negative numbers pass.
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

    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        std::fprintf(stderr, "midinotes: %s: cannot open file\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    const bool read = ReadAll(in, bytes);
    // The result is held in read so that the file is closed on failure too.
    std::fclose(in);
    if (!read) {
        std::fprintf(stderr, "midinotes: %s: cannot read file\n", path.c_str());
        return 1;
    }

    std::string error;
    auto midi = MidiToNotes::Midi2Notes(bytes, &error);
    if (!midi) {
        std::fprintf(stderr, "midinotes: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    bool written = true;
    {
        JsonOut out(stdout);
        WriteJson(out, *midi);
        // With --groups, stdout carries two JSON values in a row, notes then groups, not one
        // enclosing document.
        out.Char('\n');
        if (groups) {
            NoteGroupList list = GroupSongNotes(*midi, tickPerTile, midiSound);
            WriteJson(out, list);
            out.Char('\n');
        }
        out.Flush();
        written = out.ok();
    }
    // stdio may hold output back, so an error such as a full disk may show only at this fflush.
    if (!written || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "midinotes: cannot write the output\n");
        return 1;
    }
    return 0;
}
