/*
 * Loads key/value pairs over HTTP or from the built-in document and keeps them in two stages.
 * Fetch ends in Finish, which stores the parsed pairs as fetched; Activate then copies them to the
 * active list that Keys and GetValue read. New values therefore show only after a fetch has
 * completed and Activate was called. The fake answers from fields a test sets, with no parsing or
 * network.
 */
#include "platform/services/remote_config.hpp"

#include <nlohmann/json.hpp>
#include <thread>

#include "platform/data/record.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/settings.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/routine.hpp"
#include "platform/net/http.hpp"

namespace vk {
namespace {
std::unique_ptr<RemoteConfigBackend>& DefaultSlot() {
    static std::unique_ptr<RemoteConfigBackend> b;
    return b;
}

// A missing key and an empty value both give empty text.
std::string ValueOf(const std::vector<std::pair<std::string, std::string>>& list, const std::string& key) {
    for (auto& [k, v] : list)
        if (k == key) return v;
    return {};
}

std::vector<std::string> KeysOf(const std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<std::string> keys;
    for (auto& [k, v] : list) keys.push_back(k);
    return keys;
}
}  // namespace

RemoteConfigBackend& RemoteConfigBackend::Default() {
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<LocalRemoteConfig>();
    return *slot;
}

// Destroys the service it replaces, so a reference from an earlier Default() must not be used
// afterwards.
void RemoteConfigBackend::SetDefault(std::unique_ptr<RemoteConfigBackend> backend) {
    DefaultSlot() = std::move(backend);
}

// On failure out is left untouched. {"a":"x","b":3} gives x for a, without the quotes dump() would
// add, and 3 for b.
bool LocalRemoteConfig::ParseDocument(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
    // Depth-limited: a hostile document must not overflow the stack.
    auto doc = ParseOrderedJsonValue(text);
    if (!doc || !doc->is_object()) return false;
    out.clear();
    for (auto& [key, value] : doc->items())
        out.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    return true;
}

// The thread captures only done, not the service, so it may outlive the service.
void LocalRemoteConfig::FixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    std::thread([done = std::move(done)] {
        if (done) done(DependencyStatus::Available);
    }).detach();
}

// Status and values are set before the continuation runs, so it can call Activate at once. A
// failed fetch keeps the earlier fetched pairs.
void LocalRemoteConfig::Finish(bool ok, std::vector<std::pair<std::string, std::string>> values,
                               std::function<void(FetchTask)> onMainThread, std::string reason) {
    status_ = ok ? FetchStatus::Success : FetchStatus::Failure;
    if (ok) fetched_ = std::move(values);
    FetchTask task;
    task.faulted = !ok;
    if (!ok) task.reason = std::move(reason);
    if (onMainThread) onMainThread(task);
}

// The callbacks hold a weak pointer that expires with the service: an answer arriving after that
// is dropped and its continuation is not called. The cache age is ignored.
void LocalRemoteConfig::Fetch(double /*cacheAgeSeconds*/, std::function<void(FetchTask)> onMainThread) {
    status_ = FetchStatus::Pending;
    std::string url = Settings::Get("remoteConfigUrl", "VELKARI_REMOTE_CONFIG_URL", "");
    if (url.empty()) {
        // The built-in document answers in the next step, still on the main thread.
        DelayedCall(nullptr, 0, [self = std::weak_ptr(self_), onMainThread] {
            auto live = self.lock();
            if (!live) return;  // the service was replaced meanwhile
            std::vector<std::pair<std::string, std::string>> values;
            auto text = LoadResourceText("Configs/remote_config_service");
            bool ok = text && ParseDocument(*text, values);
            (*live)->Finish(ok, std::move(values), onMainThread,
                            "the built-in document is missing or not a JSON object");
        });
        return;
    }
    auto request = HttpRequest::Get(url);
    request->SetTimeout(10).SetMaxBodyBytes(kMaxDocumentBytes).OnCompleted([self = std::weak_ptr(self_), onMainThread](HttpRequest& r) {
        auto live = self.lock();
        if (!live) return;
        std::vector<std::pair<std::string, std::string>> values;
        std::string reason;
        if (!r.succeeded())
            reason = r.error() + " (" + r.url() + ")";
        else if (!ParseDocument(r.text(), values))
            reason = "the reply of " + r.url() + " is not a JSON object";
        // Both failure texts contain fixed characters, so reason is empty only on success, even
        // when r.error() is empty.
        bool ok = reason.empty();
        (*live)->Finish(ok, std::move(values), onMainThread, std::move(reason));
    });
    request->Send();
}

// Before the first successful fetch this activates an empty list and still returns true.
bool LocalRemoteConfig::Activate() {
    active_ = fetched_;
    return true;
}

std::vector<std::string> LocalRemoteConfig::Keys() const { return KeysOf(active_); }
std::string LocalRemoteConfig::GetValue(const std::string& key) const { return ValueOf(active_, key); }

// Joins the worker, so done has finished when this returns; done must not wait for the calling
// thread.
void FakeRemoteConfig::FixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    fixed_ = true;
    DependencyStatus result = afterFix;
    std::thread([done = std::move(done), result] {
        if (done) done(result);
    }).join();
}

void FakeRemoteConfig::Fetch(double cacheAgeSeconds, std::function<void(FetchTask)> onMainThread) {
    ++fetches;
    lastCacheAge = cacheAgeSeconds;
    if (holdFetch) {
        held_ = std::move(onMainThread);
        return;
    }
    // Copied now, so later changes to task do not reach this answer; a held continuation gets task
    // as it stands at Release.
    FetchTask t = task;
    DelayedCall(nullptr, 0, [onMainThread, t] {
        if (onMainThread) onMainThread(t);
    });
}

void FakeRemoteConfig::Release() {
    if (auto fn = std::move(held_)) fn(task);
}

std::vector<std::string> FakeRemoteConfig::Keys() const { return KeysOf(active_); }
std::string FakeRemoteConfig::GetValue(const std::string& key) const { return ValueOf(active_, key); }

}  // namespace vk
