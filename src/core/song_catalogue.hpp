#pragma once
// The song catalogue: loaded once at start-up from the configured address,
// else the device's cached copy, else the built-in text; grouped into tabs
// and queried by the song screens. The services hub derives from it.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/song_data_model.hpp"
#include "platform/data/files.hpp"
#include "platform/data/record.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

struct RemoteConfig;

// Songs are shared: a tab's list holds the catalogue's own entries.
using SongList = std::vector<std::shared_ptr<SongDataModel>>;

// What the cache file holds.
struct SongDataCache {
    std::vector<SongDataModel> songs;
    VK_RECORD(SongDataCache, songs)
};

class SongCatalogue : public vk::Component {
  public:
    static constexpr const char* SONGLOCAL_KEY = "SONGLOCAL_KEY";
    // The built-in catalogue's name among the embedded files.
    static constexpr const char* kBuiltinListName = "songdata_global.txt";
    static constexpr float kRequestTimeoutSeconds = 5;
    // Far above any catalogue; a larger reply is refused while it arrives.
    static constexpr std::size_t kMaxDownloadBytes = std::size_t{10} << 20;

    SongList songs;  // catalogue order
    std::map<std::string, SongList> songLocationMapper;
    std::string songTxt;  // last-resort built-in catalogue, set on the scene object

    // Loads the catalogue; onCompleted runs exactly once, at once when
    // offline or when no address is set (the built-in list), else once the
    // download has ended.
    void ApplySongData(std::function<void()> onCompleted);
    // One GET with the time-out; the body, or nothing after a network or HTTP error.
    vk::Routine GetRequest(std::string uri, std::function<void(std::optional<std::string>)> onCompleted);
    // Fills songs and the tab lists from downloaded text (null or empty: nothing
    // was downloaded). A download that is not a catalogue is treated as none.
    void ParseSongData(const std::string& cacheName, const std::string* text);
    // Appends the songs of an old-form text. False (logged) when a line does
    // not parse; the lines before it stay appended.
    bool OldWayParseSongs(const std::string& text);

    std::shared_ptr<SongDataModel> GetSongModelWithId(int id) const;
    // Every tab name of any song, each once, in catalogue order.
    std::vector<std::string> GetAllLocationSong() const;
    // The tab's own list (not a copy), or null for a tab without one.
    SongList* GetSongDataWithLocation(const std::string& location);
    // Songs the profile has not played, in catalogue order; the whole catalogue without a profile.
    SongList GetNotPlayedSongs() const;

    // The store name of the cache of a catalogue address, and where that cache lies
    // (the cache folder: no address can name one of the game's own files).
    static std::string CacheNameOf(const std::string& songUrl);
    static std::filesystem::path CachePathOf(const std::string& cacheName);
    // The primary form (tab separated, header row); rows kept even when cells are bad.
    static SongList ParsePrimary(const std::string& text);
    // The old form into out; false with the reason in error on a bad line.
    static bool ParseOldForm(const std::string& text, SongList& out, std::string* error);
    // Whether a catalogue text from outside the game (a download, a stored copy) may be
    // used: a primary-form text must name its id column, an old-form text must parse,
    // and either must hold a song with an id above 0. True with its songs in out; false
    // with out empty and the reason in why.
    static bool AcceptCatalogueText(const std::string& text, SongList& out, std::string* why = nullptr);
    // The same rule for a stored copy (an object file of SongDataCache), which we only
    // ever write with whole-number ids: a row whose id is not one is damage.
    static bool AcceptCatalogueCache(const vk::Bytes& bytes, SongList& out, std::string* why = nullptr);

  private:
    // The current remote configuration, or the coded defaults before there is one.
    static const RemoteConfig& Config();
    void LoadWithoutDownload(const std::string& cacheName);
    // The embedded list of that name, else songTxt.
    void LoadBuiltin(const std::string& name);
    // The stored copy when it passes the rule; one that fails is kept aside and removed.
    bool LoadCache(const std::string& cacheName);
    void BuildTabLists();
    void SafeParse(const std::string& cacheName, const std::string* text);
};
