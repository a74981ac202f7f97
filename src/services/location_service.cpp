/*
 * Finds the player's language and country and loads the matching texts. Init reads the locale from
 * the environment, starts the built-in table in that language, then asks for a remote table and,
 * when an address is set, for a geolocation reply that can replace the country. The remote table's
 * address can change when the remote configuration arrives, so the service listens for that fetch
 * while it is pending. Results are kept in one LocationInfo shared by the whole process, and a
 * failed request leaves it and the current texts as they are.
 */
#include "services/location_service.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "core/init_game_manager.hpp"
#include "core/localization.hpp"
#include "core/remote_config.hpp"
#include "core/x_loader.hpp"
#include "platform/data/settings.hpp"
#include "platform/engine/log.hpp"
#include "platform/net/http.hpp"

namespace {
// Geolocation replies are a few hundred bytes.
constexpr std::size_t kMaxGeoReplyBytes = 64 * 1024;

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The locale without its codeset and modifier: "fr_FR.UTF-8@euro" -> "fr_FR".
std::string Bare(const std::string& locale) {
    // A marker that is missing gives npos, the largest value, so min picks the earlier one
    // present. For "de_DE@euro" that is 5; with neither marker the whole string is kept.
    return locale.substr(0, std::min(locale.find('.'), locale.find('@')));
}
}  // namespace

// Created on first use and kept until the process ends, so the values outlive the component that
// found them.
LocationService::LocationInfo& LocationService::locationInfo() {
    static LocationInfo info;
    return info;
}

void LocationService::ResetForTests() {
    locationInfo() = LocationInfo{};
    Instance = nullptr;
}

void LocationService::Awake() {
    if (LocationService* live = Instance.get(); live && live != this) {
        vk::Log::Info("LocationService should have only 1 instance!");
        inert_ = true;
        return;
    }
    Instance = this;
    vk::DontDestroyOnLoad(gameObject());
    // An address already set on the component wins; the setting only fills an empty one.
    if (apiUrl.empty()) apiUrl = vk::Settings::Get("geolocationUrl", "VELKARI_GEOLOCATION_URL", "");
    if (defaultLocalizeUrl.empty()) defaultLocalizeUrl = RemoteConfig{}.localizeUrl;
    StartupServices::locationService = [] {
        if (LocationService* service = Instance.get()) service->Init();
    };
}

void LocationService::OnDestroy() {
    // An inert copy never joined the configuration event and never became Instance, so it has
    // nothing to undo.
    if (inert_) return;
    LeaveConfig();
    if (Instance.get() == this) Instance = nullptr;
}

std::string LocationService::SystemLocale() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string v = value;
        // LANGUAGE is a list of preferences: "fr:en".
        if (std::string(name) == "LANGUAGE") v = v.substr(0, v.find(':'));
        // A LANGUAGE value such as ":en" has an empty first entry; the search then goes on with
        // the next variable.
        if (!v.empty()) return v;
    }
    return {};
}

