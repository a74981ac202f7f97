// The language and location service: the system locale to a language name,
// the built-in table replaced by the remote one (store first, one download
// per file name, never by a page without languages), and the geolocation
// request against a loopback server.
#include "services/location_service.hpp"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "core/localization.hpp"
#include "core/remote_config.hpp"
#include "core/x_loader.hpp"
#include "platform/data/files.hpp"
#include "platform/net/http.hpp"
#include "support/http_server.hpp"
#include "support/test_support.hpp"

namespace {

// Sets the locale variables for one test and puts the old values back.
class LocaleEnv {
  public:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // All four variables are removed, so the locale of the machine that runs the tests cannot
    // decide a result.
    LocaleEnv() {
        for (const char* n : kNames) {
            // The value is copied into a string because the pointer from getenv may no longer be
            // valid once the variable is removed.
            if (const char* v = std::getenv(n)) saved_[n] = v;
            unsetenv(n);
        }
    }
    ~LocaleEnv() {
        for (const char* n : kNames) {
            // Removing first also takes away a variable that the test set but that did not exist
            // before. One that was set to an empty text comes back as empty, not as missing.
            unsetenv(n);
            if (auto it = saved_.find(n); it != saved_.end()) setenv(n, it->second.c_str(), 1);
        }
    }
    void Set(const char* name, const char* value) { setenv(name, value, 1); }

  private:
    std::map<std::string, std::string> saved_;
};

TEST(LocationLocale, TheFirstSetVariableNamesTheLanguageAndTheTerritoryTheCountry) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* locale;
        const char* name;
        const char* territory;
    };
    // The order of precedence is LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and a list such as
    // "pt_BR:en" counts only up to its first colon. The locale is returned with its encoding and
    // modifier, which the two lookups then ignore: "de_AT.ISO-8859-1@euro" gives German and "at".
    // For Chinese the territory also picks the script. An unknown language becomes English but
    // keeps its territory, as "xx_YY" shows with "yy".
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", "fr_FR.UTF-8", "French", "fr"},
        {nullptr, nullptr, nullptr, "zh_CN", "zh_CN", "ChineseSimplified", "cn"},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "zh_TW.UTF-8", "ChineseTraditional", "tw"},
        {nullptr, nullptr, nullptr, "de_AT.ISO-8859-1@euro", "de_AT.ISO-8859-1@euro", "German", "at"},
        {"pt_BR:en", "fr_FR.UTF-8", nullptr, "de_DE", "pt_BR", "Portuguese", "br"},
        {nullptr, "ja_JP.UTF-8", "es_ES", "de_DE", "ja_JP.UTF-8", "Japanese", "jp"},
        {nullptr, nullptr, "es_MX.UTF-8", "de_DE", "es_MX.UTF-8", "Spanish", "mx"},
        {"", "", nullptr, "it_IT", "it_IT", "Italian", "it"},  // empty ones do not count
        {nullptr, nullptr, nullptr, "C.UTF-8", "C.UTF-8", "English", ""},
        {nullptr, nullptr, nullptr, "POSIX", "POSIX", "English", ""},
        {nullptr, nullptr, nullptr, nullptr, "", "English", ""},
        {nullptr, nullptr, nullptr, "xx_YY", "xx_YY", "English", "yy"},
        {nullptr, nullptr, nullptr, "fr", "fr", "French", ""},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the variables of the case before are gone before the next
        // ones are set.
        LocaleEnv env;
        // A null pointer leaves the variable unset, while "" sets it to an empty text. The table
        // uses both, because both must be passed over.
        if (c.language) env.Set("LANGUAGE", c.language);
        if (c.lcAll) env.Set("LC_ALL", c.lcAll);
        if (c.lcMessages) env.Set("LC_MESSAGES", c.lcMessages);
        if (c.lang) env.Set("LANG", c.lang);
        std::string locale = LocationService::SystemLocale();
        EXPECT_EQ(locale, c.locale) << c.locale;
        EXPECT_EQ(LocationService::LanguageOfLocale(locale), c.name) << c.locale;
        EXPECT_EQ(LocationService::TerritoryOfLocale(locale), c.territory) << c.locale;
    }
}

