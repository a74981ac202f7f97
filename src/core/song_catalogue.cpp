/*
 * Fills the song list at start-up from the best source at hand and sorts the songs into tabs.
 * ApplySongData downloads the list when an address is set and the network is reachable; a download
 * that is accepted is used and saved. Otherwise the saved copy serves, and after it the built-in
 * text. Each text is read in a primary form with named columns or in an old form with fixed ones,
 * and a list needs at least one positive id to be accepted. The tab lists share the song objects
 * in songs, so they must be rebuilt whenever songs is replaced.
 */
#include "core/song_catalogue.hpp"

#include <algorithm>
#include <exception>

#include "core/file_helper.hpp"
#include "core/remote_config.hpp"
#include "core/user_data_helper.hpp"
#include "core/x_loader.hpp"
#include "core/x_reader.hpp"
#include "platform/data/object_file.hpp"
#include "platform/engine/log.hpp"
#include "platform/net/http.hpp"
#include "platform/net/reachability.hpp"

namespace {

bool AnyPositiveId(const SongList& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& s) { return s && s->id > 0; });
}

// Whether the first line names an "id" column.
bool HeaderNamesId(const std::string& text) {
    std::string_view header(text);
    header = header.substr(0, header.find('\n'));
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = header.find('\t', start);
        // The whole trimmed cell must be "id"; a column such as "songid" does not count.
        if (XReader::Trim(header.substr(start, tab == std::string_view::npos ? tab : tab - start)) == "id")
            return true;
        if (tab == std::string_view::npos) return false;
        start = tab + 1;
    }
}

// Values the board and the shop cannot use get their defaults back.
void Sanitize(SongDataModel& s) {
    // Runs on songs of all three readers: primary form, old form and saved copy. A song with a bad
    // value is kept with the default in its place, so a tickPerTile of 0 does not cost the player
    // the song.
    if (s.tickPerTile <= 0) {
        vk::Log::Warn("Song " + std::to_string(s.id) + ": tickPerTile " + std::to_string(s.tickPerTile) +
                      " is not above 0, using " + std::to_string(SongDataModel::kDefaultTickPerTile));
        s.tickPerTile = SongDataModel::kDefaultTickPerTile;
    }
    if (s.typeValue < 0) {
        vk::Log::Warn("Song " + std::to_string(s.id) + ": typeValue " + std::to_string(s.typeValue) +
                      " is negative, using 0");
        s.typeValue = 0;
    }
}

// Keeps empty parts, so cell numbers stay right: "a", two tabs and "b" give three parts. An empty
// text gives one empty part. The separator must not be empty, or start would not advance.
std::vector<std::string> Split(const std::string& text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + separator.size();
    }
}

}  // namespace

// Without a service the coded defaults serve. With one, the reference is to its live record, which
// changes when a fetch is applied.
const RemoteConfig& SongCatalogue::Config() {
    static const RemoteConfig defaults;
    if (RemoteConfigService* service = RemoteConfigService::Instance.get()) return service->remoteConfig;
    return defaults;
}

std::filesystem::path SongCatalogue::CachePathOf(const std::string& cacheName) {
    return vk::CachePath(XLoader::ValidateFileName(cacheName));
}

// Uses the part after the last slash or backslash, so "lists/songs.txt" is cached under its file
// name. When no usable name is left, SONGLOCAL_KEY stands in. Two addresses that end in the same
// file name share one cache file.
std::string SongCatalogue::CacheNameOf(const std::string& songUrl) {
    std::size_t slash = songUrl.find_last_of("/\\");
    std::string name =
        XLoader::ValidateFileName(slash == std::string::npos ? songUrl : songUrl.substr(slash + 1));
    return name.empty() ? std::string(SONGLOCAL_KEY) : name;
}