// Splits the bare locale at the first '_' or '-' and compares in lower case: "pt_BR.UTF-8" gives
// lang "pt" and rest "br", hence "Portuguese". For Chinese the rest decides: "zh_TW" and "zh-Hant"
// are traditional, "zh_CN" and plain "zh" simplified.
std::string LocationService::LanguageOfLocale(const std::string& locale) {
    std::string bare = Bare(locale);
    std::string lang = Lower(bare.substr(0, bare.find_first_of("_-")));
    std::string rest = bare.size() > lang.size() ? Lower(bare.substr(lang.size() + 1)) : "";
    if (lang == "zh") {
        // Traditional script in Taiwan, Hong Kong and Macau, or when named.
        bool traditional = rest == "tw" || rest == "hk" || rest == "mo" || rest.starts_with("hant");
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    static const std::pair<const char*, const char*> kNames[] = {
        {"en", "English"},    {"fr", "French"},      {"de", "German"},     {"es", "Spanish"},
        {"it", "Italian"},    {"pt", "Portuguese"},  {"ru", "Russian"},    {"ja", "Japanese"},
        {"ko", "Korean"},     {"vi", "Vietnamese"},  {"th", "Thai"},       {"id", "Indonesian"},
        {"ms", "Malay"},      {"tr", "Turkish"},     {"ar", "Arabic"},     {"nl", "Dutch"},
        {"pl", "Polish"},     {"sv", "Swedish"},     {"da", "Danish"},     {"nb", "Norwegian"},
        {"no", "Norwegian"},  {"fi", "Finnish"},     {"cs", "Czech"},      {"el", "Greek"},
        {"he", "Hebrew"},     {"hu", "Hungarian"},   {"ro", "Romanian"},   {"uk", "Ukrainian"},
        {"bg", "Bulgarian"},  {"ca", "Catalan"},     {"sk", "Slovak"},     {"sl", "Slovenian"},
        {"hr", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"lt", "Lithuanian"}, {"lv", "Latvian"},
        {"et", "Estonian"},   {"is", "Icelandic"},   {"eu", "Basque"},     {"be", "Belarusian"},
        {"af", "Afrikaans"},  {"fo", "Faroese"},     {"hi", "Hindi"},
    };
    for (auto [code, name] : kNames)
        if (lang == code) return name;
    // "C", "POSIX", nothing or a language we have no name for.
    return "English";
}

// Gives the region in lower case, "en_US.UTF-8" becoming "us", or an empty string. Only '_'
// separates here, so "en-US" has no territory.
std::string LocationService::TerritoryOfLocale(const std::string& locale) {
    std::string bare = Bare(locale);
    auto sep = bare.find('_');
    if (sep == std::string::npos) return {};
    std::string territory = bare.substr(sep + 1);
    // Only a two-letter region counts ("zh_Hant" names a script, not a country).
    if (territory.size() != 2 || !std::isalpha(static_cast<unsigned char>(territory[0])) ||
        !std::isalpha(static_cast<unsigned char>(territory[1])))
        return {};
    return Lower(territory);
}

// Tells whether the first line names at least one language after its key column. A header of
// "key", tab, "English" passes; one with only blanks after the tab fails, and so does a first line
// without any tab, as in a typical HTML page.
bool LocationService::HasLanguage(const std::string& table) {
    std::string header = table.substr(0, table.find('\n'));
    std::size_t start = header.find('\t');
    while (start != std::string::npos) {
        std::size_t end = header.find('\t', start + 1);
        // In the last cell end is npos, so the length must not be computed from it; the rest of
        // the line is taken instead.
        std::string cell = header.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        if (cell.find_first_not_of(" \r\v\f") != std::string::npos) return true;
        start = end;
    }
    return false;
}

void LocationService::Init() {
    if (inert_) return;
    LocationInfo& info = locationInfo();
    std::string locale = SystemLocale();
    info.language = LanguageOfLocale(locale);
    // A locale without a territory leaves the country code as it was. A territory found here
    // stands until a successful geolocation reply replaces it.
    if (std::string territory = TerritoryOfLocale(locale); !territory.empty()) info.countryCode = territory;
    InitLocalization(info.language);
    if (apiUrl.empty())
        vk::Log::Info("Geolocation address not set; country from the locale: " + info.countryCode);
    else
        StartCoroutine(GetRequest(apiUrl));
}

void LocationService::InitLocalization(const std::string& language) {
    vk::Log::Info("Init Localization: " + language);
    Localization::Init(localizationTxt, language, '\t');
    tableAsked_ = false;  // the built-in table is back: the remote one is loaded over it again
    RemoteConfigService* config = RemoteConfigService::Instance.get();
    // The current configuration is applied at once, even while a fetch is pending; the join below
    // then catches the address that fetch may bring.
    if (config)
        OnConfigChanged(config->remoteConfig);
    else
        LoadRemoteTable();
    if (config && !config->initCompleted) JoinConfig();
}

void LocationService::JoinConfig() {
    // Leaving first keeps a repeated Init from registering the handler twice.
    LeaveConfig();
    RemoteConfigService::OnFetchCompleted.Join(this, &LocationService::OnConfigChanged);
    joined_ = true;
}

void LocationService::LeaveConfig() {
    if (!joined_) return;
    RemoteConfigService::OnFetchCompleted.Leave(this, &LocationService::OnConfigChanged);
    joined_ = false;
}

// A named address is loaded each time. An empty one loads the default address only if no table has
// been asked for since InitLocalization, so a fetch that names none does not repeat the first
// request.
void LocationService::OnConfigChanged(const RemoteConfig& config) {
    // A configuration that names no table changes nothing once one is asked for.
    if (!config.localizeUrl.empty())
        defaultLocalizeUrl = config.localizeUrl;
    else if (tableAsked_)
        return;
    LoadRemoteTable();
}

void LocationService::LoadRemoteTable() {
    // No address: the built-in table read by InitLocalization stays, without a request.
    if (defaultLocalizeUrl.empty()) {
        vk::Log::Info("Localization: no address set, the built-in table is used");
        return;
    }
    tableAsked_ = true;
    // The load may finish after this component is gone, so the callback holds a Ref and tests it
    // instead of capturing this.
    vk::Ref<LocationService> self = this;
    XLoader::Load(
        defaultLocalizeUrl,
        [self](const std::string& text, const std::string& source) {
            if (self) self->OnLocalizationLoaded(text, source);
        },
        [](std::string error) {
            // Line breaks become spaces so that the warning stays on one log line.
            for (char& c : error)
                if (c == '\n') c = ' ';
            vk::Log::Warn("Localization table not loaded, the built-in one stays: " + error);
        },
        // A page without a language (an error page served as 200, an empty
        // file) would blank every text and stay in the store.
        [](const std::string& text) { return HasLanguage(text); });
}

void LocationService::OnLocalizationLoaded(const std::string& value, const std::string&) {
    // Tested before Clear, so a table that names no language leaves the texts in use untouched.
    if (!HasLanguage(value)) return;
    Localization::Clear();
    Localization::Init(value, Language(), '\t');
}

// The address is taken by value because the coroutine outlives the call that starts it; a
// reference could dangle after the first suspension.
vk::Routine LocationService::GetRequest(std::string address) {
    auto request = vk::HttpRequest::Get(address);
    request->SetMaxBodyBytes(kMaxGeoReplyBytes).SetOwner(this).Send();
    co_await *request;
    // Only the part after the last '/' goes into the log, or the whole address when it has none.
    std::string page = address.substr(address.rfind('/') == std::string::npos ? 0 : address.rfind('/') + 1);
    if (!request->succeeded()) {
        vk::Log::Info(page + ": Error: " + request->error());
        co_return;
    }
    // The reply names where the player is: only its verdict is logged.
    nlohmann::json j = nlohmann::json::parse(request->text(), nullptr, false);
    // Filled apart from the shared info, so a reply with another status changes nothing there.
    LocationInfo reply;
    // Malformed text parses to a discarded value, which is no object and is logged as
    // "unreadable".
    bool read = j.is_object();
    if (read) {
        auto text = [&](const char* key, std::string& out) {
            // A missing key or a value that is not a string leaves the field at its default.
            if (auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
        };
        text("status", reply.status);
        text("country", reply.country);
        text("countryCode", reply.countryCode);
    }
    vk::Log::Info(page + ": status " + (read ? reply.status : std::string("unreadable")) +
                  (read && reply.status == "success" ? ", country code " + reply.countryCode : ""));
    if (read && reply.status == "success") {
        locationInfo().country = reply.country;
        locationInfo().countryCode = reply.countryCode;
    }
}
