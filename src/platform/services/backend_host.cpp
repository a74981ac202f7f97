/*
 * Works out the three service addresses and runs the embedded server for those without a setting.
 * Addresses reads the settings first and touches the shared Host only when at least one is unset.
 * The Host's mutex guards the server and the rotation, and EmbeddedUrl runs under it, so two
 * threads cannot start two servers.
 */
#include "platform/services/backend_host.hpp"

#include <memory>
#include <mutex>

#include "platform/data/files.hpp"
#include "platform/data/settings.hpp"
#include "platform/engine/log.hpp"
#include "server/backend_server.hpp"
#include "server/secrets.hpp"

namespace vk {

namespace {

struct Host {
    std::mutex mutex;
    std::vector<std::int32_t> rotation;
    std::unique_ptr<server::BackendServer> server;

    // Covers a process that exits without calling BackendHost::Stop.
    ~Host() {
        if (server) server->Stop();
    }
};

Host& TheHost() {
    static Host host;
    return host;
}

std::string Configured(const char* key, const char* env) {
    auto v = Settings::Get(key, env);
    // An unset address stays empty, which is how Addresses knows to fill in the embedded one.
    if (!v) return {};
    std::string url = *v;
    // Callers append paths such as "functions/" directly, so "host/api" becomes "host/api/".
    if (url.back() != '/') url += '/';
    return url;
}

// Starts the embedded server under the host's lock; its address or empty.
std::string EmbeddedUrl(Host& h) {
    if (h.server) return h.server->Url();
    if (!server::InitSecrets()) {
        Log::Error("embedded back end: libsodium could not start");
        return {};
    }
    std::string error;
    std::string path = DataPath("backend.sqlite").string();
    std::shared_ptr<server::Store> store = server::OpenSqliteStore(path, error);
    if (!store) {
        Log::Error("embedded back end: cannot open " + path + ": " + error);
        return {};
    }
    server::ServerOptions options;
    // The game may fetch many pictures at once, one connection each.
    options.threads = 32;
    // Read only while starting, so a rotation set while the server runs waits for a stop and a new
    // start.
    if (!h.rotation.empty()) options.rotation = h.rotation;
    auto s = std::make_unique<server::BackendServer>(store, options);
    if (s->Start("127.0.0.1", 0) < 0) {
        Log::Error("embedded back end: cannot listen on 127.0.0.1");
        return {};
    }
    Log::Info("embedded back end on " + s->Url());
    // Stored only after a successful start. A failed try leaves h.server null, and the next
    // Addresses call tries again from the beginning.
    h.server = std::move(s);
    return h.server->Url();
}

}  // namespace

ServiceAddresses BackendHost::Addresses() {
    ServiceAddresses a{Configured("scoreServerUrl", "VELKARI_SCORE_SERVER_URL"),
                       Configured("backendUrl", "VELKARI_BACKEND_URL"),
                       Configured("socialUrl", "VELKARI_SOCIAL_URL")};
    if (!a.scoreServerUrl.empty() && !a.backendUrl.empty() && !a.socialUrl.empty()) return a;
    Host& h = TheHost();
    std::lock_guard lock(h.mutex);
    std::string local = EmbeddedUrl(h);
    // With only backendUrl set, the score and social addresses both become the embedded one.
    for (std::string* url : {&a.scoreServerUrl, &a.backendUrl, &a.socialUrl})
        if (url->empty()) *url = local;
    return a;
}

void BackendHost::SetChallengeRotation(std::vector<std::int32_t> ids) {
    Host& h = TheHost();
    std::lock_guard lock(h.mutex);
    h.rotation = std::move(ids);
}

bool BackendHost::EmbeddedRunning() {
    Host& h = TheHost();
    std::lock_guard lock(h.mutex);
    return h.server != nullptr;
}

void BackendHost::Stop() {
    Host& h = TheHost();
    std::unique_ptr<server::BackendServer> s;
    {
        std::lock_guard lock(h.mutex);
        // Moving the server out makes EmbeddedRunning false at once, and the shutdown itself then
        // runs without holding the lock.
        s = std::move(h.server);
    }
    if (s) {
        s->Stop();
        Log::Info("embedded back end stopped");
    }
}

}  // namespace vk