// Calls onCompleted on each of its paths, also after a failed load, so start-up can wait on it.
// With a download this happens later, from the coroutine.
void SongCatalogue::ApplySongData(std::function<void()> onCompleted) {
    // A copy, as the configured record may be replaced while the request runs.
    std::string songUrl = Config().songUrl;
    if (songUrl.empty()) {
        vk::Log::Info(std::string("-----> Songlist: no address set, the built-in ") + kBuiltinListName);
        try {
            LoadBuiltin(kBuiltinListName);
            BuildTabLists();
        } catch (const std::exception& e) {
            vk::Log::Error(e.what());
        }
        if (onCompleted) onCompleted();
        return;
    }
    vk::Log::Info("-----> Songlist: " + songUrl);
    std::string cacheName = CacheNameOf(songUrl);
    if (vk::Network::IsReachable()) {
        StartCoroutine(GetRequest(songUrl, [this, cacheName, onCompleted](std::optional<std::string> text) {
            vk::Log::Info("OK downLoad");
            // A null text stands for a failed download and leads to the saved or built-in list.
            SafeParse(cacheName, text ? &*text : nullptr);
            if (onCompleted) onCompleted();
        }));
        return;
    }
    SafeParse(cacheName, nullptr);
    if (onCompleted) onCompleted();
}

void SongCatalogue::SafeParse(const std::string& cacheName, const std::string* text) {
    // Start-up must go on whatever the texts hold.
    try {
        ParseSongData(cacheName, text);
        return;
    } catch (const std::exception& e) {
        vk::Log::Error(e.what());
    }
    // With no text the first try already used the local sources, so a second would only repeat it.
    if (!text) return;
    try {
        ParseSongData(cacheName, nullptr);
    } catch (const std::exception& e) {
        vk::Log::Error(e.what());
    }
}

// The address and the callback are taken by value because the coroutine goes on after its caller
// has returned.
vk::Routine SongCatalogue::GetRequest(std::string uri,
                                      std::function<void(std::optional<std::string>)> onCompleted) {
    auto request = vk::HttpRequest::Get(uri);
    // Time and body size are both limited, so a slow or endless answer can not hold up start-up or
    // fill the memory.
    request->SetTimeout(kRequestTimeoutSeconds).SetMaxBodyBytes(kMaxDownloadBytes).SetOwner(this).Send();
    co_await *request;
    std::optional<std::string> result;
    // A configured address that fails is no fault of the game: the saved or built-in list serves.
    if (request->succeeded())
        result = request->text();
    else
        vk::Log::Warn("Song list not downloaded from " + uri + ": " +
                      (request->error().empty() ? std::string("no reason given") : request->error()));
    // The request is let go before the callback, so it is not kept through the parsing. The result
    // is a string of its own.
    request.reset();
    if (onCompleted) onCompleted(std::move(result));
}

// Gives an empty list when the reader finds no rows it can use; the callers then try the old form.
SongList SongCatalogue::ParsePrimary(const std::string& text) {
    SongList list;
    if (auto rows = XReader::Load<SongDataModel>(text, '\t')) {
        list.reserve(rows->size());
        for (SongDataModel& row : *rows) {
            Sanitize(row);
            list.push_back(std::make_shared<SongDataModel>(std::move(row)));
        }
    }
    return list;
}

// Reads cells by position: id first, typeValue fifth, tickPerTile and theme optional as ninth and
// tenth. One bad line fails the whole text, and out keeps the songs added before it, so a caller
// that wants all or nothing must clear it.
bool SongCatalogue::ParseOldForm(const std::string& text, SongList& out, std::string* error) {
    std::vector<std::string> lines = Split(text, "\r\n");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cells = Split(lines[i], "\t");
        auto fail = [&](const std::string& why) {
            if (error) *error = "Old song list, line " + std::to_string(i + 1) + ": " + why;
            return false;
        };
        // The cells up to index 7 are read without further checks below.
        if (cells.size() < 8) return fail("fewer than 8 cells");
        int id = 0, typeValue = 0, tickPerTile = SongDataModel::kDefaultTickPerTile;
        if (!XReader::ParseInt(cells[0], id)) return fail("id is not an integer: " + cells[0]);
        if (!XReader::ParseInt(cells[4], typeValue)) return fail("typeValue is not an integer: " + cells[4]);
        if (cells.size() > 8 && !XReader::ParseInt(cells[8], tickPerTile))
            return fail("tickPerTile is not an integer: " + cells[8]);
        auto song = std::make_shared<SongDataModel>(id, cells[1], cells[2], cells[3], typeValue, cells[5],
                                                    cells[6], cells[7]);
        if (cells.size() > 8) song->tickPerTile = tickPerTile;
        if (cells.size() > 9) song->theme = cells[9];
        Sanitize(*song);
        out.push_back(std::move(song));
    }
    return true;
}