// Tables are tab-separated: the header names the languages and each later row holds a key and one
// text per language. The two tables differ in every text, so one lookup tells which is loaded: key
// 60 in French is "Du jour" here and "Aujourd'hui" in the remote one.
constexpr const char* kBuiltIn = "KEY\tEnglish\tFrench\n17\tBEST: {0}\tMEILLEUR : {0}\n60\tDaily\tDu jour\n";
constexpr const char* kRemote = "KEY\tEnglish\tFrench\n17\tTOP {0}\tRECORD {0}\n60\tToday\tAujourd'hui\n";

class LocationServiceTest : public vktest::EngineTest {
  protected:
    LocationServiceTest() {
        vk::SetDataDir(dir.path());
        // The language table, the detected location and the configuration instance are static and
        // outlive a test, so they are reset both here and in the destructor.
        Localization::Reset();
        LocationService::ResetForTests();
        RemoteConfigService::Instance = nullptr;
        loader = vk::CreateObject("XLoader")->AddComponent<XLoader>();
        // One request per connection: the server stops without waiting on an idle one.
        srv.server.set_keep_alive_max_count(1);
        srv.server.Get("/geo/json", [this](const httplib::Request&, httplib::Response& res) {
            ++geoHits;
            res.status = geoStatus;
            res.set_content(geoBody, "application/json");
        });
        srv.server.Get(R"(/cfg/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            // The hits are counted under everything that follows /cfg/, so the same file name in a
            // subfolder gets a counter of its own.
            ++tableHits[req.matches[1]];
            res.set_content(tableBody, tableType);
        });
    }
    ~LocationServiceTest() override {
        Localization::Reset();
        LocationService::ResetForTests();
        RemoteConfigService::Instance = nullptr;
    }
    // Init is left to the caller, because the tests first choose defaultLocalizeUrl and Init
    // already acts on it.
    LocationService* Make(const std::string& geoUrl = "") {
        auto* go = vk::CreateObject("LocationService");
        auto* s = go->AddComponent<LocationService>();
        s->apiUrl = geoUrl;
        s->localizationTxt = kBuiltIn;
        return s;
    }
    RemoteConfig ConfigNaming(const std::string& file) {
        RemoteConfig c;
        c.localizeUrl = srv.Url("/cfg/" + file);
        return c;
    }
    // Gives up after 400 rounds without reporting it, so the tests repeat the condition, or check
    // its effect, in an expectation afterwards.
    template <class F>
    void PumpUntil(F done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
    }
    void Settle() {
        // A few rounds with nothing left to arrive.
        for (int i = 0; i < 20; ++i) {
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
    }

    vktest::TempDir dir;
    LocaleEnv env;
    XLoader* loader;
    vktest::HttpServer srv;
    std::atomic<int> geoHits{0};
    int geoStatus = 200;
    std::string geoBody;
    std::map<std::string, int> tableHits;
    std::string tableBody = kRemote;
    std::string tableType = "text/plain";
};

TEST_F(LocationServiceTest, TheBuiltInTableFollowsTheSystemLanguageOrFallsBackToItsFirst) {
    struct Case {
        const char* lang;
        const char* best;
    };
    // The table has no Korean column, so ko_KR falls back to the table's first language, English,
    // and not to an empty text.
    for (const Case& c : {Case{"fr_FR.UTF-8", "MEILLEUR : {0}"}, Case{"en_GB", "BEST: {0}"},
                          Case{"ko_KR.UTF-8", "BEST: {0}"}}) {
        Localization::Reset();
        LocationService::ResetForTests();
        env.Set("LANG", c.lang);
        LocationService* s = Make();
        s->defaultLocalizeUrl = "";  // no remote table: the built-in one stays
        s->Init();
        EXPECT_EQ(Localization::Get("17", "?"), c.best) << c.lang;
        EXPECT_TRUE(log.Contains("Init Localization: " + LocationService::Language())) << c.lang;
        // The service has to be gone before the next round makes another, since a second copy
        // beside a living one stays idle.
        vk::DestroyImmediate(s->gameObject());
    }
    // The two answers may differ: the service goes on reporting the system's language, while the
    // table reports the column it really uses.
    EXPECT_EQ(LocationService::Language(), "Korean");
    EXPECT_EQ(Localization::currentLanguage, "English");
}

