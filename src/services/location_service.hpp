#pragma once
// Chooses the display language from the system locale, keeps the
// localization table current (built-in table first, then the remote one,
// store first) and, when a geolocation address is configured, asks it once
// for the device's country.
#include <string>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

struct RemoteConfig;

class LocationService : public vk::Component {
  public:
    struct LocationInfo {
        std::string status;
        std::string country;
        std::string countryCode = "us";
        std::string language = "English";
    };

    static inline vk::Ref<LocationService> Instance;
    static LocationInfo& locationInfo();
    static const std::string& Language() { return locationInfo().language; }
    static const std::string& CountryCode() { return locationInfo().countryCode; }

    // Empty: no geolocation request; the country comes from the locale.
    std::string apiUrl;
    std::string defaultLocalizeUrl;
    std::string localizationTxt;  // the built-in table

    void Awake() override;
    void OnDestroy() override;

    void Init();
    void InitLocalization(const std::string& language);
    void OnConfigChanged(const RemoteConfig& config);
    void OnLocalizationLoaded(const std::string& value, const std::string& source);
    vk::Routine GetRequest(std::string address);

    // The locale the player's system asks for: LANGUAGE (its first entry),
    // LC_ALL, LC_MESSAGES, LANG, the first one set.
    static std::string SystemLocale();
    // "fr_FR.UTF-8" -> "French", "zh_CN" -> "ChineseSimplified"; unknown -> "English".
    static std::string LanguageOfLocale(const std::string& locale);
    // "fr_FR.UTF-8" -> "fr"; empty when the locale names no territory.
    static std::string TerritoryOfLocale(const std::string& locale);
    // Whether a table text names at least one language in its header row.
    static bool HasLanguage(const std::string& table);

    // Back to a fresh start (tests).
    static void ResetForTests();

  private:
    void LoadRemoteTable();
    void JoinConfig();
    void LeaveConfig();
    bool inert_ = false;
    bool joined_ = false;
    bool tableAsked_ = false;  // a table load has been started
};
