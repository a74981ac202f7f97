#include "play/midi_to_notes.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/engine/log.hpp"

namespace {

std::string FloatText(float value) {
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::optional<MidiData> Fail(std::string* error, std::string reason) {
    vk::Log::Warn("MIDI file not read: " + reason);
    if (error) *error = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::shared_ptr<NoteData> NoteData::GetNoteNormal(int ticks, float tickDuration) {
    auto note = std::make_shared<NoteData>();
    note->pitch = 60;
    note->volume = 1.0f;
    note->totalTick = ticks;
    note->duration = static_cast<float>(ticks) * tickDuration;
    note->timeAppear = -1.0f;
    return note;
}

bool NoteData::IsSameTimeAppear(float time, float tolerance) const {
    return std::fabs(timeAppear - time) <= tolerance;
}

void TrackData::AddNote(std::shared_ptr<NoteData> note) {
    if (!notes) notes.emplace();
    notes->push_back(std::move(note));
}

void MidiData::AddTrack(TrackData track) {
    if (!tracks) tracks.emplace();
    tracks->push_back(std::move(track));
}

NoteList MidiData::CombieTrack() const {
    NoteList merged;
    if (!tracks) return merged;
    size_t total = 0;
    for (const auto& track : *tracks) {
        if (track.notes && track.notes->size() > 9) total += track.notes->size();
    }
    merged.reserve(total);
    for (const auto& track : *tracks) {
        if (track.notes && track.notes->size() > 9) {
            merged.insert(merged.end(), track.notes->begin(), track.notes->end());
        }
    }
    return merged;
}

const TrackData* MidiData::GetMainTrack() const {
    if (!tracks) return nullptr;
    size_t most = 0;
    for (const auto& track : *tracks) {
        if (track.notes) most = std::max(most, track.notes->size());
    }
    for (const auto& track : *tracks) {
        if (track.notes && track.notes->size() >= most) return &track;
    }
    return nullptr;
}

std::string MidiData::ToString() const {
    // Replace rather than throw on text that is not UTF-8.
    return ToJson(*this).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<MidiData> MidiToNotes::Midi2Notes(std::span<const uint8_t> bytes, std::string* error) {
    std::string reason;
    auto file = MidiParser::MidiFile::Parse(bytes, &reason);
    if (!file) return Fail(error, reason);

    const int ticksPerQuarter = file->ticksPerQuarterNote();
    if (ticksPerQuarter == 0) return Fail(error, "0 ticks per quarter note");

    uint32_t microsPerQuarter = 500000;
    float beats = 120.0f;
    int dd = 2;

    auto signatures = file->MetaEvents(MidiParser::MetaType::TimeSignature);
    if (!signatures.empty()) {
        auto data = file->Data(*signatures.front());
        if (data.size() < 2) return Fail(error, "time signature shorter than 2 bytes");
        dd = data[1];
    }

    auto tempos = file->MetaEvents(MidiParser::MetaType::Tempo);
    if (!tempos.empty()) {
        auto tempo = MidiParser::TempoOf(file->Data(*tempos.front()));
        if (!tempo) return Fail(error, "tempo event shorter than 3 bytes");
        if (*tempo == 0) return Fail(error, "tempo of 0");
        microsPerQuarter = *tempo;
        beats = (60000000.0f / static_cast<float>(microsPerQuarter)) * (std::ldexp(1.0f, dd) * 0.25f);
        // A huge power of two in the time signature overflows the figure.
        if (!std::isfinite(beats) || std::nearbyint(beats) >= 2147483648.0f) {
            return Fail(error, "tempo figure out of range");
        }
    }

    vk::Log::Info(FloatText(beats));

    MidiData midi;
    midi.bpm = RoundHalfEvenToInt(beats);
    midi.denominator = dd;
    midi.tickDuration =
        static_cast<float>(microsPerQuarter) / 1000000.0f / static_cast<float>(ticksPerQuarter);
    midi.deltaTicksPerQuarterNote = ticksPerQuarter;
    midi.tracks.emplace();
    midi.tracks->reserve(file->tracks().size());
    for (const auto& track : file->tracks()) {
        TrackData data;
        data.trackName = track.name;
        data.notes = Evt2NoteTime(track.events, midi.tickDuration);
        midi.AddTrack(std::move(data));
    }
    return midi;
}

NoteList MidiToNotes::Evt2NoteTime(std::span<const MidiParser::MidiEvent> events, float tickDuration) {
    // Pending note-ons per key as linked stacks in one pool; freed slots are reused.
    struct Pending {
        uint64_t tick;
        uint8_t velocity;
        int32_t next;
    };
    std::vector<Pending> pool;
    int32_t freeSlot = -1;
    std::array<int32_t, 256> top;
    top.fill(-1);

    NoteList notes;
    for (const auto& event : events) {
        if (event.type == MidiParser::EventType::NoteOn) {
            int32_t slot;
            if (freeSlot >= 0) {
                slot = freeSlot;
                freeSlot = pool[slot].next;
                pool[slot] = {event.tick, event.data2, top[event.data1]};
            } else {
                slot = static_cast<int32_t>(pool.size());
                pool.push_back({event.tick, event.data2, top[event.data1]});
            }
            top[event.data1] = slot;
        } else if (event.type == MidiParser::EventType::NoteOff) {
            const int32_t slot = top[event.data1];
            if (slot < 0) continue;  // nothing of this key is sounding
            const Pending on = pool[slot];
            top[event.data1] = on.next;
            pool[slot].next = freeSlot;
            freeSlot = slot;

            const uint64_t d = event.tick >= on.tick ? event.tick - on.tick : 0;
            const float ticks = static_cast<float>(d);
            auto note = std::make_shared<NoteData>();
            note->pitch = event.data1;
            note->duration = d > 0 ? ticks * tickDuration : 0.0f;
            // Longer than an int can hold only in a broken file: keep the length positive.
            note->totalTick = d > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(d);
            note->volume = static_cast<float>(on.velocity) / 116.0f;
            note->timeAppear = static_cast<float>(on.tick) * tickDuration;
            notes.push_back(std::move(note));
        }
    }
    return notes;
}

double JsonFloat(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buf[64];
    auto written = std::to_chars(buf, buf + sizeof buf, value);
    double out = 0.0;
    std::from_chars(buf, written.ptr, out);
    return out;
}

nlohmann::ordered_json ToJson(const NoteData& note) {
    nlohmann::ordered_json j;
    j["pitch"] = note.pitch;
    j["timeAppear"] = JsonFloat(note.timeAppear);
    j["duration"] = JsonFloat(note.duration);
    j["volume"] = JsonFloat(note.volume);
    j["totalTick"] = note.totalTick;
    return j;
}

nlohmann::ordered_json ToJson(const TrackData& track) {
    nlohmann::ordered_json j;
    j["trackName"] = track.trackName ? nlohmann::ordered_json(*track.trackName) : nlohmann::ordered_json();
    if (track.notes) {
        auto& notes = j["notes"] = nlohmann::ordered_json::array();
        for (const auto& note : *track.notes) notes.push_back(ToJson(*note));
    } else {
        j["notes"] = nullptr;
    }
    return j;
}

nlohmann::ordered_json ToJson(const MidiData& midi) {
    nlohmann::ordered_json j;
    j["midName"] = midi.midName;
    j["denominator"] = midi.denominator;
    j["bpm"] = midi.bpm;
    j["deltaTicksPerQuarterNote"] = midi.deltaTicksPerQuarterNote;
    j["tickDuration"] = JsonFloat(midi.tickDuration);
    if (midi.tracks) {
        auto& tracks = j["tracks"] = nlohmann::ordered_json::array();
        for (const auto& track : *midi.tracks) tracks.push_back(ToJson(track));
    } else {
        j["tracks"] = nullptr;
    }
    return j;
}

int RoundHalfEvenToInt(float value) {
    const float r = std::nearbyint(value);
    if (std::isnan(r)) return 0;
    if (r >= 2147483648.0f) return INT_MAX;
    if (r < -2147483648.0f) return INT_MIN;
    return static_cast<int>(r);
}
