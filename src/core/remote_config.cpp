/*
 * Keeps one settings record usable from the first frame and replaces it when a fetch brings
 * values. Awake claims the instance and calls Init, which applies a local record before it asks
 * the backend for anything. The fetch ends either in ApplyFetchedConfig, which updates the record,
 * saves it and raises OnFetchCompleted, or in FailFetch, which leaves the record alone. Both set
 * fetchFinished, the flag to wait on.
 */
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
    // The first live instance keeps its place; a later one returns before it loads or fetches.
    if (Instance) {
        vk::Log::Info("RemoteConfigService should have only 1 instance!");
        inert_ = true;
        return;
    }
    Instance = this;
    vk::DontDestroyOnLoad(gameObject());
    // The flags are cleared before Init, as the work started there sets them again.
    initCompleted = false;
    fetchFinished = fetchFailed = false;
    Init();
}

void RemoteConfigService::Init() {
    // Comes before the dependency check, so remoteConfig is filled even if no fetch can start.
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
            // The component may be gone by the time the queued action runs.
            if (!self) return;
            auto status = vk::RemoteConfigBackend::Default().CheckDependencies();
            if (status == vk::DependencyStatus::Available)
                self->FetchRemoteConfig();
            else
                self->FailFetch("Could not resolve all remote config dependencies: Unavailable");
        });
    });
}

// Tries the saved copy, then localConfig or the built-in resource, then the coded defaults. A
// localConfig that does not parse leads straight to the defaults, not to the resource.
void RemoteConfigService::ApplyLocalConfig() {
    if (auto saved = XLoader::LoadFile(CONFIG_FILE, true); saved && !saved->empty()) {
        if (auto record = Parse(*saved)) {
            remoteConfig = *record;
            // Set only for a saved copy that parsed. After an unreadable one it stays empty, so
            // the next fetched record is written.
            savedJson_ = *saved;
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
        std::string why = task.cancelled ? "cancelled" : task.reason;
        FailFetch("Fetch remote config failed." + (why.empty() ? std::string() : " " + why));
        return;
    }
    auto& service = vk::RemoteConfigBackend::Default();
    // A task that ended without a fault is not enough: the backend's last status decides whether
    // values are applied.
    switch (service.LastFetchStatus()) {
        case vk::FetchStatus::Success:
            // Activation comes before ApplyFetchedConfig reads the keys and values.
            service.Activate();
            ApplyFetchedConfig();
            break;
        case vk::FetchStatus::Failure: FailFetch("Latest Fetch failed."); break;
        case vk::FetchStatus::Pending: FailFetch("Latest Fetch call still pending."); break;
    }
}

// Leaves initCompleted unset and does not raise OnFetchCompleted, so code that waits for either
// alone would wait on after a failure.
void RemoteConfigService::FailFetch(const std::string& line) {
    // Nothing more will come: the saved or built-in record stays for the run.
    vk::Log::Warn(line);
    fetchFinished = true;
    fetchFailed = true;
}

namespace {
// Whether a value can stand for a field of this default value.
bool SameKind(const vk::OrderedJson& value, const vk::OrderedJson& field) {
    // The JSON library has separate types for whole and fractional numbers. A fetched 1 must still
    // fit bonusDiamondPercent, whose default is 0.05.
    if (field.is_number()) return value.is_number();
    return value.type() == field.type();
}

const char* KindName(const vk::OrderedJson& field) {
    if (field.is_number()) return "a number";
    if (field.is_string()) return "a text";
    if (field.is_boolean()) return "true or false";
    if (field.is_array()) return "a list";
    return "an object";
}
}  // namespace

void RemoteConfigService::ApplyFetchedConfig() {
    auto& service = vk::RemoteConfigBackend::Default();
    // Value by value: one value that is not JSON (a bare text) neither spoils
    // the others nor, pasted, adds keys of its own.
    static const vk::OrderedJson fields = vk::ToJson(RemoteConfig{});
    // Collects only accepted values, under the field names of RemoteConfig.
    vk::OrderedJson doc = vk::OrderedJson::object();
    for (const std::string& key : service.Keys()) {
        auto field = fields.find(key);
        if (field == fields.end()) {
            vk::Log::Info("Remote config: key not known, ignored: " + key);
            continue;
        }
        std::string text = service.GetValue(key);
        auto value = vk::ParseOrderedJsonValue(text);
        // Takes the raw text as a string when it is no JSON or JSON of another kind. For songUrl
        // the text 30 parses as a number and becomes "30"; for a number field, "abc" becomes a
        // string and is refused below.
        if (!value || !SameKind(*value, *field)) value = vk::OrderedJson(text);
        if (!SameKind(*value, *field)) {
            vk::Log::Warn("Remote config: " + key + " refused, it is not " + KindName(*field));
            continue;
        }
        doc[key] = std::move(*value);
    }
    if (!doc.empty()) {
        // With the replace handler, bytes that are not valid UTF-8 are substituted; the default
        // handler would throw.
        std::string json = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (auto record = Parse(json)) {
            // The record is replaced whole. Parse sees only doc, so a value from the earlier
            // record is not carried over for a key that is absent now.
            remoteConfig = *record;
            // The copy saved already is not written again: a write waits for the disk, in a start-up frame.
            if (json != savedJson_) {
                XLoader::SaveFile(json, CONFIG_FILE, true);
                savedJson_ = json;
            }
        }
    }
    // Reached even when no value was accepted; listeners then get the record already in use. The
    // flags are set first, so a listener that reads them sees the finished state.
    initCompleted = true;
    fetchFinished = true;
    OnFetchCompleted.Raise(remoteConfig);
}
