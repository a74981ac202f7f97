/*
 * Tests how the song list is obtained, read, stored and grouped into tabs. A text is read by its
 * column names or, when that yields no usable song, in an older form with fixed cell positions.
 * ApplySongData chooses among the download, the stored copy and the built-in texts, and the result
 * fills songs and the tab lists. Fixture cases set the reachability and songUrl first, then apply
 * and compare ids. The configuration service, network override and data directory are shared by
 * the process, so the fixture and the tables reset them.
 */
#include "core/song_catalogue.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/file_helper.hpp"
#include "core/remote_config.hpp"
#include "core/user_data_helper.hpp"
#include "core/x_loader.hpp"
#include "platform/data/files.hpp"
#include "platform/data/object_file.hpp"
#include "platform/net/http.hpp"
#include "platform/net/reachability.hpp"
#include "platform/services/remote_config.hpp"
#include "support/http_server.hpp"
#include "support/test_support.hpp"

namespace {

const std::string kHeader =
    "id\tsongName\tauthor\ttypeData\ttypeValue\tlocation\turlMidiFile\turlSongFile\ttickPerTile\ttheme\n";

// Builds one line in the column order of kHeader. extra supplies typeData and typeValue, and tail
// the last four cells; by default these are m.mid, no song file, 48 and an empty theme. Both
// arguments carry their own leading tab, so a replacement has to begin with one too, or its first
// cell merges with the one before.
std::string Row(int id, const std::string& location, const std::string& extra = "\tfree\t0",
                const std::string& tail = "\tm.mid\t\t48\t") {
    return std::to_string(id) + "\tSong " + std::to_string(id) + "\tAuthor" + extra + "\t" + location + tail +
           "\n";
}

std::vector<int> Ids(const SongList& list) {
    std::vector<int> ids;
    for (const auto& s : list) ids.push_back(s->id);
    return ids;
}

std::vector<int> Ids(const std::vector<SongDataModel>& list) {
    std::vector<int> ids;
    for (const auto& s : list) ids.push_back(s.id);
    return ids;
}

// Each reply closes its connection, so the server stops without waiting out a kept-alive one.
void Serve(httplib::Response& res, const std::string& body) {
    res.set_header("Connection", "close");
    res.set_content(body, "text/plain");
}

class SongCatalogueTest : public vktest::EngineTest {
  protected:
    SongCatalogueTest() {
        vk::SetDataDir(data.path());
        vk::Network::SetReachableOverride(false);
        RemoteConfigService::Instance = nullptr;
        auto backend = std::make_unique<vk::FakeRemoteConfig>();
        // A held fetch cannot replace the settings that the tests write into remoteConfig.
        backend->holdFetch = true;
        vk::RemoteConfigBackend::SetDefault(std::move(backend));
        {
            // Activation waits for the end of this block, so all three components exist before the
            // first of them wakes.
            vk::ActivationBatch batch;
            config = vk::CreateObject("RemoteConfig")->AddComponent<RemoteConfigService>();
            loader = vk::CreateObject("XLoader")->AddComponent<XLoader>();
            catalogue = vk::CreateObject("GameServices")->AddComponent<SongCatalogue>();
        }
        // Written after the block, because the service applies its local configuration on waking
        // and would overwrite these values.
        config->remoteConfig = RemoteConfig{};
        // The coded defaults configure a hot tab with 28 ids. Left in place, that tab would follow
        // those ids and not the rows a test supplies.
        config->remoteConfig.tabConfig.tabs.clear();
        // The last part of the address, songs.txt, is also the name under which the stored copy
        // and the embedded text are looked up.
        config->remoteConfig.songUrl = "http://127.0.0.1:1/data/songs.txt";
    }
    ~SongCatalogueTest() override {
        vk::Network::SetReachableOverride(std::nullopt);
        vk::RemoteConfigBackend::SetDefault(nullptr);
        RemoteConfigService::Instance = nullptr;
        UserDataHelper::instance = nullptr;
    }
    void Embed(const std::string& name, const std::string& text) {
        loader->embedItems.push_back({name, "", vk::Bytes(text.begin(), text.end())});
    }
    // Runs the catalogue step and frames until it reports; returns how often it did.
    int Apply() {
        int completed = 0;
        catalogue->ApplySongData([&] { ++completed; });
        // The round limit makes a callback that never comes return 0, which fails the caller's
        // check instead of hanging the test.
        for (int i = 0; i < 400 && completed == 0; ++i) {
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
        Frames(3);  // a late second call would show here
        return completed;
    }
    // Keeps three outcomes apart: nullopt when there is no file, {-1} when the file cannot be
    // read, and otherwise the stored ids. No test expects -1, so an unreadable cache cannot pass
    // for a missing or an empty one.
    std::optional<std::vector<int>> CachedIds(const std::string& name) {
        if (!std::filesystem::exists(SongCatalogue::CachePathOf(name))) return std::nullopt;
        auto cache = vk::LoadObjectFile<SongDataCache>(SongCatalogue::CachePathOf(name));
        if (!cache) return std::vector<int>{-1};
        return Ids(cache->songs);
    }
    void WriteCache(const std::string& name, std::vector<int> ids) {
        SongDataCache cache;
        for (int id : ids) cache.songs.emplace_back(id, "Cached", "A", "free", 0, "hot", "m.mid", "");
        ASSERT_TRUE(vk::SaveObjectFile(SongCatalogue::CachePathOf(name), cache));
    }

    vktest::TempDir data;
    RemoteConfigService* config;
    XLoader* loader;
    SongCatalogue* catalogue;
};

TEST(SongDataModelTest, ConstructorsAndSongType) {
    SongDataModel empty;
    EXPECT_EQ(empty.tickPerTile, 48);
    EXPECT_TRUE(empty.location.empty());
    EXPECT_EQ(empty.SongType(), "");
    SongDataModel full(7, "Name", "Author", "diamond", 20, "hot,piano", "a.mid", "a.mp3");
    EXPECT_EQ(full.location, (std::vector<std::string>{"hot,piano"}));  // one entry, no split
    EXPECT_EQ(full.SongType(), "hot,piano");
    EXPECT_EQ(full.tickPerTile, 48);
    EXPECT_EQ(full.theme, "");
}

TEST(SongCatalogueParse, PrimaryFormCellsListsAndBadNumbers) {
    vktest::LogCapture log;
    std::string text = kHeader +                                                  //
                       "1\tA\tX\tfree\t0\thot,piano\tm1\t\t\t\n" +                // empty tickPerTile: 48
                       "2\tB\tY\tdiamond\tabc\t,mp3,,hot \tm2\ts2\t24\tdark\n" +  // bad number, empty names
                       "3\tC\tZ\tads\t-5\thot, piano\tm3\t\t0\t\n" +              // names are not trimmed
                       "4\tD\tW\tfree\t10\t\tm4\t\t-12\t\n";
    SongList songs = SongCatalogue::ParsePrimary(text);
    ASSERT_EQ(Ids(songs), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(songs[0]->location, (std::vector<std::string>{"hot", "piano"}));
    EXPECT_EQ(songs[0]->tickPerTile, 48);
    // abc is no number and becomes 0 with the parse message checked below. Song 3 ends at 0 by
    // another way: -5 parses well and is then refused for its range.
    EXPECT_EQ(songs[1]->typeValue, 0);
    // The cell ",mp3,,hot " loses its last blank and its two empty names. In "hot, piano" the
    // blank lies inside the cell, so it stays part of the second name.
    EXPECT_EQ(songs[1]->location, (std::vector<std::string>{"mp3", "hot"}));  // the cell's ends are trimmed
    EXPECT_EQ(songs[1]->urlSongFile, "s2");
    EXPECT_EQ(songs[1]->tickPerTile, 24);
    EXPECT_EQ(songs[1]->theme, "dark");
    EXPECT_EQ(songs[2]->location, (std::vector<std::string>{"hot", " piano"}));
    EXPECT_TRUE(log.Contains("Parse int fail: val abc"));
    // Values the board and the shop cannot use get defaults, with a warning each.
    EXPECT_EQ(songs[2]->typeValue, 0);
    // A tick count has to be above 0, so both 0 and -12 become 48, the same value an empty cell
    // gets.
    EXPECT_EQ(songs[2]->tickPerTile, 48);
    EXPECT_EQ(songs[3]->tickPerTile, 48);
    EXPECT_EQ(songs[3]->typeValue, 10);
    EXPECT_TRUE(songs[3]->location.empty());
    EXPECT_EQ(songs[3]->SongType(), "");
    EXPECT_TRUE(log.Contains("WARN Song 3: typeValue -5 is negative, using 0"));
    EXPECT_TRUE(log.Contains("WARN Song 3: tickPerTile 0 is not above 0, using 48"));
    EXPECT_TRUE(log.Contains("WARN Song 4: tickPerTile -12 is not above 0, using 48"));
}

TEST(SongCatalogueParse, OldFormTable) {
    // The old form skips the first line whatever it says and reads cells by position: id, name,
    // author, type, price, location, the two files, then an optional tick count and theme. Eight
    // cells are the least; the short line above has seven and fails. Rows are parted by \r\n.
    const std::string head = "whatever the first line holds\r\n";
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::vector<int> ids;  // appended, also those before a failing line
    };
    // The old form is stricter about numbers than the primary one. An empty ninth cell fails the
    // text, where the primary form would use 48, and a price of 1.5 fails as well.
    const Case cases[] = {
        {"eight cells", head + "5\tA\tX\tfree\t0\thot,piano\tm\ts", true, {5}},
        {"nine cells", head + "6\tB\tY\tdiamond\t30\tmp3\tm\ts\t96", true, {6}},
        {"ten cells",
         head + "7\tC\tZ\tfree\t0\tpiano\tm\t\t24\tnight\r\n8\tD\tW\tfree\t0\thot\tm\t",
         true,
         {7, 8}},
        {"trailing line break", head + "9\tA\tX\tfree\t0\thot\tm\ts\r\n", false, {9}},
        {"short line", head + "9\tA\tX\tfree\t0\thot\tm", false, {}},
        {"id not a number", head + "x9\tA\tX\tfree\t0\thot\tm\ts", false, {}},
        {"price not a number", head + "9\tA\tX\tfree\t1.5\thot\tm\ts", false, {}},
        {"tick not a number", head + "9\tA\tX\tfree\t0\thot\tm\ts\t", false, {}},
        {"header only", "id\tsongName", true, {}},
    };
    for (const Case& c : cases) {
        SongList out;
        std::string error;
        EXPECT_EQ(SongCatalogue::ParseOldForm(c.text, out, &error), c.ok) << c.name;
        // The ids are compared on failure too, because a false result does not mean an empty list.
        // With a trailing line break, song 9 is appended before the empty last row fails, so a
        // caller that refuses the text has to drop what was read.
        EXPECT_EQ(Ids(out), c.ids) << c.name;
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
    }
    SongList out;
    // The error pointer may be null when the reason is of no interest.
    ASSERT_TRUE(SongCatalogue::ParseOldForm(cases[1].text, out, nullptr));
    EXPECT_EQ(out[0]->location, (std::vector<std::string>{"mp3"}));
    EXPECT_EQ(out[0]->typeValue, 30);
    EXPECT_EQ(out[0]->tickPerTile, 96);
    EXPECT_EQ(out[0]->theme, "");
    // ParseOldForm appends to the list, so without this out[0] would still be the song of the text
    // before.
    out.clear();
    ASSERT_TRUE(SongCatalogue::ParseOldForm(cases[0].text, out, nullptr));
    // The old form keeps the location cell whole: hot,piano is one name here, where the primary
    // form makes two of it.
    EXPECT_EQ(out[0]->location, (std::vector<std::string>{"hot,piano"}));
    out.clear();
    ASSERT_TRUE(SongCatalogue::ParseOldForm(cases[2].text, out, nullptr));
    EXPECT_EQ(out[0]->theme, "night");
    EXPECT_EQ(out[0]->tickPerTile, 24);
}

TEST(SongCatalogueParse, AcceptanceOfTextsFromOutside) {
    // Two valid rows of eight cells, without a line break at the end, since that would fail the
    // old form. The leading \r\n lets the text follow a header or stand alone with an empty first
    // line.
    const std::string oldRows = "\r\n21\tA\tX\tfree\t0\tmp3\tm\ts\r\n22\tB\tY\tfree\t0\thot\tm\ts";
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> ids;  // empty: refused
    };
    // In the second case the id column points at the second cell, which holds A and B. The primary
    // form thus finds only ids of 0, and the old form is tried next. Rows that parse are not
    // enough: a list without an id above 0 is refused in either form.
    const Case cases[] = {
        {"primary form", kHeader + Row(31, "hot") + Row(49, "piano"), {31, 49}},
        {"primary header, rows in the old form", "songName\tid" + oldRows, {21, 22}},
        {"old form without an id column", "ID\tNAME" + oldRows, {21, 22}},
        {"old form whose first line is empty", oldRows, {21, 22}},
        {"error page", "<html><body>Service unavailable</body></html>", {}},
        {"error page of several lines", "<html>\r\n<body>Bad gateway</body>\r\n</html>", {}},
        {"no id above 0", kHeader + "0\tA\tX\tfree\t0\thot\tm\t\t48\t\n", {}},
        {"old form ending with a line break", "ID\tNAME" + oldRows + "\r\n", {}},
        {"old form with only ids of 0", "ID\r\n0\tA\tX\tfree\t0\tmp3\tm\ts", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SongList out;
        std::string why;
        EXPECT_EQ(SongCatalogue::AcceptCatalogueText(c.text, out, &why), !c.ids.empty()) << c.name;
        // A refused text leaves the list empty here, unlike ParseOldForm on its own. The old-form
        // text with a line break at its end has two readable rows, yet no ids are expected.
        EXPECT_EQ(Ids(out), c.ids) << c.name;
        EXPECT_EQ(why.empty(), !c.ids.empty()) << c.name << ": " << why;
    }
}

TEST(SongCatalogueNames, CacheNameIsTheCleanedFileNameOfTheAddress) {
    struct Case {
        const char* url;
        const char* name;
    };
    // The result names a file in the cache directory, so nothing in it may lead elsewhere. A
    // backslash parts the path as a slash does, a last part of .. gives the fixed name, and % is
    // dropped without decoding, so %2f leaves the letters 2f and no slash. A question mark becomes
    // an underscore, while = and blanks are dropped.
    const Case cases[] = {
        {"https://host/data/Configs/songdata_global.txt", "songdata_global.txt"},
        {"https://host/data/list.txt?v=2", "list.txt_v2"},
        {"https://host/data/", "SONGLOCAL_KEY"},
        {"", "SONGLOCAL_KEY"},
        {"https://host/data/..", "SONGLOCAL_KEY"},
        {"https://host/a\\..\\..\\x.txt", "x.txt"},
        {"https://host/%2e%2e%2fsecret", "2e2e2fsecret"},
        {"https://host/ my list .txt", "mylist.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(SongCatalogue::CacheNameOf(c.url), c.name) << c.url;
}

TEST_F(SongCatalogueTest, TabListsFollowConfiguredIdsElseLocations) {
    config->remoteConfig.tabConfig.tabs = {
        {"hot", {49, 148, 999, 31, 49}},  // order kept, unknown skipped, repeat kept
        {"empty", {555}},                 // listed by a song, names none
        {"configonly", {49}},             // no song lists it
    };
    std::string text = kHeader + Row(31, "hot,piano") + Row(49, "piano,hot") + Row(148, "mp3") +
                       Row(12, "piano,empty") + Row(13, "mp3,piano");
    catalogue->ParseSongData("songs.txt", &text);

    // Tabs stand in the order in which the rows first name them: song 31 brings hot and piano, 148
    // brings mp3 and 12 brings empty. A tab that is only configured does not appear, since the
    // configuration fills tabs but does not create them.
    EXPECT_EQ(catalogue->GetAllLocationSong(), (std::vector<std::string>{"hot", "piano", "mp3", "empty"}));
    ASSERT_NE(catalogue->GetSongDataWithLocation("hot"), nullptr);
    // Configured ids decide without regard to a song's own location: 148 is listed under hot
    // although its row names only mp3. Of 49, 148, 999, 31, 49 just the unknown 999 drops out.
    EXPECT_EQ(Ids(*catalogue->GetSongDataWithLocation("hot")), (std::vector<int>{49, 148, 31, 49}));
    EXPECT_EQ(Ids(*catalogue->GetSongDataWithLocation("piano")), (std::vector<int>{31, 49, 12, 13}));
    EXPECT_EQ(Ids(*catalogue->GetSongDataWithLocation("mp3")), (std::vector<int>{148, 13}));
    ASSERT_NE(catalogue->GetSongDataWithLocation("empty"), nullptr);
    // Song 12 names this tab but is not put in it, because the configured ids take precedence and
    // 555 is not in the catalogue. An empty list thus means a known tab without songs, while null
    // means that no song names the tab.
    EXPECT_TRUE(catalogue->GetSongDataWithLocation("empty")->empty());
    EXPECT_EQ(catalogue->GetSongDataWithLocation("configonly"), nullptr);
    EXPECT_EQ(catalogue->GetSongDataWithLocation("nope"), nullptr);

    // The tab lists hold the catalogue's own songs, and callers get the mapper's own list.
    EXPECT_EQ((*catalogue->GetSongDataWithLocation("hot"))[0], catalogue->GetSongModelWithId(49));
    EXPECT_EQ(catalogue->GetSongDataWithLocation("mp3"), &catalogue->songLocationMapper["mp3"]);
    EXPECT_EQ(catalogue->GetSongModelWithId(999), nullptr);
}

TEST_F(SongCatalogueTest, GetNotPlayedSongs) {
    std::string text = kHeader + Row(1, "hot") + Row(2, "hot") + Row(3, "piano");
    catalogue->ParseSongData("songs.txt", &text);
    SongList all = catalogue->GetNotPlayedSongs();
    EXPECT_EQ(all, catalogue->songs);  // no profile yet: the catalogue as it is

    auto* helper = vk::CreateObject("UserData")->AddComponent<UserDataHelper>();
    helper->user_data = std::make_unique<UserDataModel>();
    // A profile without any play filters nothing, so all three songs are still returned.
    EXPECT_EQ(Ids(catalogue->GetNotPlayedSongs()), (std::vector<int>{1, 2, 3}));
    helper->user_data->UpdateSongPlayed(2, 100, 1, 50);
    SongList notPlayed = catalogue->GetNotPlayedSongs();
    EXPECT_EQ(Ids(notPlayed), (std::vector<int>{1, 3}));
    // The filtered list is a new list over the same song objects, so pointers compare equal, and
    // the catalogue keeps its three entries.
    EXPECT_EQ(notPlayed[1], catalogue->GetSongModelWithId(3));
    EXPECT_EQ(catalogue->songs.size(), 3u);
}

// Where the catalogue comes from, and what is cached afterwards.
TEST_F(SongCatalogueTest, SourceTable) {
    vktest::HttpServer http;
    const std::string good = kHeader + Row(31, "hot") + Row(49, "piano");
    http.server.Get("/good/songs.txt", [&](auto&, auto& res) { Serve(res, good); });
    // The first line names no id column, and the line break at the end fails the old form, so
    // neither reading accepts this text. The one served at /oldnoid has the same kind of first
    // line without that ending, and passes.
    http.server.Get("/noid/songs.txt",
                    [&](auto&, auto& res) { Serve(res, "ID\tNAME\r\n21\tA\tX\tfree\t0\tmp3\tm\ts\r\n"); });
    // Sends a usable list with status 500, so a refusal can come only from the status and not from
    // the text.
    http.server.Get("/error/songs.txt", [&](auto&, auto& res) {
        res.status = 500;
        Serve(res, good);
    });
    http.server.Get("/garbage/songs.txt",
                    [&](auto&, auto& res) { Serve(res, "<html><body>Service unavailable</body></html>"); });
    http.server.Get("/zeros/songs.txt",
                    [&](auto&, auto& res) { Serve(res, kHeader + "0\tA\tX\tfree\t0\thot\tm\t\t48\t\n"); });
    // The id column holds no number, so the rows are read in the old form.
    const std::string oldForm =
        "songName\tid\r\n21\tA\tX\tfree\t0\tmp3\tm\ts\r\n22\tB\tY\tfree\t0\tpiano\tm\ts";
    http.server.Get("/old/songs.txt", [&](auto&, auto& res) { Serve(res, oldForm); });
    http.server.Get("/oldbad/songs.txt", [&](auto&, auto& res) { Serve(res, oldForm + "\r\n"); });
    // An old-form list is not bound to name its columns.
    const std::string oldNoId =
        "ID\tNAME\r\n23\tA\tX\tfree\t0\tmp3\tm\ts\r\n24\tB\tY\tfree\t0\thot\tm\ts\t96";
    http.server.Get("/oldnoid/songs.txt", [&](auto&, auto& res) { Serve(res, oldNoId); });
    http.server.Get("/empty/songs.txt", [&](auto&, auto& res) { Serve(res, ""); });
    const std::string builtin = kHeader + Row(9, "hot") + Row(14, "piano");
    const std::string songTxt = kHeader + Row(77, "hot");
    // The second row has two cells, so the old form fails there after appending song 5. As the
    // last fallback the part already read is kept, which is why these cases expect {5}; a download
    // that fails in the same way is refused as a whole.
    const std::string brokenOld = "head\r\n5\tA\tX\tfree\t0\thot\tm\ts\r\n6\tshort";

    struct Case {
        const char* name;
        const char* path;  // empty: offline
        // The stored copy before the call; cacheAfter is the one expected afterwards. nullopt
        // stands for no file, whereas an empty list stands for a file that holds no song.
        std::optional<std::vector<int>> cache;
        bool embed;
        std::string songTxt;
        std::vector<int> expect;
        std::optional<std::vector<int>> cacheAfter;
    };
    // The cases fix the order of sources. An accepted download is used and stored; otherwise the
    // stored copy serves, then the embedded text of the cache's name, then songTxt. Fallback texts
    // are not stored, so the cases ending in {9, 14}, {77} or {5} expect no cache file.
    const Case cases[] = {
        {"offline, no cache: built-in of the cache's name",
         "",
         std::nullopt,
         true,
         songTxt,
         {9, 14},
         std::nullopt},
        {"offline, no cache, no built-in: songTxt", "", std::nullopt, false, songTxt, {77}, std::nullopt},
        {"offline with cache", "", std::vector<int>{3, 4}, true, songTxt, {3, 4}, std::vector<int>{3, 4}},
        // An empty copy fails the download's rule, so it is kept aside.
        {"offline with an empty cache", "", std::vector<int>{}, true, songTxt, {9, 14}, std::nullopt},
        {"good download replaces the cache",
         "/good/songs.txt",
         std::vector<int>{3},
         true,
         songTxt,
         {31, 49},
         std::vector<int>{31, 49}},
        {"good download, first start",
         "/good/songs.txt",
         std::nullopt,
         true,
         songTxt,
         {31, 49},
         std::vector<int>{31, 49}},
        {"old-form download",
         "/old/songs.txt",
         std::vector<int>{3},
         true,
         songTxt,
         {21, 22},
         std::vector<int>{21, 22}},
        {"old-form download whose first line names no id",
         "/oldnoid/songs.txt",
         std::vector<int>{3},
         true,
         songTxt,
         {23, 24},
         std::vector<int>{23, 24}},
        {"old-form download ending with a line break",
         "/oldbad/songs.txt",
         std::vector<int>{3},
         true,
         songTxt,
         {3},
         std::vector<int>{3}},
        {"header without id",
         "/noid/songs.txt",
         std::vector<int>{3},
         true,
         songTxt,
         {3},
         std::vector<int>{3}},
        {"HTTP error", "/error/songs.txt", std::vector<int>{3}, true, songTxt, {3}, std::vector<int>{3}},
        {"HTTP error, no cache", "/error/songs.txt", std::nullopt, true, songTxt, {9, 14}, std::nullopt},
        {"garbage page", "/garbage/songs.txt", std::vector<int>{3}, true, songTxt, {3}, std::vector<int>{3}},
        {"garbage page, no cache", "/garbage/songs.txt", std::nullopt, false, songTxt, {77}, std::nullopt},
        {"no id above 0", "/zeros/songs.txt", std::vector<int>{3}, true, songTxt, {3}, std::vector<int>{3}},
        {"empty body", "/empty/songs.txt", std::vector<int>{3}, true, songTxt, {3}, std::vector<int>{3}},
        {"refused connection", "/refused", std::vector<int>{3}, true, songTxt, {3}, std::vector<int>{3}},
        {"failing fallback offline", "", std::nullopt, false, brokenOld, {5}, std::nullopt},
        {"failing fallback after garbage",
         "/garbage/songs.txt",
         std::nullopt,
         false,
         brokenOld,
         {5},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty data directory and a new loader without embedded texts,
        // because leftovers of the case before could supply the songs.
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
        vk::DestroyImmediate(loader->gameObject());
        loader = vk::CreateObject("XLoader")->AddComponent<XLoader>();
        if (c.embed) Embed("songs.txt", builtin);
        // A text embedded under another name shows that the name decides the choice: id 1 is in no
        // expected list.
        Embed("other.txt", kHeader + Row(1, "hot"));
        if (c.cache) WriteCache("songs.txt", *c.cache);
        catalogue->songTxt = c.songTxt;
        // Empties the result of the case before, so that a call which loads nothing cannot pass
        // with old songs.
        catalogue->songs.clear();
        std::string path = c.path;
        vk::Network::SetReachableOverride(!path.empty());
        // All three kinds of address end in songs.txt, so every case shares one cache name,
        // whether it is offline, refused or served.
        config->remoteConfig.songUrl =
            path == "/refused" ? "http://127.0.0.1:1/x/songs.txt"
                               : (path.empty() ? "https://nowhere.invalid/songs.txt" : http.Url(path));
        log.Clear();
        if (path.empty()) {
            // Offline the step completes within the call.
            int completed = 0;
            catalogue->ApplySongData([&] { ++completed; });
            EXPECT_EQ(completed, 1);
            Frames(3);
            EXPECT_EQ(completed, 1);
        } else {
            // Online the callback comes during a later frame, and it comes exactly once for failed
            // downloads too, so a caller waiting on it is not left hanging.
            EXPECT_EQ(Apply(), 1);
            EXPECT_TRUE(log.Contains("OK downLoad"));
        }
        EXPECT_TRUE(log.Contains("-----> Songlist: " + config->remoteConfig.songUrl));
        EXPECT_EQ(Ids(catalogue->songs), c.expect);
        EXPECT_EQ(CachedIds("songs.txt"), c.cacheAfter);
        // The fixed name is meant for addresses without a usable file name, and these have one.
        EXPECT_FALSE(std::filesystem::exists(SongCatalogue::CachePathOf("SONGLOCAL_KEY")));
    }
}

// With no address the built-in list is read at once, online too, even beside
// a stored copy of an earlier address's list; a configured address that
// fails is a warning with its reason, and the stored or built-in list serves.
TEST_F(SongCatalogueTest, NoAddressReadsTheBuiltInListAtOnceAndAFailingOneIsAWarning) {
    vktest::LogCapture log;
    Embed(SongCatalogue::kBuiltinListName, kHeader + Row(9, "hot") + Row(14, "piano"));
    // This copy lies under the built-in list's own name, where a lookup in the cache would find
    // it. The result 9 and 14, not 3, shows that it is passed over when no address is set.
    WriteCache(SongCatalogue::kBuiltinListName, {3});
    vk::Network::SetReachableOverride(true);
    config->remoteConfig.songUrl = "";
    int completed = 0;
    catalogue->ApplySongData([&] { ++completed; });
    EXPECT_EQ(completed, 1);  // within the call: no request was made
    EXPECT_EQ(Ids(catalogue->songs), (std::vector<int>{9, 14}));
    EXPECT_TRUE(log.Contains("-----> Songlist: no address set, the built-in songdata_global.txt"));
    Frames(3);
    EXPECT_EQ(completed, 1);

    struct Case {
        const char* name;
        std::string url;
        const char* reason;
    };
    vktest::HttpServer http;
    http.server.Get(R"(/gone/(.+))", [&](auto&, auto& res) {
        res.status = 404;
        Serve(res, "no");
    });
    for (const Case& c : {Case{"refused", "http://127.0.0.1:1/data/songs.txt", "127.0.0.1"},
                          Case{"HTTP error", http.Url("/gone/songs.txt"), "404"}}) {
        SCOPED_TRACE(c.name);
        log.Clear();
        config->remoteConfig.songUrl = c.url;
        EXPECT_EQ(Apply(), 1);
        EXPECT_TRUE(log.Contains("WARN Song list not downloaded from " + c.url + ": "));
        EXPECT_TRUE(log.Contains(c.reason));
        EXPECT_FALSE(log.Contains("ERROR"));
        // Nothing is stored or embedded as songs.txt here, so the address's own name yields no
        // list, and the built-in songs still have to be there.
        EXPECT_EQ(Ids(catalogue->songs), (std::vector<int>{9, 14}));
    }
}

TEST_F(SongCatalogueTest, OldFormBuiltInTextIsReadWhenThePrimaryFormFindsNoSong) {
    // A first line that names no field: the primary form reads only ids of 0.
    catalogue->songTxt =
        "ID\tNAME\r\n21\tFirst\tX\tfree\t0\tmp3,hot\tm\ts\r\n22\tSecond\tY\tads\t0\tpiano\tm\ts\t96";
    int completed = 0;
    catalogue->ApplySongData([&] { ++completed; });
    EXPECT_EQ(completed, 1);
    ASSERT_EQ(Ids(catalogue->songs), (std::vector<int>{21, 22}));
    EXPECT_EQ(catalogue->songs[0]->songName, "First");
    EXPECT_EQ(catalogue->songs[1]->tickPerTile, 96);
    // The location cell is not split in the old form, so mp3,hot is one tab name and a lookup of
    // hot alone finds nothing.
    EXPECT_EQ(Ids(*catalogue->GetSongDataWithLocation("mp3,hot")), (std::vector<int>{21}));
    EXPECT_EQ(catalogue->GetSongDataWithLocation("hot"), nullptr);
    // The built-in text must not be stored: a stored copy is preferred, so it would hide the
    // built-in list at later starts.
    EXPECT_FALSE(std::filesystem::exists(SongCatalogue::CachePathOf("songs.txt")));
}

TEST_F(SongCatalogueTest, CacheFileTakesTheCleanedNameOfTheAddress) {
    vktest::HttpServer http;
    http.server.Get("/x/list.txt", [&](auto&, auto& res) { Serve(res, kHeader + Row(5, "hot")); });
    http.server.Get("/x/", [&](auto&, auto& res) { Serve(res, kHeader + Row(6, "hot")); });
    vk::Network::SetReachableOverride(true);
    config->remoteConfig.songUrl = http.Url("/x/list.txt?v=2&x=..");
    EXPECT_EQ(Apply(), 1);
    // The query is part of the name, so addresses that differ in it can have separate copies. Here
    // ? becomes an underscore, = and & are dropped, and the dots stay because they belong to a
    // longer name.
    EXPECT_EQ(CachedIds("list.txt_v2x.."), std::vector<int>{5});
    EXPECT_TRUE(std::filesystem::exists(data.path() / "cache" / "list.txt_v2x.."));

    config->remoteConfig.songUrl = http.Url("/x/");
    EXPECT_EQ(Apply(), 1);
    // An address that ends in a slash has no file name, so its list goes under the fixed one. Two
    // such addresses share this file, and the later download replaces the earlier.
    EXPECT_EQ(CachedIds("SONGLOCAL_KEY"), std::vector<int>{6});
}

TEST_F(SongCatalogueTest, AStoredCopyIsJudgedAsADownloadIsAndKeptAsideWhenRefused) {
    // Starts from a valid song and changes nothing but the id, so the id is the sole reason for a
    // refusal. It is passed as JSON because the model's whole-number id could hold neither a text
    // nor a fraction.
    auto row = [](vk::OrderedJson id) {
        vk::OrderedJson r = vk::ToJson(SongDataModel(1, "Cached", "A", "free", 0, "hot", "m.mid", ""));
        r["id"] = std::move(id);
        return r;
    };
    // Encodes the rows under the cache's own record type, so the file is well formed and only its
    // contents can be at fault.
    auto cacheOf = [](vk::OrderedJson rows) {
        return vk::EncodeObject(SongDataCache::kRecordType, vk::OrderedJson{{"songs", std::move(rows)}});
    };
    // One bad row refuses the whole copy: ids 5 and 2.5 are refused although the first is valid.
    // The message counts songs from 1, hence song 2 for the fraction.
    struct Case {
        const char* name;
        vk::Bytes bytes;
        const char* why;
    } cases[] = {
        {"a row whose id is no number", cacheOf({row("abc"), row(5)}), "song 1 has no whole-number id"},
        {"a row whose id is a fraction", cacheOf({row(5), row(2.5)}), "song 2 has no whole-number id"},
        {"only ids of 0", cacheOf({row(0)}), "holds no song"},
        {"not an object file", vk::Bytes{'g', 'a', 'r', 'b', 'a', 'g', 'e', '!'}, "not an object file"},
    };
    const std::string builtin = kHeader + Row(9, "hot") + Row(14, "piano");
    config->remoteConfig.songUrl = "https://nowhere.invalid/songs.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
        loader->embedItems.clear();
        Embed("songs.txt", builtin);
        ASSERT_TRUE(vk::WriteFileAtomic(SongCatalogue::CachePathOf("songs.txt"), c.bytes));
        log.Clear();
        // The callback may be null. The fixture has set the network unreachable, so the step ends
        // within the call and the songs can be checked on the next line.
        catalogue->ApplySongData(nullptr);
        EXPECT_EQ(Ids(catalogue->songs), (std::vector<int>{9, 14}));
        EXPECT_TRUE(log.Contains(std::string("ERROR The saved song list is refused (")));
        EXPECT_TRUE(log.Contains(c.why)) << c.why;
        // The refused file is moved and not deleted: its old name is free again, so the next start
        // does not stumble over it, and its bytes are found unchanged under the added .bad ending.
        EXPECT_FALSE(std::filesystem::exists(SongCatalogue::CachePathOf("songs.txt")));
        EXPECT_EQ(vk::ReadFileBytes(vk::CacheDir() / "songs.txt.bad"), c.bytes);
    }
    // A good copy is read as before.
    WriteCache("songs.txt", {3, 4});
    // The address and the embedded text of the last round are still in place, so 3 and 4 also show
    // that a good copy wins over the built-in list.
    catalogue->ApplySongData(nullptr);
    EXPECT_EQ(Ids(catalogue->songs), (std::vector<int>{3, 4}));
}

TEST_F(SongCatalogueTest, AnAddressNamingOneOfTheGamesFilesCachesBesideIt) {
    vktest::HttpServer http;
    http.server.Get(R"(/x/(.+))", [&](auto&, auto& res) { Serve(res, kHeader + Row(5, "hot")); });
    vk::Network::SetReachableOverride(true);
    for (const char* name : {"USERDATA_PROFILE", "preferences.json", "remote_config.txt", "device_id"}) {
        SCOPED_TRACE(name);
        // Puts a file in the data directory under the very name that the address will yield.
        // Cached lists go into its cache subdirectory, so both can exist: this one must keep its
        // text while the other receives song 5.
        ASSERT_TRUE(vk::WriteFileAtomic(vk::DataPath(name), std::string_view("the game's own")));
        config->remoteConfig.songUrl = http.Url(std::string("/x/") + name);
        EXPECT_EQ(Apply(), 1);
        EXPECT_EQ(Ids(catalogue->songs), std::vector<int>{5});
        EXPECT_EQ(vk::ReadFileText(vk::DataPath(name)), "the game's own");
        EXPECT_EQ(CachedIds(name), std::vector<int>{5});
    }
}

TEST_F(SongCatalogueTest, AListLargerThanItsLimitIsRefusedAndTheCopyKept) {
    vktest::HttpServer http;
    // Declares one byte more than a list may have; sends until the client hangs up.
    http.server.Get("/big/songs.txt", [](auto&, httplib::Response& res) {
        res.set_header("Connection", "close");
        // The declared length is one byte over the limit, so the transfer is too large however the
        // client measures it, by the header or by counting what arrives.
        res.set_content_provider(SongCatalogue::kMaxDownloadBytes + 1, "text/plain",
                                 [](size_t, size_t, httplib::DataSink& sink) {
                                     std::string chunk(1 << 16, 'x');
                                     // The chunk is 65,536 bytes. write returns false once the
                                     // connection is gone, and passing that on ends the sending,
                                     // so the server need not produce the full length.
                                     return sink.write(chunk.data(), chunk.size());
                                 });
    });
    vk::Network::SetReachableOverride(true);
    WriteCache("songs.txt", {3, 4});
    config->remoteConfig.songUrl = http.Url("/big/songs.txt");
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(Ids(catalogue->songs), (std::vector<int>{3, 4}));
    EXPECT_TRUE(log.Contains("larger than " + std::to_string(SongCatalogue::kMaxDownloadBytes)));
    // The refused download has not touched the stored copy, so the same two songs are there for
    // the next start, offline too.
    EXPECT_EQ(CachedIds("songs.txt"), (std::vector<int>{3, 4}));
}

}  // namespace
