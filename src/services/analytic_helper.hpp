#pragma once
// Analytics fan-out: every event goes to each back end in list order. The
// back ends share one readiness gate, opened by the first that is ready.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton_mono.hpp"
#include "platform/engine/event.hpp"
#include "platform/services/analytics.hpp"

// Keys and values alternate, key first.
using AnalyticParams = std::vector<vk::AnalyticsValue>;

// Back ends are held by shared_ptr: a readiness answer from another thread
// only reaches a back end that still exists.
class AnalyticBase : public std::enable_shared_from_this<AnalyticBase> {
  public:
    virtual ~AnalyticBase() = default;

    // One gate for all back ends; the cloud answer may set it from a worker thread.
    static inline std::atomic<bool> isInited{false};
    // The event being logged; cleared and refilled per event (main thread only).
    vk::AnalyticsParameters eventParams;

    virtual std::string id() const = 0;
    virtual void InitializeAnalytics();
    virtual void LogEvent(const std::string& name, const AnalyticParams& parameters);
    virtual void HandleLogEvent(const std::string& name, const AnalyticParams& parameters);
    void SetInitialize();
};

class Analytic_Cloud : public AnalyticBase {
  public:
    explicit Analytic_Cloud(
        std::shared_ptr<vk::CloudAnalyticsService> service = vk::CloudAnalyticsService::Default());

    // Raised on the main thread once the cloud service is ready.
    static inline vk::Event<> OnInited;
    std::string deviceUniqueID;

    std::string id() const override { return "Analytic_Cloud"; }
    void InitializeAnalytics() override;
    void HandleLogEvent(const std::string& name, const AnalyticParams& parameters) override;
    void OnDependenciesChecked(vk::AnalyticsReadiness status);
    void SetUserProperty(const std::string& name, const std::string& value);

    // Trimmed, with every blank and '-' made '_'.
    static std::string ValidateEventName(const std::string& text);

  private:
    std::shared_ptr<vk::CloudAnalyticsService> service_;
};

class Analytic_Engine : public AnalyticBase {
  public:
    explicit Analytic_Engine(
        std::shared_ptr<vk::EngineAnalyticsService> service = vk::EngineAnalyticsService::Default());

    std::string id() const override { return "Analytic_Engine"; }
    void InitializeAnalytics() override;
    void HandleLogEvent(const std::string& name, const AnalyticParams& parameters) override;

  private:
    std::shared_ptr<vk::EngineAnalyticsService> service_;
};

struct EventData {
    std::string name;
    AnalyticParams parameters;
};

class AnalyticHelper : public SingletonMono<AnalyticHelper> {
  public:
    // Set when the scene is built; the order of initialisation and delivery.
    std::vector<std::shared_ptr<AnalyticBase>> analytics;

    void Awake() override;
    void InitializeAll();
    void Log(const std::string& eventName, const AnalyticParams& parameters = {});

    struct EventName {
        static constexpr const char* SONG_PLAY = "song_play";
        static constexpr const char* SONG_BUY = "song_buy";
        static constexpr const char* SONG_START = "song_start";
        static constexpr const char* SONG_END = "song_end";
        static constexpr const char* CONTINUE_CLICK = "continue_click";
        static constexpr const char* CONTINUE = "continue";
        static constexpr const char* SKIP_CLICK = "skip_click";
        static constexpr const char* CONTINUE_BG_CLICK = "continue_bg_click";
        static constexpr const char* REPLAY_CLICK = "replay_click";
        static constexpr const char* TAB_CLICK = "tab_click";
        static constexpr const char* BOTTOM_TAB_CLICK = "bottom_tab_click";
        static constexpr const char* FREE_DIAMOND_CLICK = "free_diamond_click";
        static constexpr const char* MENU_CLICK = "menu_click";
        static constexpr const char* SONG_CLICK = "song_click";
        static constexpr const char* FREE_REVIVE_CLICK = "free_revive_click";
        static constexpr const char* NEW_SONG_BTN_CLICK = "new_song_btn_click";
        static constexpr const char* LEADERBOARD_EACH_SONG = "leaderboard_each_song";
        static constexpr const char* INTERSTITIAL_REQUEST = "interstitial_request";
        static constexpr const char* INTERSTITIAL_LOAD_SUCCESS = "interstitial_load_success";
        static constexpr const char* INTERSTITIAL_LOAD_FAILED = "interstitial_load_failed";
        static constexpr const char* INTERSTITIAL_SHOW_CALLED = "interstitial_show_called";
        static constexpr const char* INTERSTITIAL_OPEN = "interstitial_open";
        static constexpr const char* INTERSTITIAL_SHOW_SUCCESS = "interstitial_show_success";
        static constexpr const char* INTERSTITIAL_CLICK = "interstitial_click";
        static constexpr const char* INTERSTITIAL_CLOSE = "interstitial_close";
        static constexpr const char* INTERSTITIAL_NOT_AVAILABLE = "interstitial_not_available";
        static constexpr const char* REWARDED_ADS_REQUEST = "rewarded_ads_request";
        static constexpr const char* REWARDED_ADS_LOAD_SUCCESS = "rewarded_ads_load_success";
        static constexpr const char* REWARDED_ADS_LOAD_FAILED = "rewarded_ads_load_failed";
        static constexpr const char* REWARDED_ADS_SHOW_CALLED = "rewarded_ads_show_called";
        static constexpr const char* REWARDED_ADS_OPEN = "rewarded_ads_open";
        static constexpr const char* REWARDED_ADS_SHOW_SUCCESS = "rewarded_ads_show_success";
        static constexpr const char* REWARDED_ADS_SHOW_FAILED = "rewarded_ads_show_failed";
        static constexpr const char* REWARDED_ADS_CLICK = "rewarded_ads_click";
        static constexpr const char* REWARDED_ADS_CLOSE = "rewarded_ads_close";
        static constexpr const char* REWARDED_ADS_NOT_AVAILABLE = "rewarded_ads_not_available";
    };
};
