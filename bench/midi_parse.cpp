// Reading a large MIDI file and grouping its notes into tiles, in notes per
// second and heap allocations per note; the same over a corpus of files
// (VK_MIDI_CORPUS: a folder of .mid files, e.g. from scripts/midi_corpus.py);
// and the board's whole load of the large file.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/audio_system.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/display.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/midi_parser.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"
#include "scenes/scenes.hpp"

namespace {

// The track number is or-ed into the low four bits of the status bytes, so this may not exceed 16.
// Notes per track should stay a multiple of 3, as they are written in whole chords: 4 * 150000
// makes 600,000 notes.
constexpr int kTracks = 4;
constexpr int kNotesPerTrack = 150000;

// Appends a MIDI variable-length number: 7 bits a byte, highest group first, with the top bit set
// on all but the last. 200 splits into 0x48 and 0x01 and is written as 0x81 0x48. Five groups hold
// any 32-bit value, and the do loop makes 0 come out as one zero byte.
void PutVarLen(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n > 1) out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// About 3.3 MB: chords of three with running status and note-ons of velocity 0
// as note-offs, the way exported songs usually look, and a controller now and
// then that makes the next note-on restate its status.
// VK_MIDI_FILE names a file to use instead.
const std::vector<uint8_t>& LargeSong() {
    // Read or built once, on the first call; the benchmarks call this ahead of their timed loops,
    // so that work stays out of the results and they all share the same bytes.
    static const std::vector<uint8_t> song = [] {
        if (const char* path = std::getenv("VK_MIDI_FILE")) {
            std::ifstream in(path, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // The track count is kTracks + 1 because a chunk without notes goes ahead of the note
        // tracks.
        std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks + 1, 0x01, 0xE0};
        // Takes a finished body because its length is written ahead of it, in four bytes with the
        // highest first: 300 bytes give 0, 0, 1, 44.
        auto chunk = [&](const std::vector<uint8_t>& body) {
            out.insert(out.end(), {'M', 'T', 'r', 'k'});
            const auto n = static_cast<uint32_t>(body.size());
            out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
            out.insert(out.end(), body.begin(), body.end());
        };
        chunk({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00,
               0xFF, 0x2F, 0x00});
        // A fixed seed makes the song identical on every run, so results can be compared. The
        // tracks share the generator and so differ from one another.
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            // Uses the upper bits, 0 to 32767, since the low bits of such a generator repeat after
            // short cycles.
            return (seed >> 16) & 0x7FFF;
        };
        for (int t = 0; t < kTracks; ++t) {
            std::vector<uint8_t> body = {0x00, 0xFF, 0x03, 0x04, 'P', 'a', 'r', 't'};
            // "now" is the time in ticks since the track began and "last" that of the previous
            // event. Events store only the difference, so the second and third notes of a chord
            // are written with 0.
            uint32_t now = 0, last = 0;
            uint8_t running = 0;
            auto event = [&](uint8_t status, uint8_t a, uint8_t b) {
                PutVarLen(body, now - last);
                last = now;
                // The status byte is left out while it repeats. Running starts at 0, which no
                // event here uses, so a track's first event always writes its status.
                if (status != running) body.push_back(status);
                running = status;
                body.push_back(a);
                body.push_back(b);
            };
            const auto on = static_cast<uint8_t>(0x90 | t);
            for (int i = 0; i < kNotesPerTrack; i += 3) {
                // Roots run from 36 to 83 and the top chord note reaches 91, within the 127 a data
                // byte can hold. Velocities below run from 60 to 119, never 0, which would end the
                // note instead of starting it.
                const auto root = static_cast<uint8_t>(36 + next() % 48);
                if (i % 96 == 0) event(static_cast<uint8_t>(0xB0 | t), 7, 100);
                for (int k = 0; k < 3; ++k)
                    event(on, static_cast<uint8_t>(root + 4 * k), static_cast<uint8_t>(60 + next() % 60));
                // A chord lasts 12 to 211 ticks, and 24 to 123 more pass after its release. Chords
                // in a track therefore never overlap, even when a pitch repeats, and each note-off
                // matches one note-on.
                now += 12 + next() % 200;
                for (int k = 0; k < 3; ++k) event(on, static_cast<uint8_t>(root + 4 * k), 0);
                now += 24 + next() % 100;
            }
            body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
            chunk(body);
        }
        return out;
    }();
    return song;
}

// Needs a parsed song: neither the track list nor a track's notes are checked for null.
size_t CountNotes(const MidiData& midi) {
    size_t n = 0;
    for (const auto& track : *midi.tracks) n += track.notes->size();
    return n;
}

// Times the first stage alone, from bytes to raw events, with no notes made. The parsed file is
// freed inside each iteration, so that is timed too.
void BM_ReadEvents(benchmark::State& state) {
    const auto& song = LargeSong();
    size_t events = 0;
    for (auto _ : state) {
        auto file = MidiParser::MidiFile::Parse(song);
        // Reset each pass, so it ends as the count of one pass; the rate below multiplies it by
        // the iterations.
        events = 0;
        for (const auto& track : file->tracks()) events += track.events.size();
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * song.size()));
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(events * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Midi2Notes(benchmark::State& state) {
    // Keeps log output from adding to the measured time.
    vk::Log::SetQuiet(true);
    const auto& song = LargeSong();
    size_t notes = 0;
    for (auto _ : state) {
        auto midi = MidiToNotes::Midi2Notes(song);
        notes = CountNotes(*midi);
        benchmark::DoNotOptimize(midi);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * song.size()));
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["notes/s"] =
        benchmark::Counter(static_cast<double>(notes * state.iterations()), benchmark::Counter::kIsRate);
}

// As the board loads a song: read, merge, sort and group in one go.
void BM_ParseAndGroup(benchmark::State& state) {
    vk::Log::SetQuiet(true);
    const auto& song = LargeSong();
    // The argument comes from the registration at the end: 1 groups for MIDI sound, 0 for a
    // backing track.
    const bool midiSound = state.range(0) != 0;
    size_t notes = 0, groups = 0;
    long allocations = 0;
    for (auto _ : state) {
        // The counter covers the whole process, so it is read right around the two calls; the
        // counting and bookkeeping after them stay out.
        const long before = vkbench::Allocations();
        auto midi = MidiToNotes::Midi2Notes(song);
        NoteGroupList list = GroupSongNotes(*midi, 48, midiSound);
        allocations += vkbench::Allocations() - before;
        notes = CountNotes(*midi);
        groups = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.SetLabel(midiSound ? "midi sound" : "backing track");
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["groups"] = static_cast<double>(groups);
    // Allocations add up over all passes while notes holds one pass, hence the product: 1,200,000
    // allocations in 2 passes of 600,000 notes give 1.0.
    state.counters["allocs/note"] =
        static_cast<double>(allocations) / static_cast<double>(notes * state.iterations());
    state.counters["notes/s"] =
        benchmark::Counter(static_cast<double>(notes * state.iterations()), benchmark::Counter::kIsRate);
}

// The same through the separate steps, each note a shared record in the lists.
void BM_ParseAndGroupStepwise(benchmark::State& state) {
    vk::Log::SetQuiet(true);
    const auto& song = LargeSong();
    size_t notes = 0;
    for (auto _ : state) {
        auto midi = MidiToNotes::Midi2Notes(song);
        // The tracks' notes are joined into one list, which is then sorted in place; the sort has
        // to come before the grouping, which is given that list.
        NoteList merged = midi->CombieTrack();
        SortNotesByTime(merged);
        NoteGroupList list = GroupMidiNotes(merged, 48, midi->tickDuration);
        notes = merged.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["notes/s"] =
        benchmark::Counter(static_cast<double>(notes * state.iterations()), benchmark::Counter::kIsRate);
}

std::vector<std::vector<uint8_t>> Corpus() {
    std::vector<std::vector<uint8_t>> files;
    const char* dir = std::getenv("VK_MIDI_CORPUS");
    // An unset variable gives an empty list, which BM_Corpus reports as a skip.
    if (!dir) return files;
    std::vector<std::filesystem::path> paths;
    // Looks only at the folder itself, not at subfolders, and the extension must be lower case. A
    // folder that cannot be opened throws.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".mid") paths.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of files the same from run to run.
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Every file of the corpus read and grouped for MIDI sound, one pass per iteration.
void BM_Corpus(benchmark::State& state) {
    vk::Log::SetQuiet(true);
    // Static because the library may call this function several times while it settles the
    // iteration count; the files are read only once.
    static const auto corpus = Corpus();
    if (corpus.empty()) {
        // SkipWithError does not leave the function, so the return is needed.
        state.SkipWithError("set VK_MIDI_CORPUS to a folder of .mid files");
        return;
    }
    size_t bytes = 0;
    for (const auto& file : corpus) bytes += file.size();
    size_t notes = 0, failed = 0;
    long allocations = 0;
    for (auto _ : state) {
        notes = failed = 0;
        const long before = vkbench::Allocations();
        for (const auto& file : corpus) {
            auto midi = MidiToNotes::Midi2Notes(file);
            // A file that gives no song is counted and passed over; the time and allocations spent
            // on it still belong to the pass.
            if (!midi) {
                ++failed;
                continue;
            }
            NoteGroupList list = GroupSongNotes(*midi, 48, true);
            notes += CountNotes(*midi);
            benchmark::DoNotOptimize(list);
        }
        allocations += vkbench::Allocations() - before;
    }
    state.counters["files"] = static_cast<double>(corpus.size());
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["KB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["allocs/note"] =
        static_cast<double>(allocations) / static_cast<double>(notes * state.iterations());
}

// The board's load on the GamePlay screen: the bytes to tile groups, the
// groups announced and the piano samples picked.
void BM_BoardLoad(benchmark::State& state) {
    // The engine comes first and lives through the whole function. Data folder, screen size, audio
    // and scene registration are all in place before the scene is loaded by name.
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    vk::SetDataDir(std::filesystem::temp_directory_path() / "velkari_bench_midi");
    vk::Display::SetSize(540, 960);
    vk::AudioSystem::StartNull(true);
    scenes::RegisterAll();
    vk::Scene* scene = engine.scenes().LoadSceneNow("GamePlay");
    // Roots without such a child give null and are passed over; the overlay is switched off before
    // the controller is used.
    for (vk::GameObject* root : scene->GetRootGameObjects())
        if (auto* overlay = root->FindChild("LoadSongFile")) overlay->SetActive(false);
    // Read only after the scene has loaded, and used below without a null check.
    GamePlayCtrl* ctrl = GamePlayCtrl::instance.get();
    vk::Log::SetQuiet(true);
    const auto& song = LargeSong();
    ctrl->OnInitMidiFile(song, 48, true);  // the samples once, as the previous song would have
    for (auto _ : state) benchmark::DoNotOptimize(ctrl->OnInitMidiFile(song, 48, true));
    state.counters["MB"] = static_cast<double>(song.size()) / 1e6;
}

}  // namespace

BENCHMARK(BM_ReadEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Midi2Notes)->Unit(benchmark::kMillisecond);
// Runs twice, MIDI sound first and then backing track; the label set in the function tells the two
// results apart.
BENCHMARK(BM_ParseAndGroup)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndGroupStepwise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Corpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardLoad)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