// Adds to songs and does not clear it first; LoadBuiltin does that.
bool SongCatalogue::OldWayParseSongs(const std::string& text) {
    std::string error;
    if (ParseOldForm(text, songs, &error)) return true;
    vk::Log::Error(error);
    return false;
}

bool SongCatalogue::AcceptCatalogueText(const std::string& text, SongList& out, std::string* why) {
    out.clear();
    auto refuse = [&](std::string reason) {
        out.clear();
        if (why) *why = std::move(reason);
        return false;
    };
    // An error page served with 200 must not pass for a primary-form catalogue; the
    // old form skips its first line, so it is judged by its rows alone.
    bool primary = HeaderNamesId(text);
    // A heading with "id" does not settle it: if the primary reader yields no positive id, the
    // text still gets a try as the old form.
    if (primary) {
        out = ParsePrimary(text);
        if (AnyPositiveId(out)) return true;
        // ParseOldForm appends, so rows left from the primary try would mix with its own.
        out.clear();
    }
    std::string error;
    if (!ParseOldForm(text, out, &error))
        return refuse(primary ? error : "The song list has no id column and is no old-form list: " + error);
    // The old form accepts a text that has only a heading, so the list is still checked for a song
    // here.
    if (AnyPositiveId(out)) return true;
    return refuse("The song list holds no song");
}

// Accepts the saved bytes only as a whole: one row without an integer id refuses the file. On
// refusal out is empty and why holds the reason.
bool SongCatalogue::AcceptCatalogueCache(const vk::Bytes& bytes, SongList& out, std::string* why) {
    out.clear();
    auto refuse = [&](std::string reason) {
        out.clear();
        if (why) *why = std::move(reason);
        return false;
    };
    std::string error;
    auto value = vk::DecodeObject(bytes, SongDataCache::kRecordType, &error);
    if (!value) return refuse(error);
    auto rows = value->find("songs");
    if (rows == value->end() || !rows->is_array()) return refuse("no list of songs");
    // Looks at the ids before the conversion to a record, so the reason can name the row; the
    // first row is reported as song 1.
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const auto& row = (*rows)[i];
        auto id = row.is_object() ? row.find("id") : row.end();
        // The object test comes first, as id means nothing for a row of another type.
        if (!row.is_object() || id == row.end() || !id->is_number_integer())
            return refuse("song " + std::to_string(i + 1) + " has no whole-number id");
    }
    SongDataCache cache;
    if (!vk::FromJson(*value, cache)) return refuse("not a song list");
    for (SongDataModel& s : cache.songs) {
        Sanitize(s);
        out.push_back(std::make_shared<SongDataModel>(std::move(s)));
    }
    if (AnyPositiveId(out)) return true;
    return refuse("The song list holds no song");
}

// False sends the caller on to the built-in list. songs is touched only when the cache is
// accepted.
bool SongCatalogue::LoadCache(const std::string& cacheName) {
    std::filesystem::path path = CachePathOf(cacheName);
    std::error_code ec;
    // A name that validates to nothing gives no file to look for.
    if (XLoader::ValidateFileName(cacheName).empty() || !std::filesystem::exists(path, ec)) return false;
    std::string error;
    auto bytes = vk::ReadFileBytes(path, &error);
    if (!bytes) {
        vk::Log::Error("The saved song list can not be read: " + error);
        return false;
    }
    SongList list;
    std::string why;
    if (AcceptCatalogueCache(*bytes, list, &why)) {
        songs = std::move(list);
        return true;
    }
    // Kept for a look, and out of the way so the next start does not trip on it.
    std::string keepError;
    auto kept = vk::KeepAside(path, *bytes, &keepError);
    // The original goes only once a copy has been kept; otherwise it stays where it is.
    if (kept) std::filesystem::remove(path, ec);
    vk::Log::Error("The saved song list is refused (" + why + "); " +
                   (kept ? "kept as " + kept->filename().string() : "could not be kept aside: " + keepError));
    return false;
}

void SongCatalogue::LoadWithoutDownload(const std::string& cacheName) {
    if (LoadCache(cacheName)) return;
    LoadBuiltin(cacheName);
}