TEST_F(LocationServiceTest, AStoredRemoteTableReplacesTheBuiltInOneDuringInit) {
    env.Set("LANG", "fr_FR.UTF-8");
    {
        // An output stream does not create missing folders, so the cache folder has to exist
        // before the file is written.
        std::filesystem::create_directories(vk::CacheDir());
        std::ofstream(XLoader::GetCachePath("localization.txt"), std::ios::binary) << kRemote;
    }
    int changes = 0;
    auto token = Localization::OnLanguageChanged.Join([&] { ++changes; });
    LocationService* s = Make();
    s->defaultLocalizeUrl = srv.Url("/cfg/localization.txt");
    s->Init();
    // Before any frame or network answer.
    EXPECT_EQ(Localization::Get("60", "?"), "Aujourd'hui");
    EXPECT_EQ(changes, 2);  // built-in, then the stored one
    Settle();
    // The stored file has the same name as the last part of the address, and that is enough to
    // make the download unnecessary.
    EXPECT_EQ(tableHits["localization.txt"], 0);
    // The lambda refers to the local changes, while the event is static, so it has to leave before
    // the test returns.
    Localization::OnLanguageChanged.Leave(token);
}

TEST_F(LocationServiceTest, ARemoteConfigNamingAnotherFileDownloadsItOnceAndTheSameNameNever) {
    env.Set("LANG", "fr_FR.UTF-8");
    LocationService* s = Make();
    s->defaultLocalizeUrl = "";
    s->Init();
    ASSERT_EQ(Localization::Get("60", "?"), "Du jour");

    s->OnConfigChanged(ConfigNaming("localization_v2.txt"));
    PumpUntil([&] { return Localization::Get("60", "?") == "Aujourd'hui"; });
    EXPECT_EQ(Localization::Get("60", "?"), "Aujourd'hui");
    EXPECT_EQ(Localization::currentLanguage, "French");
    EXPECT_TRUE(XLoader::CacheExists("localization_v2.txt"));

    // The same file name again, even at another address: served from the store.
    s->OnConfigChanged(ConfigNaming("localization_v2.txt"));
    RemoteConfig elsewhere;
    // Only the last part of the path names the stored file. This address is different, but it ends
    // in localization_v2.txt again, so no request goes out and its own counter stays at 0.
    elsewhere.localizeUrl = srv.Url("/cfg/x/localization_v2.txt");
    s->OnConfigChanged(elsewhere);
    Settle();
    EXPECT_EQ(tableHits["localization_v2.txt"], 1);
    EXPECT_EQ(tableHits["x/localization_v2.txt"], 0);
}

TEST_F(LocationServiceTest, APageWithoutALanguageLeavesTheBuiltInTableAndIsNotStored) {
    env.Set("LANG", "fr_FR.UTF-8");
    struct Case {
        const char* file;
        const char* body;
        const char* type;
    };
    // Three replies with status 200 that hold no language: nothing at all, a web page, and a table
    // whose header has the key column only. The last one does have a row, so rows alone do not
    // make a table acceptable.
    const Case cases[] = {
        {"empty.txt", "", "text/plain"},
        {"portal.txt", "<!DOCTYPE html>\n<html><body>Sign in to the network</body></html>\n", "text/html"},
        {"header_only_key.txt", "KEY\n17\tx\n", "text/plain"},
    };
    LocationService* s = Make();
    s->defaultLocalizeUrl = "";
    s->Init();
    for (const auto& c : cases) {
        tableBody = c.body;
        tableType = c.type;
        s->OnConfigChanged(ConfigNaming(c.file));
        // The text is meant to stay the same, so the test waits for the server's counter. That
        // rises before the client has read the reply, which is why more rounds follow before the
        // checks.
        PumpUntil([&] { return tableHits[c.file] > 0; });
        Settle();
        EXPECT_EQ(tableHits[c.file], 1) << c.file;
        EXPECT_EQ(Localization::Get("60", "?"), "Du jour") << c.file;
        EXPECT_EQ(Localization::languages.size(), 2u) << c.file;
        EXPECT_FALSE(XLoader::CacheExists(c.file)) << c.file;
    }
    // The next good table is taken.
    tableBody = kRemote;
    // The same name as the web page before. It can be downloaded now only because the rejected
    // page was not stored; a stored copy would have been used in its place.
    s->OnConfigChanged(ConfigNaming("portal.txt"));
    PumpUntil([&] { return Localization::Get("60", "?") == "Aujourd'hui"; });
    EXPECT_EQ(Localization::Get("60", "?"), "Aujourd'hui");
}

