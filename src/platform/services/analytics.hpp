#pragma once
// Analytics services: a cloud service that takes an event name with text
// parameters, and the engine's own analytics that takes a name with a
// dictionary of values. The local stand-ins append each event as one JSON
// line to "analytics.jsonl" in the data folder, marked by back end:
//   {"backend":"cloud","event":"song_play","params":{"id":"7"}}
//   {"backend":"engine","event":"song_play","params":{"id":7}}
#include <concepts>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace vk {

// One parameter entry: null, text, integer, floating point or flag.
class AnalyticsValue {
  public:
    AnalyticsValue() = default;
    AnalyticsValue(std::nullptr_t) {}
    AnalyticsValue(const char* s) {
        if (s) v_ = std::string(s);
    }
    AnalyticsValue(std::string s) : v_(std::move(s)) {}
    AnalyticsValue(std::string_view s) : v_(std::string(s)) {}
    AnalyticsValue(bool b) : v_(b) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) AnalyticsValue(I i) : v_(static_cast<long long>(i)) {}
    AnalyticsValue(float f) : v_(f) {}
    AnalyticsValue(double d) : v_(d) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsText() const { return std::holds_alternative<std::string>(v_); }
    // The text when this is a text, else nullptr.
    const std::string* AsText() const { return std::get_if<std::string>(&v_); }
    // The value as text: numbers in the C locale, floating point as the
    // shortest text that reads back the same; null as the empty text.
    std::string ToText() const;
    nlohmann::ordered_json ToJson() const;

    bool operator==(const AnalyticsValue&) const = default;

  private:
    std::variant<std::monostate, std::string, long long, float, double, bool> v_;
};

// Key/value pairs in the order they were added.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;
using AnalyticsTextParameters = std::vector<std::pair<std::string, std::string>>;

enum class AnalyticsReadiness { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };
const char* ReadinessName(AnalyticsReadiness status);

class CloudAnalyticsService {
  public:
    virtual ~CloudAnalyticsService() = default;
    // Checks (and where it can, repairs) what the service needs; done is
    // called once, on a worker thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(AnalyticsReadiness)> done) = 0;
    // Any thread.
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void LogEvent(const std::string& name, const AnalyticsTextParameters& parameters) = 0;

    // The process's service (the local stand-in unless a test replaced it).
    static std::shared_ptr<CloudAnalyticsService> Default();
    // Null puts the local stand-in back.
    static void SetDefault(std::shared_ptr<CloudAnalyticsService> service);
};

enum class AnalyticsResult { Ok, AnalyticsDisabled };

class EngineAnalyticsService {
  public:
    virtual ~EngineAnalyticsService() = default;
    virtual AnalyticsResult CustomEvent(const std::string& name, const AnalyticsParameters& data) = 0;

    static std::shared_ptr<EngineAnalyticsService> Default();
    static void SetDefault(std::shared_ptr<EngineAnalyticsService> service);
};

// The local cloud stand-in: always ready; events go to the analytics file
// while collection is on (it is on from the start, as in a real service).
class LocalCloudAnalytics final : public CloudAnalyticsService {
  public:
    ~LocalCloudAnalytics() override;
    void CheckAndFixDependenciesAsync(std::function<void(AnalyticsReadiness)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetUserId(const std::string& id) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void LogEvent(const std::string& name, const AnalyticsTextParameters& parameters) override;

    std::string userId() const;

  private:
    mutable std::mutex mutex_;
    bool collecting_ = true;
    std::string userId_;
    std::vector<std::pair<std::string, std::string>> properties_;
    std::vector<std::thread> workers_;  // joined when the service goes
};

class LocalEngineAnalytics final : public EngineAnalyticsService {
  public:
    AnalyticsResult CustomEvent(const std::string& name, const AnalyticsParameters& data) override;
};

// The analytics file: one JSON object per line, appended and flushed line by
// line (any thread), so the order is the order of the calls and a line
// written is never lost at exit. Follows the data folder if it moves.
std::filesystem::path AnalyticsFilePath();
void AppendAnalyticsLine(const nlohmann::ordered_json& line);
// Closes the file (at shutdown); a later line opens it again.
void CloseAnalyticsFile();

}  // namespace vk
