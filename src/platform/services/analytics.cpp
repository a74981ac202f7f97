/*
 * Turns analytics events into JSON lines in one shared file, and hands out the process-wide cloud
 * and engine services. LogEvent and CustomEvent build a JSON object, AppendAnalyticsLine makes it
 * one line of text, and the single AnalyticsFile behind File() writes it. The two default services
 * are made on first request and share a mutex; the file has its own, so logging does not hold up a
 * change of service. The file is opened by the first line, and again after a close or a move of
 * the data folder.
 */
#include "platform/services/analytics.hpp"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/data/files.hpp"
#include "platform/engine/log.hpp"

namespace vk {

namespace {

// Non-finite values are handled first because std::to_chars would spell them "nan" and "inf". 64
// characters are more than the shortest form of a double needs, so the result's error code is not
// looked at.
template <class F>
std::string FloatText(F f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// The double that prints as the float's shortest text (0.1f stays 0.1).
double FloatAsDouble(float f) {
    // A plain cast would widen 0.1f to 0.10000000149011612, and the JSON would show all those
    // digits. ToJson sends only finite values here.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

class AnalyticsFile {
  public:
    ~AnalyticsFile() { Close(); }

    void Append(const std::string& text) {
        std::lock_guard lock(mutex_);
        std::filesystem::path path = AnalyticsFilePath();
        // The path is worked out anew for each line, so a moved data folder closes the old file
        // here and the block below opens the new one.
        if (file_ && path != path_) CloseLocked();
        if (!file_) {
            // Not through a link, and only onto a regular file of a sane size.
            std::string error;
            int fd = OpenForAppend(path, &error);
            file_ = fd >= 0 ? fdopen(fd, "ab") : nullptr;
            // fdopen takes over the descriptor only when it succeeds, after which fclose closes
            // it. When it fails, the descriptor is still ours and would leak.
            if (fd >= 0 && !file_) close(fd);
            path_ = path;
            if (!file_) {
                // failed_ keeps a lasting failure to one log entry. Later lines still try to open
                // the file, silently, until an open succeeds and clears the flag.
                if (!failed_) Log::Error("Analytics file cannot be opened: " + (error.empty() ? path.string() : error));
                failed_ = true;
                return;
            }
            failed_ = false;
        }
        // Text and newline go out in one write under the mutex, so lines from two threads cannot
        // mix.
        std::string line = text + "\n";
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
            if (!failed_) Log::Error("Analytics file cannot be written: " + path.string());
            failed_ = true;
        }
    }

    void Close() {
        std::lock_guard lock(mutex_);
        CloseLocked();
    }

  private:
    // The caller holds mutex_. Append needs this form because it closes while already holding the
    // lock, and a std::mutex cannot be locked twice by one thread.
    void CloseLocked() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    bool failed_ = false;
};

AnalyticsFile& File() {
    static AnalyticsFile file;
    return file;
}

// Guards both g_cloud and g_engine.
std::mutex g_defaultsMutex;
std::shared_ptr<CloudAnalyticsService> g_cloud;
std::shared_ptr<EngineAnalyticsService> g_engine;

}  // namespace

// ---------------------------------------------------------------- values

std::string AnalyticsValue::ToText() const {
    struct {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(long long i) const { return std::to_string(i); }
        std::string operator()(float f) const { return FloatText(f); }
        std::string operator()(double d) const { return FloatText(d); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
    } visitor;
    return std::visit(visitor, v_);
}

nlohmann::ordered_json AnalyticsValue::ToJson() const {
    struct {
        nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
        nlohmann::ordered_json operator()(const std::string& s) const { return s; }
        nlohmann::ordered_json operator()(long long i) const { return i; }
        nlohmann::ordered_json operator()(float f) const {
            // JSON has no NaN or infinity, and the library would write either as null; the text
            // keeps which one it was.
            if (!std::isfinite(f)) return FloatText(f);
            return FloatAsDouble(f);
        }
        nlohmann::ordered_json operator()(double d) const {
            if (!std::isfinite(d)) return FloatText(d);
            return d;
        }
        nlohmann::ordered_json operator()(bool b) const { return b; }
    } visitor;
    return std::visit(visitor, v_);
}

const char* ReadinessName(AnalyticsReadiness status) {
    switch (status) {
        case AnalyticsReadiness::Available:
            return "Available";
        case AnalyticsReadiness::UnavailableDisabled:
            return "UnavailableDisabled";
        case AnalyticsReadiness::UnavailableMissing:
            return "UnavailableMissing";
        case AnalyticsReadiness::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

// ---------------------------------------------------------------- defaults

std::shared_ptr<CloudAnalyticsService> CloudAnalyticsService::Default() {
    std::lock_guard lock(g_defaultsMutex);
    if (!g_cloud) g_cloud = std::make_shared<LocalCloudAnalytics>();
    return g_cloud;
}

void CloudAnalyticsService::SetDefault(std::shared_ptr<CloudAnalyticsService> service) {
    std::shared_ptr<CloudAnalyticsService> old;
    {
        std::lock_guard lock(g_defaultsMutex);
        old = std::move(g_cloud);
        g_cloud = std::move(service);
    }
    // The old one (and its workers) goes outside the lock.
}

std::shared_ptr<EngineAnalyticsService> EngineAnalyticsService::Default() {
    std::lock_guard lock(g_defaultsMutex);
    if (!g_engine) g_engine = std::make_shared<LocalEngineAnalytics>();
    return g_engine;
}

void EngineAnalyticsService::SetDefault(std::shared_ptr<EngineAnalyticsService> service) {
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
    // released before the old service's destructor can run.
    std::shared_ptr<EngineAnalyticsService> old;
    std::lock_guard lock(g_defaultsMutex);
    old = std::move(g_engine);
    g_engine = std::move(service);
}

// ---------------------------------------------------------------- local cloud

LocalCloudAnalytics::~LocalCloudAnalytics() {
    std::vector<std::thread> workers;
    {
        // The threads are taken out under the lock but joined without it, since an answer still
        // running may call a method that needs mutex_.
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& t : workers) {
        if (!t.joinable()) continue;
        // The last owner may be a worker's own answer.
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    }
}

void LocalCloudAnalytics::CheckAndFixDependenciesAsync(std::function<void(AnalyticsReadiness)> done) {
    std::lock_guard lock(mutex_);
    // The closure holds done but not this, so a detached worker can finish after the service is
    // gone. Finished threads stay in workers_ until the destructor.
    workers_.emplace_back([done = std::move(done)] {
        if (done) done(AnalyticsReadiness::Available);
    });
}

void LocalCloudAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    collecting_ = enabled;
}

void LocalCloudAnalytics::SetUserId(const std::string& id) {
    std::lock_guard lock(mutex_);
    userId_ = id;
}

std::string LocalCloudAnalytics::userId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

void LocalCloudAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex_);
    // A known name gets its new value in place, so names stay unique and keep the order in which
    // they were first set.
    for (auto& [k, v] : properties_) {
        if (k == name) {
            v = value;
            return;
        }
    }
    properties_.emplace_back(name, value);
}

void LocalCloudAnalytics::LogEvent(const std::string& name, const AnalyticsTextParameters& parameters) {
    {
        // The lock covers only the flag, not the file write. An event that passed this check may
        // still be written just after another thread turns collection off.
        std::lock_guard lock(mutex_);
        if (!collecting_) return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A repeated key keeps its first position and takes the last value: a=1, b=2, a=3 gives
    // {"a":"3","b":"2"}.
    for (const auto& [k, v] : parameters) params[k] = v;
    AppendAnalyticsLine({{"backend", "cloud"}, {"event", name}, {"params", std::move(params)}});
}

// ---------------------------------------------------------------- local engine

AnalyticsResult LocalEngineAnalytics::CustomEvent(const std::string& name, const AnalyticsParameters& data) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [k, v] : data) params[k] = v.ToJson();
    AppendAnalyticsLine({{"backend", "engine"}, {"event", name}, {"params", std::move(params)}});
    return AnalyticsResult::Ok;
}

// ---------------------------------------------------------------- the file

std::filesystem::path AnalyticsFilePath() {
    return DataPath("analytics.jsonl");
}

void AppendAnalyticsLine(const nlohmann::ordered_json& line) {
    std::string text;
    try {
        // An indent of -1 puts everything on one line, and line breaks inside texts are escaped,
        // so one event is one line. Invalid UTF-8 becomes the replacement character instead of
        // throwing.
        text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        Log::Error(std::string("Analytics line cannot be written: ") + e.what());
        return;
    }
    File().Append(text);
}

void CloseAnalyticsFile() {
    File().Close();
}

}  // namespace vk