TEST_F(LocationServiceTest, EveryCompletedFetchLoadsTheTableItNamesWhileJoined) {
    env.Set("LANG", "en_US.UTF-8");
    auto* config = vk::CreateObject("RemoteConfig")->AddComponent<RemoteConfigService>();
    config->initCompleted = false;  // still fetching
    config->remoteConfig.localizeUrl = "";
    LocationService* s = Make();
    s->defaultLocalizeUrl = "";
    s->Init();
    s->Init();  // joined once however often
    // Init ran twice, so a handler joined twice would act twice on this one event; the counter
    // below has to stay at 1.
    RemoteConfigService::OnFetchCompleted.Raise(ConfigNaming("fetched.txt"));
    PumpUntil([&] { return Localization::Get("60", "?") == "Today"; });
    EXPECT_EQ(Localization::Get("60", "?"), "Today");
    EXPECT_EQ(tableHits["fetched.txt"], 1);

    tableBody = "KEY\tEnglish\n60\tSecond\n";
    // A new file name is needed, since the earlier one would now come from the store. The second
    // event also shows that the service stays joined after the first.
    RemoteConfigService::OnFetchCompleted.Raise(ConfigNaming("fetched_again.txt"));
    PumpUntil([&] { return Localization::Get("60", "?") == "Second"; });
    EXPECT_EQ(Localization::Get("60", "?"), "Second");
    EXPECT_EQ(tableHits["fetched_again.txt"], 1);
}

TEST_F(LocationServiceTest, GeolocationKeepsTheCountryOfASuccessOnlyAndNeverLogsTheReply) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* country;
        const char* code;
        const char* line;
    };
    // Only a status of "success" in a reply that arrived without an error is believed. The "fail"
    // reply does carry the code NW, yet the country code stays "fr", taken from fr_FR. A code from
    // the reply keeps its capitals, while one from the locale is in lower case.
    const Case cases[] = {
        {"success", 200, R"({"status":"success","country":"Germany","countryCode":"DE","city":"Bonn","query":"1.2.3.4"})",
         "Germany", "DE", "json: status success, country code DE"},
        {"fail", 200, R"({"status":"fail","message":"private range","country":"Nowhere","countryCode":"NW"})", "",
         "fr", "json: status fail"},
        {"not json", 200, "<html>Bonn 1.2.3.4</html>", "", "fr", "json: status unreadable"},
        {"server error", 500, R"({"status":"success","country":"Germany","countryCode":"DE","city":"Bonn"})", "",
         "fr", "json: Error: "},
    };
    for (const auto& c : cases) {
        // Without the reset, the Germany of the first case would still be known in the cases that
        // must end without a country.
        LocationService::ResetForTests();
        Localization::Reset();
        log.Clear();
        env.Set("LANG", "fr_FR.UTF-8");
        geoStatus = c.status;
        geoBody = c.body;
        // The counter runs on over all cases, so each one is measured against its value at the
        // start.
        int before = geoHits;
        LocationService* s = Make(srv.Url("/geo/json"));
        s->defaultLocalizeUrl = "";
        s->Init();
        // Each expected line begins with "json: ", so this ends the wait for success and failure
        // alike. It works only because the log was cleared at the start of the round.
        PumpUntil([&] { return log.Contains("json: "); });
        EXPECT_EQ(geoHits, before + 1) << c.name;
        EXPECT_EQ(LocationService::locationInfo().country, c.country) << c.name;
        EXPECT_EQ(LocationService::CountryCode(), c.code) << c.name;
        EXPECT_EQ(LocationService::Language(), "French") << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name;
        // Three of the four bodies contain the city, the first and third also the address, so the
        // check covers replies that are refused as well as the one that is used.
        EXPECT_FALSE(log.Contains("Bonn")) << c.name;
        EXPECT_FALSE(log.Contains("1.2.3.4")) << c.name;
        vk::DestroyImmediate(s->gameObject());
    }
}