void SongCatalogue::LoadBuiltin(const std::string& cacheName) {
    // The file named like the address, else the built-in list, else the scene's text.
    const vk::Bytes* embedded = XLoader::Instance ? XLoader::Instance->TryGetEmbedData(cacheName) : nullptr;
    if (!embedded && XLoader::Instance) embedded = XLoader::Instance->TryGetEmbedData(kBuiltinListName);
    // The bytes are copied into a string because the parsers work on text.
    std::string text = embedded ? std::string(embedded->begin(), embedded->end()) : songTxt;
    songs = ParsePrimary(text);
    // Judged by the ids, not by the heading as a downloaded text is.
    if (AnyPositiveId(songs)) return;
    songs.clear();
    // If a line fails here, the songs read before it stay in use.
    OldWayParseSongs(text);
}

// Picks the source, builds the tabs, then saves. The parsed list is moved into songs only after it
// is accepted, so a refused download leaves the previous list untouched until a local one is
// loaded.
void SongCatalogue::ParseSongData(const std::string& cacheName, const std::string* text) {
    bool downloaded = false;
    if (text && !text->empty()) {
        SongList parsed;
        std::string why;
        if (AcceptCatalogueText(*text, parsed, &why)) {
            songs = std::move(parsed);
            downloaded = true;
        } else {
            vk::Log::Error("Downloaded song list refused, using the saved one: " + why);
        }
    }
    if (!downloaded) LoadWithoutDownload(cacheName);
    BuildTabLists();
    // Only a downloaded list is written. The tabs are built by then, so a failed write costs the
    // saved copy but not this run.
    if (!downloaded) return;
    SongDataCache cache;
    cache.songs.reserve(songs.size());
    // The record holds songs by value, so the shared objects are copied for the write.
    for (const auto& s : songs) cache.songs.push_back(*s);
    std::string error;
    if (!vk::SaveObjectFile(CachePathOf(cacheName), cache, &error)) vk::Log::Error("Save file error: " + error);
}

// Takes the tab names from the songs' own locations, so a configured tab that no song names gets
// no entry. Clearing the map ends the life of lists handed out by GetSongDataWithLocation.
void SongCatalogue::BuildTabLists() {
    songLocationMapper.clear();
    const TabConfig& tabConfig = Config().tabConfig;
    for (const std::string& name : GetAllLocationSong()) {
        SongList list;
        if (const TabConfig::TabInfo* tab = tabConfig.GetTabInfo(name)) {
            // A configured tab keeps the order of its ids and skips unknown ones: with 49, 148, 31
            // and no song 148, it shows 49 and 31. It gets an entry even when no id is found.
            for (int id : tab->songIds)
                if (auto song = GetSongModelWithId(id)) list.push_back(std::move(song));
            songLocationMapper[name] = std::move(list);
            continue;
        }
        // A tab without configuration takes the songs that name it, in catalogue order.
        for (const auto& song : songs)
            if (std::find(song->location.begin(), song->location.end(), name) != song->location.end())
                list.push_back(song);
        if (!list.empty()) songLocationMapper[name] = std::move(list);
    }
}

// Searches from the front, so the first of two songs with the same id wins. The result shares the
// catalogue's object and is null when there is none.
std::shared_ptr<SongDataModel> SongCatalogue::GetSongModelWithId(int id) const {
    for (const auto& s : songs)
        if (s && s->id == id) return s;
    return nullptr;
}

// Each name appears once, in the order in which the songs first mention it.
std::vector<std::string> SongCatalogue::GetAllLocationSong() const {
    std::vector<std::string> names;
    for (const auto& s : songs)
        for (const std::string& name : s->location)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}

// The pointer leads into the map and holds until the next BuildTabLists; null means no such tab.
SongList* SongCatalogue::GetSongDataWithLocation(const std::string& location) {
    auto it = songLocationMapper.find(location);
    return it == songLocationMapper.end() ? nullptr : &it->second;
}

SongList SongCatalogue::GetNotPlayedSongs() const {
    UserDataHelper* helper = UserDataHelper::instance.get();
    // Without user data nothing counts as played, so the full list is returned.
    if (!helper || !helper->user_data) return songs;
    SongList list;
    for (const auto& s : songs)
        if (!helper->user_data->HasPlayed(s->id)) list.push_back(s);
    return list;
}
