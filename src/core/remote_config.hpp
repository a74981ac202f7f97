#pragma once
// The remote-tunable settings with their coded defaults, and the service
// that picks the saved, built-in or fetched record.
#include <optional>
#include <string>
#include <vector>

#include "platform/data/record.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "platform/services/remote_config.hpp"
#include "ui/tab_config.hpp"

struct ConditionPerfectScore {
    std::vector<int> listCombo;
    std::vector<int> listScore;
    VK_RECORD(ConditionPerfectScore, listCombo, listScore)
};

struct FreeReviveItem {
    std::string location;
    int index = 0;
    VK_RECORD(FreeReviveItem, location, index)
};

struct FreeReviveItemConfig {
    std::vector<FreeReviveItem> listFreeReviveItem;
    VK_RECORD(FreeReviveItemConfig, listFreeReviveItem)
};

struct RemoteConfig {
    // Empty: no address, the built-in copy is used without a request.
    std::string songUrl;
    std::vector<std::string> activeTabs{"hot", "mp3", "piano"};
    std::string localizeUrl;
    float bonusDiamondPercent = 0.05f;
    ConditionPerfectScore conditionPerfectScore;
    TabConfig tabConfig = DefaultTabConfig();
    FreeReviveItemConfig freeReviveItemConfig;
    int maxContinueCount = 5;  // -1: no limit
    int showFullAdsAtSongStart = 2;
    float showFullAdsFirstPlayTime = 15;
    std::vector<std::string> notificationTexts{"30", "31", "32"};

    static TabConfig DefaultTabConfig() {
        TabConfig c;
        c.tabs.push_back({"hot", {49, 148, 31, 93, 14, 144, 26, 153, 16, 154, 17, 147, 22, 156,
                                  43, 9,   27, 35, 40, 44,  46, 106, 141, 142, 112, 104, 105, 133}});
        return c;
    }
    VK_RECORD(RemoteConfig, songUrl, activeTabs, localizeUrl, bonusDiamondPercent, conditionPerfectScore, tabConfig,
              freeReviveItemConfig, maxContinueCount, showFullAdsAtSongStart, showFullAdsFirstPlayTime,
              notificationTexts)
};

class RemoteConfigService : public vk::Component {
public:
    static inline vk::Event<const RemoteConfig&> OnFetchCompleted;
    static inline vk::Ref<RemoteConfigService> Instance;
    static constexpr const char* CONFIG_FILE = "remote_config.txt";

    std::string localConfig;  // set on the scene object; preferred over the built-in resource
    bool initCompleted = false;
    // The fetch has ended, applied or failed: start-up need not wait any longer.
    bool fetchFinished = false;
    bool fetchFailed = false;
    RemoteConfig remoteConfig;

    void Awake() override;
    void Init();
    void ApplyLocalConfig();
    static std::optional<RemoteConfig> LoadResourceConfig();
    void FetchRemoteConfig();
    void OnFetchFinished(const vk::FetchTask& task);
    void ApplyFetchedConfig();

    // The record read from JSON text, or nothing when it is not a JSON object.
    static std::optional<RemoteConfig> Parse(const std::string& json);

private:
    void FailFetch(const std::string& line);
    std::string savedJson_;  // the saved copy's text, as read at start
    bool inert_ = false;
};
