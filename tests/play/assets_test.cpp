// The built-in songs, read the way a play reads them: the catalogue row, the
// file registered under its media-cache name, the notes and their groups,
// the backing track or the piano samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/song_catalogue.hpp"
#include "core/x_reader.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/data/resources.hpp"
#include "play/midi_to_notes.hpp"
#include "play/note_groups.hpp"

namespace {

bool HasBackingTrack(const SongDataModel& row) {
    return !XReader::Trim(row.urlSongFile).empty();
}
std::string Label(const SongDataModel& row) {
    return std::to_string(row.id) + " " + row.songName;
}

// The media cache keeps only the letters and digits of "id_songName_author".
std::string CacheName(const SongDataModel& row, const std::string& extension) {
    std::string key = std::to_string(row.id) + "_" + row.songName + "_" + row.author;
    std::string out;
    for (unsigned char c : key)
        if (c < 0x80 && std::isalnum(c)) out += static_cast<char>(c);
    return out + "." + extension;
}

// The built-in catalogue, read by the catalogue's own parser.
std::vector<SongDataModel> Catalogue() {
    std::vector<SongDataModel> rows;
    auto text = vk::LoadResourceText("Configs/songdata_global.txt");
    if (!text) return rows;
    for (auto& song : SongCatalogue::ParsePrimary(*text)) rows.push_back(*song);
    return rows;
}

// embedded.txt: file name -> resource path.
std::map<std::string, std::string> Embedded() {
    std::map<std::string, std::string> out;
    auto text = vk::LoadResourceText("embedded.txt");
    if (!text) return out;
    std::istringstream in(*text);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        auto tab2 = line.find('\t', tab + 1);
        out[line.substr(0, tab)] = line.substr(tab + 1, tab2 == std::string::npos ? tab2 : tab2 - tab - 1);
    }
    return out;
}

struct ParsedSong {
    MidiData midi;
    NoteGroupList groups;
    float lastNoteEnd = 0;  // seconds
};

// As the board builds its groups when the loading screen hands over the file.
std::optional<ParsedSong> Parse(const SongDataModel& row, const std::string& resourcePath) {
    auto bytes = vk::LoadResourceBytes(resourcePath);
    if (!bytes) return std::nullopt;
    std::string error;
    auto midi = MidiToNotes::Midi2Notes(std::span<const uint8_t>(bytes->data(), bytes->size()), &error);
    if (!midi) {
        ADD_FAILURE() << Label(row) << ": " << error;
        return std::nullopt;
    }
    NoteList notes = midi->CombieTrack();
    SortNotesByTime(notes);
    ParsedSong song{*midi, {}, 0};
    for (auto& n : notes) song.lastNoteEnd = std::max(song.lastNoteEnd, n->timeAppear + n->duration);
    song.groups = HasBackingTrack(row)
                      ? GroupBackingTrackNotes(notes)
                      : GroupMidiNotes(notes, TickPerTileOrDefault(row.tickPerTile), midi->tickDuration);
    return song;
}

class BuiltinSongs : public ::testing::Test {
  protected:
    void SetUp() override {
        catalogue = Catalogue();
        embedded = Embedded();
        ASSERT_GE(catalogue.size(), 10u) << "the built-in catalogue does not read";
    }
    std::string MidiPath(const SongDataModel& row) {
        auto it = embedded.find(CacheName(row, "mid"));
        return it == embedded.end() ? std::string() : it->second;
    }
    std::vector<SongDataModel> catalogue;
    std::map<std::string, std::string> embedded;
};

TEST_F(BuiltinSongs, CatalogueOffersEveryKindOfSongOnEveryTab) {
    std::set<int> ids;
    std::map<std::string, int> kinds;
    std::set<std::string> tabs;
    int backingTracks = 0;
    for (auto& row : catalogue) {
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id << " repeats";
        EXPECT_GT(row.id, 0);
        kinds[row.typeData == "diamond" || row.typeData == "ads" ? row.typeData : "free"]++;
        if (row.typeData == "diamond") {
            EXPECT_GT(row.typeValue, 0) << Label(row);
        }
        tabs.insert(row.location.begin(), row.location.end());
        EXPECT_FALSE(row.location.empty()) << Label(row);
        EXPECT_GT(row.tickPerTile, 0) << Label(row);
        // Addresses that never resolve, so only the built-in copies are used.
        EXPECT_EQ(row.urlMidiFile.rfind("https://", 0), 0u) << Label(row);
        EXPECT_NE(row.urlMidiFile.find(".invalid/"), std::string::npos) << Label(row);
        if (HasBackingTrack(row)) {
            ++backingTracks;
            EXPECT_NE(row.urlSongFile.find(".invalid/"), std::string::npos) << Label(row);
        }
    }
    EXPECT_GE(kinds["free"], 1);
    EXPECT_GE(kinds["diamond"], 1);
    EXPECT_GE(kinds["ads"], 1);
    EXPECT_GE(backingTracks, 4);
    for (const char* tab : {"hot", "mp3", "piano"}) EXPECT_TRUE(tabs.count(tab)) << tab;
    // The tutorial is the first row: free and without a backing track to wait for.
    EXPECT_NE(catalogue[0].typeData, "diamond");
    EXPECT_NE(catalogue[0].typeData, "ads");
    EXPECT_FALSE(HasBackingTrack(catalogue[0]));
}