TEST_F(LocationServiceTest, WithoutAnAddressNoRequestIsMadeAndTheLocaleNamesTheCountry) {
    env.Set("LC_ALL", "pt_BR.UTF-8");
    LocationService* s = Make("");
    s->defaultLocalizeUrl = "";
    s->Init();
    Settle();
    EXPECT_EQ(geoHits, 0);
    EXPECT_EQ(LocationService::CountryCode(), "br");
    EXPECT_EQ(LocationService::locationInfo().country, "");

    // A network error keeps what the locale gave.
    LocationService::ResetForTests();
    vktest::RefusingPort refusing;
    // The C locale has no territory, so neither source gives a country and the code ends at the
    // default "us".
    env.Set("LC_ALL", "C");
    LocationService* t = Make("http://127.0.0.1:" + std::to_string(refusing.port) + "/json");
    t->Init();
    PumpUntil([&] { return log.Contains("json: Error: "); });
    // The wait above may end by giving up, so the line is checked again here.
    EXPECT_TRUE(log.Contains("json: Error: "));
    EXPECT_EQ(LocationService::CountryCode(), "us");
    (void)s;
}

TEST_F(LocationServiceTest, ASecondCopyStaysIdle) {
    LocationService* first = Make();
    LocationService* second = Make();
    EXPECT_TRUE(log.Contains("LocationService should have only 1 instance!"));
    // The first copy stays the instance, and the later one does nothing even when its Init is
    // called directly.
    EXPECT_EQ(LocationService::Instance.get(), first);
    second->Init();
    EXPECT_FALSE(log.Contains("Init Localization"));
}

}  // namespace

// No address set: the built-in table stays and nothing is asked for, even
// with a stored copy from an earlier address beside it; an address that
// fails is a warning with its reason, and the built-in table stays.
TEST_F(LocationServiceTest, NoAddressAsksForNothingAndAFailingOneIsAWarningWithItsReason) {
    env.Set("LANG", "fr_FR.UTF-8");
    LocationService* s = Make();
    s->defaultLocalizeUrl = "";
    s->Init();
    Settle();
    EXPECT_EQ(Localization::Get("60", "?"), "Du jour");
    // Looking up a name with [] would add an entry with 0, so this holds only while nothing has
    // read the counters by name.
    EXPECT_TRUE(tableHits.empty());
    EXPECT_TRUE(log.Contains("Localization: no address set, the built-in table is used"));

    log.Clear();
    RemoteConfig failing;
    // The test relies on nothing listening on port 1 of the loopback address, so that the
    // connection fails.
    failing.localizeUrl = "http://127.0.0.1:1/cfg/localization_v3.txt";
    s->OnConfigChanged(failing);
    PumpUntil([&] { return log.Contains("Localization table not loaded"); });
    EXPECT_TRUE(log.Contains("WARN Localization table not loaded, the built-in one stays: Download file error: "));
    EXPECT_TRUE(log.Contains("localization_v3.txt"));
    // The search has to respect case, since the warning itself contains "error". It shows that the
    // failure was not logged at the higher level.
    EXPECT_FALSE(log.Contains("ERROR"));
    EXPECT_EQ(Localization::Get("60", "?"), "Du jour");
}
