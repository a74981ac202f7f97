// In-process parse + convert + group (MIDI sound, 48 ticks a tile) of each
// file given, and of a folder's .mid files as one pass; built by
// midi_baseline.sh against this tree or an earlier commit so that both run
// the same loop. Prints the median and best time of RUNS passes and the heap
// allocations per note.
//     midi_inprocess RUNS FILE_OR_DIR...
// Built with -DVK_STEPWISE for trees without GroupSongNotes: the notes merged,
// sorted and grouped in three steps, as the board did then.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"

namespace {
std::atomic<long> gAllocations{0};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

std::vector<uint8_t> Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Notes and groups of one file; both stay alive until the pass's end, as on the board.
size_t OneFile(const std::vector<uint8_t>& bytes, size_t& groups) {
    auto midi = MidiToNotes::Midi2Notes(bytes);
    if (!midi) return 0;
#ifdef VK_STEPWISE
    NoteList notes = midi->CombieTrack();
    SortNotesByTime(notes);
    NoteGroupList list = GroupMidiNotes(notes, 48, midi->tickDuration);
#else
    NoteGroupList list = GroupSongNotes(*midi, 48, true);
#endif
    size_t n = 0;
    for (const auto& track : *midi->tracks) n += track.notes->size();
    groups += list.size();
    return n;
}

void Measure(const std::string& name, const std::vector<std::vector<uint8_t>>& files, int runs) {
    size_t bytes = 0;
    for (const auto& f : files) bytes += f.size();
    std::vector<double> ms;
    size_t notes = 0, groups = 0;
    long allocations = 0;
    for (int r = 0; r < runs; ++r) {
        notes = groups = 0;
        const long before = gAllocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& f : files) notes += OneFile(f, groups);
        const auto t1 = std::chrono::steady_clock::now();
        allocations = gAllocations.load() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: %zu files, %.1f KB, %zu notes, %zu groups: median %.2f ms, best %.2f ms, %.4f allocs/note\n",
                name.c_str(), files.size(), bytes / 1024.0, notes, groups, ms[ms.size() / 2], ms[0],
                notes ? static_cast<double>(allocations) / static_cast<double>(notes) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: midi_inprocess RUNS FILE_OR_DIR...\n");
        return 2;
    }
    vk::Log::SetQuiet(true);
    const int runs = std::max(1, std::atoi(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        std::vector<std::vector<uint8_t>> files;
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> paths;
            for (const auto& e : std::filesystem::directory_iterator(arg))
                if (e.path().extension() == ".mid") paths.push_back(e.path());
            std::sort(paths.begin(), paths.end());
            for (const auto& p : paths) files.push_back(Read(p));
        } else {
            files.push_back(Read(arg));
        }
        Measure(arg.string(), files, runs);
    }
    return 0;
}