TEST_F(BuiltinSongs, EveryBuiltinFileIsListedUnderItsCacheNameAndExists) {
    for (auto& row : catalogue) {
        EXPECT_FALSE(MidiPath(row).empty()) << Label(row) << ": no " << CacheName(row, "mid");
        if (HasBackingTrack(row)) {
            EXPECT_TRUE(embedded.count(CacheName(row, "mp3")))
                << Label(row) << ": no " << CacheName(row, "mp3");
        }
    }
    // The file store serves the catalogue under the last part of its address.
    EXPECT_TRUE(embedded.count("songdata_global.txt"));
    EXPECT_TRUE(embedded.count("localization.txt"));
    for (auto& [name, path] : embedded) EXPECT_TRUE(vk::ResourceExists(path)) << name << " -> " << path;
}

TEST_F(BuiltinSongs, EverySongMakesAtLeastFiftyGroupsAndLastsOneToThreeMinutes) {
    for (auto& row : catalogue) {
        SCOPED_TRACE(Label(row));
        auto song = Parse(row, MidiPath(row));
        ASSERT_TRUE(song.has_value());
        EXPECT_GE(song->groups.size(), 50u);
        // The first note tile starts the backing track, so the tune starts the song.
        ASSERT_FALSE(song->groups.empty());
        EXPECT_LT(song->groups.front()->mainNote->timeAppear, 0.5f);
        EXPECT_GE(song->lastNoteEnd, 45.0f);
        EXPECT_LE(song->lastNoteEnd, 180.0f);
        // The tile step is a note value of the song at a playable pace.
        float stepsPerSecond = static_cast<float>(song->midi.deltaTicksPerQuarterNote) /
                               TickPerTileOrDefault(row.tickPerTile) * song->midi.bpm / 60.0f;
        EXPECT_GE(stepsPerSecond, 1.0f);
        EXPECT_LE(stepsPerSecond, 5.0f);
    }
}

TEST_F(BuiltinSongs, BackingTracksDecodeAndLastPastTheirLastNote) {
    for (auto& row : catalogue) {
        if (!HasBackingTrack(row)) continue;
        SCOPED_TRACE(Label(row));
        auto song = Parse(row, MidiPath(row));
        ASSERT_TRUE(song.has_value());
        // One tile per note: at most two notes start together, or tiles would overlap in a lane.
        for (size_t i = 2; i < song->groups.size(); ++i)
            EXPECT_FALSE(song->groups[i]->mainNote->timeAppear == song->groups[i - 2]->mainNote->timeAppear)
                << "three notes at " << song->groups[i]->mainNote->timeAppear << " s";
        auto it = embedded.find(CacheName(row, "mp3"));
        ASSERT_NE(it, embedded.end());
        auto bytes = vk::LoadResourceBytes(it->second);
        ASSERT_TRUE(bytes.has_value());
        auto clip =
            vk::AudioClip::DecodeMp3(std::span<const uint8_t>(bytes->data(), bytes->size()), it->first);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->length(), song->lastNoteEnd);
        EXPECT_LE(clip->length(), song->lastNoteEnd + 10.0f);
    }
}

TEST_F(BuiltinSongs, EveryPitchOfAPianoSongHasAShortSample) {
    std::set<int> pitches;
    for (auto& row : catalogue) {
        if (HasBackingTrack(row)) continue;
        auto song = Parse(row, MidiPath(row));
        ASSERT_TRUE(song.has_value()) << Label(row);
        for (auto& g : song->groups)
            if (g->notes)
                for (auto& n : *g->notes) pitches.insert(n->pitch);
    }
    ASSERT_FALSE(pitches.empty());
    for (int p = 36; p <= 96; ++p) pitches.insert(p);
    for (int p : pitches) {
        auto clip = vk::LoadClipResource("Piano/" + std::to_string(p));
        ASSERT_NE(clip, nullptr) << "Piano/" << p;
        EXPECT_GE(clip->length(), 0.8f) << "Piano/" << p;
        EXPECT_LE(clip->length(), 1.6f) << "Piano/" << p;
        // Normalised: every key as loud as the next.
        float peak = 0;
        for (float s : clip->data()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.5f) << "Piano/" << p;
    }
}

TEST(BuiltinSounds, MissSoundAndMenuMusicDecode) {
    struct Case {
        const char* path;
        float minSeconds, maxSeconds;
    };
    for (const Case& c : {Case{"Sounds/miss", 0.1f, 1.5f}, Case{"Sounds/menu", 20.0f, 120.0f}}) {
        auto clip = vk::LoadClipResource(c.path);
        ASSERT_NE(clip, nullptr) << c.path;
        EXPECT_GE(clip->length(), c.minSeconds) << c.path;
        EXPECT_LE(clip->length(), c.maxSeconds) << c.path;
    }
}

}  // namespace
