// Reading a large MIDI file and grouping its notes into tiles, in notes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/engine/log.hpp"
#include "play/midi_parser.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"

namespace {

constexpr int kTracks = 4;
constexpr int kNotesPerTrack = 150000;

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

// About 4 MB: chords of three with running status and note-ons of velocity 0
// as note-offs, the way exported songs usually look, and a controller now and
// then that makes the next note-on restate its status.
const std::vector<uint8_t>& LargeSong() {
    static const std::vector<uint8_t> song = [] {
        std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks + 1, 0x01, 0xE0};
        auto chunk = [&](const std::vector<uint8_t>& body) {
            out.insert(out.end(), {'M', 'T', 'r', 'k'});
            const auto n = static_cast<uint32_t>(body.size());
            out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
            out.insert(out.end(), body.begin(), body.end());
        };
        chunk({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00,
               0xFF, 0x2F, 0x00});
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFF;
        };
        for (int t = 0; t < kTracks; ++t) {
            std::vector<uint8_t> body = {0x00, 0xFF, 0x03, 0x04, 'P', 'a', 'r', 't'};
            uint32_t now = 0, last = 0;
            uint8_t running = 0;
            auto event = [&](uint8_t status, uint8_t a, uint8_t b) {
                PutVarLen(body, now - last);
                last = now;
                if (status != running) body.push_back(status);
                running = status;
                body.push_back(a);
                body.push_back(b);
            };
            const auto on = static_cast<uint8_t>(0x90 | t);
            for (int i = 0; i < kNotesPerTrack; i += 3) {
                const auto root = static_cast<uint8_t>(36 + next() % 48);
                if (i % 96 == 0) event(static_cast<uint8_t>(0xB0 | t), 7, 100);
                for (int k = 0; k < 3; ++k)
                    event(on, static_cast<uint8_t>(root + 4 * k), static_cast<uint8_t>(60 + next() % 60));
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

size_t CountNotes(const MidiData& midi) {
    size_t n = 0;
    for (const auto& track : *midi.tracks) n += track.notes->size();
    return n;
}

void BM_ReadEvents(benchmark::State& state) {
    const auto& song = LargeSong();
    size_t events = 0;
    for (auto _ : state) {
        auto file = MidiParser::MidiFile::Parse(song);
        events = 0;
        for (const auto& track : file->tracks()) events += track.events.size();
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * song.size()));
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(events * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Midi2Notes(benchmark::State& state) {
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

void BM_ParseAndGroup(benchmark::State& state) {
    vk::Log::SetQuiet(true);
    const auto& song = LargeSong();
    const bool midiSound = state.range(0) != 0;
    size_t notes = 0, groups = 0;
    for (auto _ : state) {
        auto midi = MidiToNotes::Midi2Notes(song);
        NoteList merged = midi->CombieTrack();
        SortNotesByTime(merged);
        NoteGroupList list =
            midiSound ? GroupMidiNotes(merged, 48, midi->tickDuration) : GroupBackingTrackNotes(merged);
        notes = merged.size();
        groups = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.SetLabel(midiSound ? "midi sound" : "backing track");
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["notes/s"] =
        benchmark::Counter(static_cast<double>(notes * state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ReadEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Midi2Notes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndGroup)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
