#pragma once
// One catalogue entry. The fields, in order, are also the catalogue table's
// column names and the keys of its JSON form.
#include <string>
#include <utility>
#include <vector>

#include "platform/data/record.hpp"

struct SongDataModel {
    static constexpr int kDefaultTickPerTile = 48;

    int id = 0;
    std::string songName;
    std::string author;
    std::string typeData;  // "diamond", "ads", "free_revive", else free
    int typeValue = 0;     // price in diamonds
    std::vector<std::string> location;
    std::string urlMidiFile;
    std::string urlSongFile;  // empty for a piano-only song
    int tickPerTile = kDefaultTickPerTile;
    std::string theme;  // empty: the default theme

    SongDataModel() = default;
    SongDataModel(int id_, std::string songName_, std::string author_, std::string typeData_, int typeValue_,
                  std::string location_, std::string urlMidiFile_, std::string urlSongFile_)
        : id(id_),
          songName(std::move(songName_)),
          author(std::move(author_)),
          typeData(std::move(typeData_)),
          typeValue(typeValue_),
          location{std::move(location_)},
          urlMidiFile(std::move(urlMidiFile_)),
          urlSongFile(std::move(urlSongFile_)) {}

    // The first tab the song is listed in, or the empty text.
    std::string SongType() const { return location.empty() ? std::string() : location.front(); }

    VK_RECORD(SongDataModel, id, songName, author, typeData, typeValue, location, urlMidiFile, urlSongFile,
              tickPerTile, theme)
};
