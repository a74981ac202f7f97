#include "core/remote_config.hpp"

#include "core/main_thread.hpp"
#include "core/x_loader.hpp"
#include "platform/data/resources.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/remote_config.hpp"

std::optional<RemoteConfig> RemoteConfigService::Parse(const std::string& json) {
    return vk::ParseJson<RemoteConfig>(json);
}

void RemoteConfigService::Awake() {
    if (Instance) {
        vk::Log::Info("RemoteConfigService should have only 1 instance!");
        inert_ = true;
        return;
    }
    Instance = this;
    vk::DontDestroyOnLoad(gameObject());
    initCompleted = false;
    Init();
}

void RemoteConfigService::Init() {
    ApplyLocalConfig();
    auto& service = vk::RemoteConfigBackend::Default();
    if (service.CheckDependencies() == vk::DependencyStatus::Available) {
        FetchRemoteConfig();
        return;
    }
    vk::Ref<RemoteConfigService> self = this;
    service.FixDependenciesAsync([self](vk::DependencyStatus) {
        // The engine is not thread-safe: the re-check goes on on the main thread.
        MainThread::Do([self] {
            if (!self) return;
            auto status = vk::RemoteConfigBackend::Default().CheckDependencies();
            if (status == vk::DependencyStatus::Available)
                self->FetchRemoteConfig();
            else
                vk::Log::Error("Could not resolve all remote config dependencies: Unavailable");
        });
    });
}

void RemoteConfigService::ApplyLocalConfig() {
    if (auto saved = XLoader::LoadFile(CONFIG_FILE, true); saved && !saved->empty()) {
        if (auto record = Parse(*saved)) {
            remoteConfig = *record;
            return;
        }
    }
    std::optional<RemoteConfig> record;
    if (!localConfig.empty())
        record = Parse(localConfig);
    else
        record = LoadResourceConfig();
    remoteConfig = record ? *record : RemoteConfig{};
}

std::optional<RemoteConfig> RemoteConfigService::LoadResourceConfig() {
    auto text = vk::LoadResourceText("remote_config");
    if (!text || text->empty()) return std::nullopt;
    return Parse(*text);
}

void RemoteConfigService::FetchRemoteConfig() {
    vk::Ref<RemoteConfigService> self = this;
    vk::RemoteConfigBackend::Default().Fetch(0, [self](vk::FetchTask task) {
        if (self) self->OnFetchFinished(task);
    });
}

void RemoteConfigService::OnFetchFinished(const vk::FetchTask& task) {
    if (task.cancelled || task.faulted) {
        vk::Log::Info("Fetch remote config failed.");
        return;
    }
    auto& service = vk::RemoteConfigBackend::Default();
    switch (service.LastFetchStatus()) {
        case vk::FetchStatus::Success:
            service.Activate();
            ApplyFetchedConfig();
            break;
        case vk::FetchStatus::Failure: vk::Log::Info("Latest Fetch failed."); break;
        case vk::FetchStatus::Pending: vk::Log::Info("Latest Fetch call still pending."); break;
    }
}

void RemoteConfigService::ApplyFetchedConfig() {
    auto& service = vk::RemoteConfigBackend::Default();
    std::string json = "{";
    for (const std::string& key : service.Keys()) json += "\"" + key + "\":" + service.GetValue(key) + ",";
    json.pop_back();
    json += "}";
    if (auto record = Parse(json)) {
        remoteConfig = *record;
        XLoader::SaveFile(json, CONFIG_FILE, true);
    }
    initCompleted = true;
    OnFetchCompleted.Raise(remoteConfig);
}
