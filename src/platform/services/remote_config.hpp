#pragma once
// The remote configuration service: fetched key/value pairs, each value as
// text. The local stand-in reads a key-value JSON document from the address
// in the "remoteConfigUrl" setting (VELKARI_REMOTE_CONFIG_URL); with none
// configured it answers at once from the built-in document
// "Configs/remote_config_service". Text values are handed over as their
// characters, other values as their JSON text, as a real service would.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"

namespace vk {

enum class DependencyStatus { Available, Unavailable };
enum class FetchStatus { Success, Failure, Pending };

struct FetchTask {
    bool cancelled = false;
    bool faulted = false;
    std::string reason;  // why a faulted fetch failed
};

class RemoteConfigBackend {
public:
    virtual ~RemoteConfigBackend() = default;
    virtual DependencyStatus CheckDependencies() = 0;
    // Tries to fix them on a worker thread and reports there.
    virtual void FixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    // Fetches values; the continuation runs on the main thread in a later step.
    virtual void Fetch(double cacheAgeSeconds, std::function<void(FetchTask)> onMainThread) = 0;
    // Makes the fetched values the active ones.
    virtual bool Activate() = 0;
    virtual FetchStatus LastFetchStatus() const = 0;
    virtual std::vector<std::string> Keys() const = 0;
    virtual std::string GetValue(const std::string& key) const = 0;

    // The process's service (the local stand-in unless a test replaced it).
    static RemoteConfigBackend& Default();
    static void SetDefault(std::unique_ptr<RemoteConfigBackend> backend);
};

class LocalRemoteConfig final : public RemoteConfigBackend {
public:
    DependencyStatus CheckDependencies() override { return DependencyStatus::Available; }
    void FixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void Fetch(double cacheAgeSeconds, std::function<void(FetchTask)> onMainThread) override;
    bool Activate() override;
    FetchStatus LastFetchStatus() const override { return status_; }
    std::vector<std::string> Keys() const override;
    std::string GetValue(const std::string& key) const override;

    // A configuration is a few kilobytes; a larger reply is not one.
    static constexpr std::size_t kMaxDocumentBytes = std::size_t{1} << 20;

    // Parses a key-value document into (key, value text) pairs; false if it is not an object.
    static bool ParseDocument(const std::string& text, std::vector<std::pair<std::string, std::string>>& out);

private:
    void Finish(bool ok, std::vector<std::pair<std::string, std::string>> values,
                std::function<void(FetchTask)> onMainThread, std::string reason = {});
    FetchStatus status_ = FetchStatus::Pending;
    std::vector<std::pair<std::string, std::string>> fetched_, active_;
    // Answers still on their way find the service through this; it goes with the service.
    std::shared_ptr<LocalRemoteConfig*> self_ = std::make_shared<LocalRemoteConfig*>(this);
};

// A scriptable service for tests.
class FakeRemoteConfig final : public RemoteConfigBackend {
public:
    DependencyStatus dependencies = DependencyStatus::Available;
    DependencyStatus afterFix = DependencyStatus::Available;
    FetchTask task;
    FetchStatus status = FetchStatus::Success;
    std::vector<std::pair<std::string, std::string>> values;
    bool holdFetch = false;  // keep the continuation until Release()
    int fetches = 0;
    double lastCacheAge = -1;

    DependencyStatus CheckDependencies() override { return fixed_ ? afterFix : dependencies; }
    void FixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void Fetch(double cacheAgeSeconds, std::function<void(FetchTask)> onMainThread) override;
    bool Activate() override {
        active_ = values;
        return true;
    }
    FetchStatus LastFetchStatus() const override { return status; }
    std::vector<std::string> Keys() const override;
    std::string GetValue(const std::string& key) const override;
    void Release();

private:
    bool fixed_ = false;
    std::function<void(FetchTask)> held_;
    std::vector<std::pair<std::string, std::string>> active_;
};

}  // namespace vk
